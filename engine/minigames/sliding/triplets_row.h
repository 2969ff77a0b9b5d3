// DI20::CGTripletsRowBase: what the two exchange-sides rows share. Seven places hold tiles of kind
// 1 and 2 and one empty place (0), starting as 1, 1, 1, 0, 2, 2, 2; the goal is 2, 2, 2, 0, 1, 1, 1.
// The base keeps the places with their slide offsets (brought back to 0 at m_fSpeed units a
// second), the place under the mouse, the token picture and its layout (m_nTexType "Square" 1: a
// 2 x 2 sheet, rows kind 1 and 2, columns normal and hovered; "Horizontal Line" 2: a strip of
// four), drawing, hover and clicks. Each row gives its place rectangles and its move rule.
#pragma once

#include "engine/core/param_rows.h"
#include "engine/minigames/common/mini_game.h"

namespace DI20 {

class CGTripletsRowBase : public CGMiniGameLevelObject {
public:
    static constexpr int32_t kPlaces = 7;
    struct SPlace {
        int32_t nKind = 0; // 0 empty, 1 or 2
        float fOffset = 0.0f;
    };

    // OnMouseLBtnDown: a place under the point gets Move; true in every case.
    DI20_MINI_GAME_POINTER_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool Render(CGERenderer* renderer) override;

    // The move of the tile at place i and the win test.
    virtual void Move(int32_t place) = 0;
    // The rectangle of place i relative to m_vPos.
    virtual CGRect PlaceRect(int32_t place) const = 0;

    // The clean-up both rows share: the family base's, the flag words set back, the ID, the
    // picture name and the hover.
    void CleanUp() override;

    // The places back to 1, 1, 1, 0, 2, 2, 2 (offsets, hover and flags untouched).
    void ResetPlaces();
    // The first place whose rectangle moved by m_vPos holds the point; -1 for none.
    int32_t PlaceAt(float x, float y) const;
    // Kinds 2 at places 0 to 2 and 1 at places 4 to 6.
    bool IsGoal() const;
    int32_t GetKind(int32_t place) const { return m_aPlaces[place].nKind; }
    int32_t GetHoverPlace() const { return m_nHoverPlace; }

    CGString m_strTexFilename;
    int32_t m_nTexType = 1;
    float m_fSpeed = 50.0f;

protected:
    // A row of the given class id at (100, 100, 100), taking input.
    CGTripletsRowBase(const char16_t* idPrefix, int32_t classID);
    ~CGTripletsRowBase() override;
    bool CreateResources() override;
    void ReleaseTextures() override;
    // The places as stored: kind and offset each.
    void WritePlaces(CGRecordWriter& w) const;
    void ReadPlaces(CGRecordReader& r);
    // Moves the tile at from to the empty place to (offsets of both 0).
    void MoveTileTo(int32_t from, int32_t to);

    SPlace m_aPlaces[kPlaces];
    int32_t m_nHoverPlace = -1;
    TRefPtr<CGERTexture> m_pTexture;
    CGVec2 m_vTexUV{1.0f, 1.0f};
};

// The editor's table of m_nTexType.
inline constexpr const char16_t* kTripletsTexTypeNames[] = {u"Square", u"Horizontal Line"};
inline constexpr int32_t kTripletsTexTypeValues[] = {1, 2};

// The property rows both rows show for the token picture, its layout and the slide speed.
constexpr CGParamRow TripletsTextureRow() {
    return MiniGameTextureRow<&CGTripletsRowBase::m_strTexFilename>(u"m_strTexFilename", u"Texture");
}
constexpr CGParamRow TripletsTexTypeRow() {
    return ParamRow(u"m_nTexType", EPT_ENUM, u"Tex Type")
        .Member<&CGTripletsRowBase::m_nTexType>()
        .Enum(kTripletsTexTypeNames, kTripletsTexTypeValues);
}
constexpr CGParamRow TripletsSpeedRow() {
    return ParamRow(u"m_fSpeed", EPT_FLOAT, u"Tile Speed").Member<&CGTripletsRowBase::m_fSpeed>();
}

} // namespace DI20

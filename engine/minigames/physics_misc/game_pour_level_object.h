// DI20::CGGamePourLevelObject (class id 10012, "Game Pour"): measure a volume by pouring. A row of
// bottles of different capacities holds coloured liquid; a click on a bottle holding liquid
// chooses it as the source, a click on another bottle with free space pours into it as much as
// the source holds or the target can take. Both levels change at m_fPourSpeed units per second
// while the outtake animation plays at the source and the intake animation at the target; input
// waits meanwhile. The first bottle is the target bottle: with no pour running, its volume within
// 0.00001 of m_fTargetFirstBottleVolume solves the puzzle (0xC1). "show_target_bottle" and
// "hide_target_bottle" show and hide that bottle (a hidden bottle still takes clicks).
//
// A click whose pour amount is below 0.00001 counts as no pour: the can't-pour sound plays and
// both roles are cleared, so another pair can be chosen. A bottle's capacity must be above 0: the
// property set refuses others and a record holding one fails the load.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/edit_params.h"
#include "engine/minigames/common/edit_arrays.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/ref_list_peek.h"

namespace DI20 {

class CGExpSimpleGeometryR;
class CGSpriteAnimation;

class CGGamePourLevelObject : public TEditArrayHost<CGMiniGameLevelObject> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10012;

    class CBottle : public TMiniGameElement<CBottle> {
    public:
        enum EPour : int32_t {
            Pour_Idle = 0,
            Pour_Draining = 1,
            Pour_Filling = 2
        };
        enum ERole : int32_t {
            Role_None = 0,
            Role_Source = 1,
            Role_Target = 2
        };
        static constexpr int32_t kKindID = 0;
        static constexpr const char16_t* kKindName = u"Bottle";

        CBottle() = default;

        // The first present geometry placed at m_vPos holds the point (puzzle coordinates).
        bool HitTest(float x, float y);
        bool Render(CGERenderer* renderer, float alpha);
        // The level record (items after the version), or the state's main part (no geometries).
        void Write(CGRecordWriter& w, bool withGeometries);
        void Read(CGRecordReader& r, bool withGeometries, CGERenderer* renderer, bool build);
        void AppendSlots(GameGeometrySlots& slots);
        // Starts a change of the volume by delta (ignored while busy or below 0.00001).
        void StartChange(float delta);
        void Update(float dt, float speed);
        bool IsBusy() const { return m_nPourState != Pour_Idle; }
        // The geometry of look 0 to 2 (borrowed), or null.
        CGExpSimpleGeometryR* GetGeometry(int32_t i) const { return i >= 0 && i < 3 ? m_pGeom[i] : nullptr; }
        // Holds the geometry with a reference; null or an index above 2 changes nothing.
        void SetGeometry(int32_t i, CGExpSimpleGeometryR* geometry);

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        int32_t m_nPourState = Pour_Idle;
        bool m_blVisible = true;
        float m_fMaxVolume = 5.0f;
        float m_fCurVolume = 0.0f;
        float m_fPourTarget = 0.0f;
        CGRect m_rcFillRect{-64.0f, -64.0f, 64.0f, 64.0f, 0.0f};
        uint32_t m_nColor = 0xFFFFFFFFu;
        CGVec2 m_vPos;
        CGVec2 m_vCheckAnimPos;
        int32_t m_nLook = 0;
        int32_t m_nRole = Role_None;
        TRefPtr<CGExpSimpleGeometryR> m_pGeom[3];

    protected:
        ~CBottle() override;
    };

    CGGamePourLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    CGLevelObject* Clone() override { return nullptr; }
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    void Start() override;
    void Skip() override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool Render(CGERenderer* renderer) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool LoadSounds() override;

    int32_t GetBottleCount() const { return static_cast<int32_t>(m_arrBottles.GetCount()); }
    // The bottle at i (borrowed), or null.
    CBottle* PeekBottle(int32_t i) const { return PeekListItem(m_arrBottles, i); }
    // Appends a bottle with the defaults; borrowed.
    CBottle* AddBottle();
    bool IsSolved() const { return m_blSolved; }
    bool IsBusy() const;
    CGBassSound* PeekPourSound() const { return m_pPourSnd; }
    CGBassSound* PeekCantPourSound() const { return m_pCantPourSnd; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    float m_fPourSpeed = 2.0f;
    bool m_blSolved = false;
    float m_fTargetFirstBottleVolume = 4.0f;
    TRefArray<CBottle> m_arrBottles;
    CGString m_strSndPourFilename;
    CGString m_strCantPourSndEffectFilename;
    TRefPtr<CGSpriteAnimation> m_pAnimIntake;
    TRefPtr<CGSpriteAnimation> m_pAnimOuttake;

protected:
    ~CGGamePourLevelObject() override;
    bool OnCommandString(const CGString& command) override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    SEditArray FindEditArray(const char16_t* name) override;

private:
    GameGeometrySlots BottleSlots();
    void WriteMedia(CGRecordWriter& w);
    void ReadMedia(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound, bool build);
    void SetLooks(float x, float y, int32_t hitLook);

    TRefPtr<CGBassSound> m_pPourSnd;
    TRefPtr<CGBassSound> m_pCantPourSnd;
};

} // namespace DI20

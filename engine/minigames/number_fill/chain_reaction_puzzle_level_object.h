// DI20::CGChainReactionPuzzleLevelObject (class id 10001, "Game Chain Reaction"): a matrix of
// pieces, each with a type and a colour, drawn as sprite animations. Piece 0 starts checked and is
// the end of the chain; a click on an unchecked piece in the end's row or column (at any distance)
// that shares its colour or its type checks it and makes it the new end. The puzzle is solved when
// as many pieces are checked as the matrix has cells. A saved game restarts its chain at piece 0.
//
// A column count of 0 lays nothing out and takes no click; a record with pieces and no columns is
// refused.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/env_geometry.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/number_fill/cell_grid_game_level_object.h"

namespace DI20 {

class CGSpriteAnimation;
class CParticleSystem;

class CGChainReactionPuzzleElement : public TMiniGameElement<CGChainReactionPuzzleElement> {
public:
    static constexpr int32_t kKindID = 0;
    CGChainReactionPuzzleElement() = default;

    // The animation of the piece's state at its position; false without it or a renderer.
    virtual bool Render(CGERenderer* renderer, float alpha);
    // Both animations advance by m_fTimeFactor x dt, whatever the state.
    virtual bool Update(int32_t tick, float dt);
    virtual void OnRecreateResources(CGERenderer* renderer, int32_t kind);
    virtual void OnFreeResources(CGERenderer* renderer, int32_t kind);
    virtual void CreateResources(CGERenderer* renderer);
    // The element record (no version word); an animation that does not read fails r.
    void Write(CGRecordWriter& w);
    void Read(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound, bool build);
    // The element's state record: its fields in the main stream, its animations in the second.
    void WriteState(CGRecordWriter& main, CGRecordWriter* second);
    void ReadState(CGRecordReader& main, CGRecordReader* second, CGERenderer* renderer, CGSndManager* sound,
                   bool build);

    // Holds the animation (null releases the one held) and passes the filter flag on.
    void SetCheckedAnim(CGSpriteAnimation* animation);
    void SetUncheckedAnim(CGSpriteAnimation* animation);
    CGSpriteAnimation* PeekCheckedAnim() const { return m_pCheckedAnim; }
    CGSpriteAnimation* PeekUncheckedAnim() const { return m_pUncheckedAnim; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGSpriteAnimation> m_pCheckedAnim;
    TRefPtr<CGSpriteAnimation> m_pUncheckedAnim;
    int32_t m_nCellType = -1;
    int32_t m_nCellColor = -1;
    CGVec3 m_vPos;
    CGVec3 m_vCheckedAnimPos;
    CGVec3 m_vUncheckedAnimPos;
    bool m_blReversed = false;
    bool m_blChecked = false;
    bool m_blDrawFiltered = false;
    float m_fTimeFactor = 1.0f;

protected:
    ~CGChainReactionPuzzleElement() override;

private:
    void WriteFields(CGRecordWriter& w, bool state);
    void ReadFields(CGRecordReader& r, bool state);
    void WriteAnimations(CGRecordWriter& w);
    void ReadAnimations(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound, bool build);
};

class CGChainReactionPuzzleLevelObject : public CGCellGridGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10001;

    using Element = CGChainReactionPuzzleElement;

    CGChainReactionPuzzleLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void Start() override { Init(); }
    bool IsInputConsumed() override { return true; }
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    CGLevelObject* Clone() override { return nullptr; }
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    void Skip() override;

    // The cell pitch and every piece's centre; nothing without columns or rows.
    void Layout() override;
    // The layout, then piece 0 checked and every other unchecked; the chain ends at piece 0.
    void Init();
    // Unless solved: the reset sound and Init.
    void Reset() override;

    void AddPiece(Element* piece) { m_arrPuzzle.AppendRef(piece); }
    Element* PeekPiece(int32_t i) const {
        return i >= 0 ? m_arrPuzzle.GetAt(static_cast<uint32_t>(i)) : nullptr;
    }
    int32_t GetPieceCount() const { return static_cast<int32_t>(m_arrPuzzle.GetCount()); }
    EnvGeometryArray& EnvGeometry() { return m_arrEnvGeometry; }
    int32_t GetChainEnd() const { return m_nChainEnd; }
    uint32_t GetCheckedCount() const { return m_dwCheckedCount; }
    bool IsSolved() const { return m_blSolved; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGExpSimpleGeometryR> m_pMarkerGeometry;
    CGRect m_rcCellMatrix;
    TRefPtr<CParticleSystem> m_pPSEffect;
    TRefPtr<CParticleSystem> m_pPSSelectEffect;

protected:
    ~CGChainReactionPuzzleLevelObject() override;
    void ReleaseAll() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;
    void WriteObjects(CGRecordWriter& w) override;
    void ReadObjects(CGRecordReader& r, CGERenderer* renderer, bool build) override;
    void WriteStateTail(CGRecordWriter& main, CGRecordWriter* second) override;
    void ReadStateTail(CGRecordReader& main, CGRecordReader* second, CGERenderer* renderer,
                       CGSndManager* sound, bool build) override;
    void OnStateHeadRead() override { Init(); }

private:
    TRefArray<Element> m_arrPuzzle;
    EnvGeometryArray m_arrEnvGeometry;
    bool m_blSolved = false;
    int32_t m_nChainEnd = 0;
    uint32_t m_dwCheckedCount = 1;
};

} // namespace DI20

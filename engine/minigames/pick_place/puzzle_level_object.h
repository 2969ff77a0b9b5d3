// DI20::CGPuzzleLevelObject (class id 14, "Game Puzzle"): the jigsaw of free pieces. Each piece is a
// geometry authored at its home; Start scatters the pieces over the game rect (or puts them at their
// designed starts), turned by quarter turns when turning is on. The player drags a piece (press,
// drag, release); dropped within epsilon of home and unturned it snaps home, plays the sound and a
// copy of the particle effect. The right button turns a piece a quarter turn. The game completes
// when every piece is placed. In editing mode a drop or a turn sets the piece's start instead.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/edit_arrays.h"
#include "engine/minigames/common/element_geometry_slots.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_effects.h"
#include "engine/minigames/common/minigame_element.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

class CGPuzzleLevelObject : public TGameResourceHost<TEditArrayHost<CGMiniGameLevelObject>> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 14;

    class CGPuzzleElement : public TMiniGameElement<CGPuzzleElement> {
    public:
        static constexpr int32_t kKindID = 1034;
        static constexpr const char16_t* kKindName = u"Puzzle Element";

        CGPuzzleElement() = default;

        // The geometry slots in the game's slot order.
        GameGeometrySlots Geometries() { return {&m_pGeometry, &m_pOverGeometry}; }

        // The normal geometry under its turn at the offset holds the point; depth of the hit.
        bool HitTest(float x, float y, float* depth);
        // The normal geometry's bounds under its turn (all 0 without one).
        CGRect GetTurnedBounds();
        CGVec3 GetOrigin() const;
        void SetOrigin(const CGVec3& to);
        // The depth: the z of the normal geometry's own translation (0 without one).
        float GetDepth() const;
        void SetDepth(float depth);
        // The geometry's own matrix preceded by the turn, for one draw or test; answers the matrix
        // to put back.
        CGMatrix Turn(CGExpSimpleGeometryR* geometry) const;

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        TRefPtr<CGExpSimpleGeometryR> m_pGeometry;
        TRefPtr<CGExpSimpleGeometryR> m_pOverGeometry;
        CGVec3 m_vDefaultPos{};
        int32_t m_nDefaultAngle = 0;
        CGVec3 m_vOffset{};
        int32_t m_nTurn = 0;
        bool m_blPlaced = false;

    protected:
        ~CGPuzzleElement() override;
    };

    CGPuzzleLevelObject();

    int32_t GetClassID() override { return 1035; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    bool OnMouseRBtnDown(float x, float y, uint32_t flags) override;
    bool IsInputConsumed() override { return m_nToPlace > 0; }
    void Start() override { Shuffle(); }
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool LoadSounds() override;
    void Skip() override { Solve(); }

    // Scatters the pieces (or puts them at their starts); the depths are renormalised.
    void Shuffle();
    // Every piece home, unturned and placed; the sound and completion, no particle effect.
    void Solve();
    void ZeroDefaults();
    // The unplaced piece under the level point (the least depth, the earlier on equal depths), or -1.
    int32_t PieceAt(float x, float y);
    CGPuzzleElement* AddPiece(CGExpSimpleGeometryR* geometry);

    int32_t GetPieceCount() const { return static_cast<int32_t>(m_arrPuzzle.GetCount()); }
    CGPuzzleElement* PeekPiece(int32_t i) const { return m_arrPuzzle.GetAt(static_cast<uint32_t>(i)); }
    CGPuzzleElement* PeekDragged() const { return m_pDragged.Get(); }
    CGPuzzleElement* PeekHover() const { return m_pHover.Get(); }
    int32_t GetToPlace() const { return m_nToPlace; }
    CGPSInstanceArray& Effects() { return m_arrPS; }
    CGBassSound* PeekSound() const { return m_pSound; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    bool m_blEditingMode = false;
    bool m_blRotate = false;
    uint32_t m_dwWrongElementColor = 0xFFFFFFFFu;
    uint32_t m_dwOnOwnPlaceElementColor = 0xFFFFFFFFu;
    float m_fPlaceEpsilon = 10.0f;
    CGString m_strSndFilename;
    TRefPtr<CParticleSystem> m_pPSEffect;
    bool m_blRandomPos = true;

protected:
    ~CGPuzzleLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    SEditArray FindEditArray(const char16_t* name) override;

private:
    // Maps every depth d to (d - low) / (high - low); equal depths become 0.
    void NormalizeDepths(float low, float high);
    void SortByDepth();
    void BringToFront(int32_t index);
    // A button pressed at the level point: -1 once every piece is placed, else the point is kept
    // for the drag and the piece under it answered (PieceAt).
    int32_t PressedPiece(float x, float y);
    void Drop();
    GameGeometrySlots GeometrySlots() { return ElementGeometrySlots(m_arrPuzzle); }
    SGameResources Resources() override;

    TRefArray<CGPuzzleElement> m_arrPuzzle;
    TRefPtr<CGPuzzleElement> m_pDragged;
    TRefPtr<CGPuzzleElement> m_pHover;
    CGVec3 m_vLastMouse{};
    int32_t m_nToPlace = 0;
    CGPSInstanceArray m_arrPS;
    TRefPtr<CGBassSound> m_pSound;
};

} // namespace DI20

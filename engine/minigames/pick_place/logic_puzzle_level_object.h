// DI20::CGLogicPuzzleLevelObject (class id 33, "Logic Puzzle"): carry shape pieces onto their home
// places. A click picks a piece up, it follows the mouse, and a second click puts it down: near a
// place it snaps on (taking the place from a piece already there, which comes out on the mouse),
// elsewhere it goes back to its start. The puzzle is solved when every draggable piece lies back
// where it was authored. An editing mode lets the designer drag the start offsets.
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

class CGLogicPuzzleElement : public TMiniGameElement<CGLogicPuzzleElement> {
public:
    static constexpr int32_t kKindID = 1038;
    static constexpr const char16_t* kKindName = u"Logic Puzzle Element";

    CGLogicPuzzleElement() = default;

    // The geometry slots in the game's slot order.
    GameGeometrySlots Geometries() { return {&m_pGeometry}; }

    bool HitTest(float x, float y, float* depth);
    // m_vCurPos plus the origin of the geometry's own matrix.
    CGVec3 GetPivot() const;
    void MovePivotTo(const CGVec3& to);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGExpSimpleGeometryR> m_pGeometry;
    CGVec3 m_vCurPos{};
    CGVec3 m_vDefaultPos{};
    bool m_blOnPlace = false;
    bool m_blDrag = true;
    int32_t m_nPlaceIndex = -1;

protected:
    ~CGLogicPuzzleElement() override;
};

class CGLogicPuzzleLevelObject : public TGameResourceHost<TEditArrayHost<CGMiniGameLevelObject>> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 33;

    struct SPlace {
        CGVec3 vPos{};
        int32_t nElement = -1;
    };

    CGLogicPuzzleLevelObject();

    int32_t GetClassID() override { return 1039; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    // True once solved, false while unsolved.
    bool IsInputConsumed() override { return m_nUnsolved == 0; }
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    void Start() override { InitGame(); }
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool LoadSounds() override;
    void Skip() override { Solve(); }

    // A place for every draggable piece with a geometry; the pieces to their start offsets.
    void InitGame();
    // Every piece home; the sound and completion. Places and the held piece stay.
    void Solve();
    void ZeroDefaultPositions();
    // Appends a piece with the geometry (a reference added) and its start offset.
    CGLogicPuzzleElement* AddPiece(CGExpSimpleGeometryR* geometry, const CGVec3& defaultPos);
    // The y offset of the anchor for a piece's own bounding rectangle.
    float AnchorOffset(const CGRect& own) const;
    // The piece's reference point in the puzzle's coordinates.
    CGVec3 ReferencePoint(CGLogicPuzzleElement* piece) const;

    int32_t GetPieceCount() const { return static_cast<int32_t>(m_arrPuzzle.GetCount()); }
    CGLogicPuzzleElement* PeekPiece(int32_t i) const { return m_arrPuzzle.GetAt(static_cast<uint32_t>(i)); }
    CGLogicPuzzleElement* PeekDragged() const { return m_pDragged.Get(); }
    const std::vector<SPlace>& GetPlaces() const { return m_arrPlaces; }
    int32_t GetUnsolved() const { return m_nUnsolved; }
    CGPSInstanceArray& Effects() { return m_arrPSInstances; }
    CGBassSound* PeekSound() const { return m_pSound; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    bool m_blEditingMode = false;
    int32_t m_nAnchorType = 2;
    uint32_t m_dwWrongElementColor = 0xFFFFFFFFu;
    uint32_t m_dwOnOwnPlaceElementColor = 0xFFFFFFFFu;
    float m_fPosEpsilon = 10.0f;
    TRefPtr<CParticleSystem> m_pPSEffect;
    CGString m_strSndFilename;

protected:
    ~CGLogicPuzzleLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    SEditArray FindEditArray(const char16_t* name) override;

private:
    // The last piece holding the local point, with its index; -1 for none.
    int32_t FindElementAt(float x, float y);
    // The first place whose position lies within epsilon of the piece's reference point (x and y,
    // strict), or -1; target gets the snap target.
    int32_t FindNearPlace(CGLogicPuzzleElement* piece, CGVec3* target) const;
    void DrawPiece(CGERenderer* renderer, CGLogicPuzzleElement* piece, float alpha);
    GameGeometrySlots GeometrySlots() { return ElementGeometrySlots(m_arrPuzzle); }
    SGameResources Resources() override;
    void CheckIndexes(CGRecordReader& r);

    TRefArray<CGLogicPuzzleElement> m_arrPuzzle;
    std::vector<SPlace> m_arrPlaces;
    int32_t m_nUnsolved = 0;
    TRefPtr<CGLogicPuzzleElement> m_pDragged;
    int32_t m_nDraggedIndex = -1;
    CGVec3 m_vLastMouse{};
    CGPSInstanceArray m_arrPSInstances;
    TRefPtr<CGBassSound> m_pSound;
};

} // namespace DI20

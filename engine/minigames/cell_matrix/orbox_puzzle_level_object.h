// DI20::CGOrboxPuzzleLevelObject (class id 10005, "Orbox Puzzle Level Object"): a sliding maze. Each
// cell is a DI20::CGOrboxPuzzleElement with walls on some of its sides; a marker rests in one cell
// and arrows show the directions it can leave by. The side of the marker the mouse is on picks the
// direction (a tie between the axes picks up or down); a click sends the marker sliding that way
// until a wall, the border or a missing element stops it, gliding at m_fSpeed units a second with
// the looping move sound. A move that ends on the end cell solves the puzzle.
//
// The element array and the matrix size are edited apart: a cell index without an element (also
// a start or end index outside the array) cannot be entered.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/cell_matrix.h"
#include "engine/minigames/common/minigame_element.h"

namespace DI20 {

class CGExpSimpleGeometryR;
class CGOrboxPuzzleElement : public TMiniGameElement<CGOrboxPuzzleElement> {
public:
    static constexpr int32_t kKindID = 0;
    // Wall bits of the border mask.
    static constexpr int32_t kUp = 1;
    static constexpr int32_t kDown = 2;
    static constexpr int32_t kLeft = 4;
    static constexpr int32_t kRight = 8;

    CGOrboxPuzzleElement() = default;

    // The mask from the four walls.
    void UpdateMask();
    // Sets the four walls (and the mask) from wall bits.
    void SetWalls(int32_t bits);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    // The cell's centre from the game rect's top left; set by the layout.
    CGVec3 m_vPosition;
    int32_t m_nBorderMask = 0;
    bool m_blUp = false;
    bool m_blDown = false;
    bool m_blLeft = false;
    bool m_blRight = false;

protected:
    ~CGOrboxPuzzleElement() override = default;
};

class CGOrboxPuzzleLevelObject : public CGCellMatrixLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10005;

    CGOrboxPuzzleLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    bool OnMouseOver(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool Render(CGERenderer* renderer) override;
    bool LoadSounds() override;
    // The marker on the end cell, solved (a move under way glides on); no sound.
    void Skip() override;

    // The layout, the marker on the start cell and the open directions.
    void InitGame() override;
    // Cell sizes, element positions and masks.
    void UpdateLayout() override;
    // The cell a slide from a cell in a direction (a wall bit) ends in.
    int32_t Slide(int32_t from, int32_t direction) const;
    // Appends an element with the walls (bits); its index.
    int32_t AddCell(int32_t walls);

    // The element of a cell index, or null.
    CGOrboxPuzzleElement* ElementAt(int32_t index) const;
    int32_t GetCurrentCell() const { return m_nCurCell; }
    int32_t GetArrowMask() const { return m_nArrowMask; }
    int32_t GetHoverDirection() const { return m_nHoverDir; }
    bool IsMoving() const { return m_blMoving; }
    const CGVec3& GetMarkerPos() const { return m_vMarkerPos; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGColor m_vColorArrowInactive{1.0f, 1.0f, 1.0f, 1.0f};
    CGColor m_vColorArrowActive{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_nStartPointID = 0;
    int32_t m_nEndPointID = -1;
    float m_fSpeed = 0.0f;
    TRefArray<CGOrboxPuzzleElement> m_arrPuzzle;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomMarker;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomArrow; // points to +x
    TRefPtr<CGExpSimpleGeometryR> m_pGeomBar;   // a vertical wall
    TRefPtr<CGExpSimpleGeometryR> m_pGeomCorner;

protected:
    ~CGOrboxPuzzleLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;
    void AdvanceMove(float dt) override;
    void ClearBoard() override;
    // Neither solved nor moving.
    bool CanReset() const override { return !m_blSolved && !m_blMoving; }
    GameGeometrySlots GeometrySlots() override;
    void OnStateRead() override { LoadSounds(); }

private:
    void UpdateArrows();
    // The marker onto a cell's element (unchanged without one).
    void PlaceMarker(int32_t cell);
    void DrawWalls(CGERenderer* renderer, const CGOrboxPuzzleElement& e, float alpha);
    void DrawArrows(CGERenderer* renderer, float alpha);

    CGVec3 m_vMarkerPos;
    CGVec3 m_vTargetPos;
    int32_t m_nCurCell = 0;
    int32_t m_nArrowMask = 0;
    int32_t m_nHoverDir = 0;
    bool m_blMoving = false;
};

} // namespace DI20

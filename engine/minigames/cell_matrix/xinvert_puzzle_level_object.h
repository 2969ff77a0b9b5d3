// DI20::CGXInvertPuzzleLevelObject (class id 10004, "X-Invert Puzzle Level Object"): a matrix of
// tiles, each popped or normal. The mouse highlights the tile under it and its four neighbours (a
// plus-shaped cross cut off at the borders); a click inverts the cross. With no tile popped the
// puzzle is solved. A cell byte is 0 for normal and 1 for popped; an inversion turns 0 into 1 and
// anything else into 0.
//
// The designer makes the initial pattern in edit mode (a click toggles one tile) and stores it
// with "Save init data"; InitGame (Start, Load, Reset) copies it over the play state. Both patterns
// always hold rows x columns bytes: a new count clears them to all normal.
#pragma once

#include "engine/minigames/common/cell_matrix.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;
class CGXInvertPuzzleLevelObject : public CGCellMatrixLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10004;

    CGXInvertPuzzleLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    DI20_MINI_GAME_POINTER_OVERRIDES;
    bool Render(CGERenderer* renderer) override;
    // Every tile normal, the sound, solved (also when already solved).
    void Skip() override;

    // The cell size, and the initial pattern copied over the play state.
    void InitGame() override;
    // The play state copied over the initial pattern.
    void SaveInitData();
    // New counts clear both patterns to all normal; the cell size is recomputed in every case.
    void SetMatrixSize(uint32_t rows, uint32_t columns) override;

    // The play state and the initial pattern (row-major).
    const std::vector<uint8_t>& GetCells() const { return m_arrCurCells; }
    const std::vector<uint8_t>& GetInitCells() const { return m_arrInitCells; }
    // The cross: up, left, centre, right, down (-1 = none).
    const int32_t* GetHoverCells() const { return m_nHover; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGExpSimpleGeometryR> m_pGeomPopTile;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomSelectedPopTile;
    TRefPtr<CGExpSimpleGeometryR> m_pGeomSelectedNormTile;

protected:
    ~CGXInvertPuzzleLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    void ClearBoard() override;
    GameGeometrySlots GeometrySlots() override;
    void OnStateRead() override { InitGame(); }

private:
    void ClearHover();
    // The centre of a cell in the drawing frame.
    CGVec3 CellCentre(int32_t index) const;

    int32_t m_nHover[5] = {-1, -1, -1, -1, -1};
    std::vector<uint8_t> m_arrCurCells;
    std::vector<uint8_t> m_arrInitCells;
};

} // namespace DI20

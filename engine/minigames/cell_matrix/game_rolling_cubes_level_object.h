// DI20::CGGameRollingCubesLevelObject (class id 10007, "Rolling Cubes Puzzle Level Object"): eight
// cubes and a gap on a 3 x 3 board. A click on a cube next to the gap (same row or column, one cell
// away) rolls it into the gap: it tips over its edge, so another face comes up, and the gap moves
// to the cell it left. The start board shows face 5 everywhere with the gap in the centre; the
// puzzle is solved when the gap is back in the centre and every cube shows face 4.
//
// Face i is drawn with the geometry of element i of m_arrGeometry, centred in its cell.
#pragma once

#include "engine/minigames/cell_matrix/env_board_record.h"

namespace DI20 {

class CGGameRollingCubesLevelObject : public CGEnvBoardRecordLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10007;

    // The cell value of the gap.
    static constexpr int32_t kGap = 6;

    CGGameRollingCubesLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    bool OnMouseOver(float, float, uint32_t) override { return true; }
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool Render(CGERenderer* renderer) override;
    // The solved board, the sound and the completion (also when already solved).
    void Skip() override;

    // The cell size and the start board.
    void InitGame() override;
    // The face after a roll in a direction (0 up, 1 down, 2 right, 3 left); the face itself for
    // a value outside the table.
    static int32_t RollFace(int32_t direction, int32_t face);

    // The value of cell (column, row): a face 0 to 5 or the gap.
    int32_t GetCell(int32_t column, int32_t row) const { return m_nBoard[column * 3 + row]; }
    int32_t GetGapColumn() const { return m_nGapColumn; }
    int32_t GetGapRow() const { return m_nGapRow; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    float m_fSpeed = 0.0f;
    EnvGeometryArray m_arrGeometry;

protected:
    ~CGGameRollingCubesLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    void ClearBoard() override;
    GameGeometrySlots GeometrySlots() override { return {}; }
    EnvGeometryArray& EnvGeometries() override { return m_arrGeometry; }
    const char16_t* EnvArrayName() const override { return u"m_arrGeometry"; }
    void OnStateRead() override { InitGame(); }

private:
    void SetBoard(int32_t face);

    int32_t m_nBoard[9] = {5, 5, 5, 5, kGap, 5, 5, 5, 5};
    int32_t m_nGapColumn = 1;
    int32_t m_nGapRow = 1;
};

} // namespace DI20

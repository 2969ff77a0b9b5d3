// The rolling-cubes puzzle.
#include "engine/minigames/cell_matrix/game_rolling_cubes_level_object.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_system.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {
// Per direction (up, down, right, left), the face that comes up for each face before the roll.
constexpr int32_t kRollTable[4][6] = {
    {4, 5, 2, 3, 1, 0},
    {5, 4, 2, 3, 0, 1},
    {0, 1, 4, 5, 3, 2},
    {0, 1, 5, 4, 2, 3},
};
// This is the face SetBoard puts on every cube in InitGame.
constexpr int32_t kStartFace = 5;
// The puzzle counts as solved only when every non-gap cell holds this face.
constexpr int32_t kSolvedFace = 4;
} // namespace

// The puzzle keeps its 3 x 3 size; ReadGame rejects any other size that a record brings.
CGGameRollingCubesLevelObject::CGGameRollingCubesLevelObject()
    : CGEnvBoardRecordLevelObject(kClassID, u"rolling_cubes_") {
    m_dwNumColumns = 3;
    m_dwNumRows = 3;
}

CGGameRollingCubesLevelObject::~CGGameRollingCubesLevelObject() {
    ReleaseObjects();
}

void CGGameRollingCubesLevelObject::ClearBoard() {
    // This releases only the face geometries; m_nBoard and the gap position are left unchanged.
    m_arrGeometry.ReleaseAll();
}

// ---- Play ----

int32_t CGGameRollingCubesLevelObject::RollFace(int32_t direction, int32_t face) {
    // Any direction outside 0 to 3, and any face outside 0 to 5, comes back unchanged. That
    // includes kGap (6).
    if (direction < 0 || direction > 3 || face < 0 || face > 5) return face;
    return kRollTable[direction][face];
}

void CGGameRollingCubesLevelObject::SetBoard(int32_t face) {
    for (int32_t& cell : m_nBoard)
        cell = face;
    // Cells are stored at column * 3 + row, so index 4 is column 1, row 1. That matches the gap
    // coordinates set just below.
    m_nBoard[4] = kGap;
    m_nGapColumn = 1;
    m_nGapRow = 1;
}

bool CGGameRollingCubesLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    int32_t column = 0, row = 0;
    // Clicks after solving, or outside every cell, are ignored. The handler returns true on every
    // path.
    if (m_blSolved || !CellAt(x, y, column, row)) return true;
    int32_t direction = -1;
    // The direction comes from where the gap lies relative to the clicked cube. With the gap at
    // (1, 1), clicking (1, 2) gives 1 - 2 = -1, so up (0). Clicking (1, 0) gives down (1), and
    // clicking (0, 1) gives right (2). Diagonal cells and cells farther away leave -1.
    if (column == m_nGapColumn) {
        if (m_nGapRow - row == -1) direction = 0;
        if (m_nGapRow - row == 1) direction = 1;
    } else if (row == m_nGapRow) {
        if (m_nGapColumn - column == 1) direction = 2;
        if (m_nGapColumn - column == -1) direction = 3;
    }
    if (direction < 0) return true;
    // The gap and the cube are different cells, so the rolled face is taken from the cube before
    // its cell becomes the gap.
    int32_t& gap = m_nBoard[m_nGapColumn * 3 + m_nGapRow];
    int32_t& cube = m_nBoard[column * 3 + row];
    gap = RollFace(direction, cube);
    cube = kGap;
    m_nGapColumn = column;
    m_nGapRow = row;
    PlayGameSound(m_pSound);
    // The solved test runs only once the gap is back in the centre cell, index 4.
    if (m_nBoard[4] != kGap) return true;
    for (int32_t cell : m_nBoard)
        if (cell != kSolvedFace && cell != kGap) return true;
    Solve();
    return true;
}

void CGGameRollingCubesLevelObject::InitGame() {
    // The cell size is updated first, and SetBoard then puts the gap back in the centre.
    UpdateCellSize();
    SetBoard(kStartFace);
}

void CGGameRollingCubesLevelObject::Skip() {
    // The board is set to the solved face even when the puzzle was already solved, and the sound
    // and Solve still run.
    SetBoard(kSolvedFace);
    PlayGameSound(m_pSound);
    Solve();
}

bool CGGameRollingCubesLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushDrawingOrigin(renderer);
    const float alpha = GetAlpha();
    const float w2 = (m_rcGame.right - m_rcGame.left) / 2.0f, h2 = (m_rcGame.bottom - m_rcGame.top) / 2.0f;
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t column = 0; column < 3; ++column) {
            const int32_t v = GetCell(column, row);
            // The cell value picks an element of m_arrGeometry. The gap, negative values, indices
            // past the array and null entries draw nothing, so with fewer than six geometries some
            // faces are simply not drawn.
            if (v == kGap || v < 0 || static_cast<uint32_t>(v) >= m_arrGeometry.GetCount()) continue;
            const CGEnvGeometry* e = m_arrGeometry.GetAt(static_cast<uint32_t>(v));
            if (!e) continue;
            // The cell centre is offset by half the game rect so that drawing is relative to the
            // rect's centre. For example, with margin 10, cell width 100 and column 1, x = 10 +
            // 100 + 45 - w2.
            const CGVec3 at{m_fMarginH + static_cast<float>(column) * m_fCellSizeX +
                                (m_fCellSizeX - m_fMarginH) / 2.0f - w2,
                            m_fMarginV + static_cast<float>(row) * m_fCellSizeY +
                                (m_fCellSizeY - m_fMarginV) / 2.0f - h2,
                            0.0f};
            RenderGeometryAt(renderer, e->m_pGeometry, at, -1.0f);
        }
    }
    DrawOutline(renderer, alpha);
    renderer->PopWorldMatrix();
    return false;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameRollingCubesLevelObject)

void CGGameRollingCubesLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // Layout: the board head, the speed, the gap column and row, then the nine cells row by row
    // (rows in the outer loop), then the environment tail. ReadGame uses the same loops, so the
    // order matches.
    WriteBoardHead(w, true);
    w.WriteFloat(m_fSpeed);
    w.WriteInt32(m_nGapColumn);
    w.WriteInt32(m_nGapRow);
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
            w.WriteInt32(GetCell(column, row));
    WriteEnvBoardTail(w, state, u"face geometry");
}

void CGGameRollingCubesLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                             CGSndManager*, bool createResources) {
    ReadBoardHead(r, true);
    // The board is 3 x 3; any other size would be indexed past the board.
    if (r.Ok() && (m_dwNumColumns != 3 || m_dwNumRows != 3)) r.Fail(u"board size other than 3 x 3");
    // The size is forced back to 3 x 3 even after a failure, so every m_nBoard index stays within
    // its nine cells.
    m_dwNumColumns = m_dwNumRows = 3;
    m_fSpeed = r.ReadFloat();
    m_nGapColumn = r.ReadInt32();
    m_nGapRow = r.ReadInt32();
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
            m_nBoard[column * 3 + row] = r.ReadInt32();
    ReadEnvBoardTail(r, state, renderer, createResources, u"face geometry");
    // On a failed read, the geometries are released and the start board is restored.
    if (!r.Ok()) {
        m_arrGeometry.ReleaseAll();
        SetBoard(kStartFace);
        return;
    }
    LoadSounds();
    // InitGame recomputes the cell size and calls SetBoard(kStartFace), setting the cells and the
    // gap again.
    InitGame();
}

// ---- Properties ----

constinit const CGParamRow CGGameRollingCubesLevelObject::s_paramRows[] = {
    ParamSection(u"Rolling Cubes Puzzle Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameRollingCubesLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGameRollingCubesLevelObject::m_rcGame>(),
    ParamRow(u"m_dwNumColumns", EPT_INT, u"Num Columns in Matrix [read only]")
        .Member<&CGGameRollingCubesLevelObject::m_dwNumColumns>()
        .ReadOnly(),
    ParamRow(u"m_dwNumRows", EPT_INT, u"Num Rows in Matrix [read only]")
        .Member<&CGGameRollingCubesLevelObject::m_dwNumRows>()
        .ReadOnly(),
    CellMatrixMarginHRow(),
    CellMatrixMarginVRow(),
    CellMatrixSizeXRow(),
    CellMatrixSizeYRow(),
    ParamRow(u"m_fSpeed", EPT_FLOAT, u"Speed").Member<&CGGameRollingCubesLevelObject::m_fSpeed>(),
    DI20_CELL_MATRIX_LOOK_ROWS,
    ParamRow(u"m_arrGeometry", EPT_ARRAY, u"Geometries"),
    MiniGameCommandRow<&CGGameRollingCubesLevelObject::InitGame>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGGameRollingCubesLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    MiniGameCommandRow<&CGGameRollingCubesLevelObject::Reset>(u"m_btnReset", u"Reset"),
    ParamSectionEnd(u"__Rolling Cubes Puzzle Level Object"),
};
// This table's parent is CGLevelObject's table.
constinit const CGParamTable CGGameRollingCubesLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

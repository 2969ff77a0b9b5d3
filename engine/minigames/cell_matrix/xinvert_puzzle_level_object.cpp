// The cross-inversion puzzle.
#include "engine/minigames/cell_matrix/xinvert_puzzle_level_object.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_system.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/env_geometry.h"
#include "engine/minigames/common/level_record_parts.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {
// Index of the tile under the mouse in the cross arrays and in m_nHover.
constexpr int32_t kCentre = 2;
// The tiles keep their own colours and alpha.
constexpr float kOwnAlpha = -1.0f;
// Up, left, centre, right, down.
constexpr int32_t kCrossDX[5] = {0, -1, 0, 1, 0};
// Paired by index with kCrossDX; entry 2, the centre, has no offset.
constexpr int32_t kCrossDY[5] = {-1, 0, 0, 0, 1};

uint8_t Inverted(uint8_t cell) {
    return cell == 0 ? 1 : 0;
}
} // namespace

CGXInvertPuzzleLevelObject::CGXInvertPuzzleLevelObject() : CGCellMatrixLevelObject(kClassID, u"xinvert_") {}

CGXInvertPuzzleLevelObject::~CGXInvertPuzzleLevelObject() {
    ReleaseObjects();
}

// Empties both patterns; the hover cross keeps its indices.
void CGXInvertPuzzleLevelObject::ClearBoard() {
    m_arrCurCells.clear();
    m_arrInitCells.clear();
}

GameGeometrySlots CGXInvertPuzzleLevelObject::GeometrySlots() {
    // The slot order sets the order in which WriteLevelGeometries and ReadLevelGeometries handle
    // the geometries in the record.
    return {&m_pGeomPopTile, &m_pGeomSelectedPopTile, &m_pGeomSelectedNormTile};
}

// ---- Play ----

void CGXInvertPuzzleLevelObject::ClearHover() {
    // -1 is the none mark, skipped by Render and by a click.
    for (int32_t& cell : m_nHover)
        cell = -1;
}

bool CGXInvertPuzzleLevelObject::OnMouseLeave(float, float, uint32_t) {
    ClearHover();
    return false;
}

bool CGXInvertPuzzleLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // Outside edit mode a solved puzzle ignores the mouse.
    if (m_blSolved && !m_blEditMode) return false;
    const int32_t cell = CellIndexAt(x, y);
    // The cross is rebuilt only when the centre tile changes. The same tile, or a point off the
    // matrix, returns false and leaves the old cross in place.
    if (cell < 0 || cell == m_nHover[kCentre] || m_arrCurCells.empty()) return false;
    for (int32_t i = 0; i < 5; ++i)
        m_nHover[i] = NeighbourIndex(cell, kCrossDX[i], kCrossDY[i]);
    return true;
}

bool CGXInvertPuzzleLevelObject::OnMouseLBtnDown(float, float, uint32_t) {
    if (m_arrCurCells.empty()) return false;
    // Edit mode toggles only the centre tile of the play state. Solved and completion are cleared
    // so the pattern can be played again.
    if (m_blEditMode) {
        const int32_t centre = m_nHover[kCentre];
        if (centre < 0) return false;
        m_arrCurCells[static_cast<size_t>(centre)] = Inverted(m_arrCurCells[static_cast<size_t>(centre)]);
        m_blSolved = false;
        ClearCompletion();
        return false;
    }
    if (m_blSolved) return false;
    // Play inverts the whole cross. Example: a popped centre with four normal neighbours becomes a
    // normal centre with four popped neighbours.
    for (int32_t cell : m_nHover)
        if (cell >= 0)
            m_arrCurCells[static_cast<size_t>(cell)] = Inverted(m_arrCurCells[static_cast<size_t>(cell)]);
    PlayGameSound(m_pSound);
    // Any byte still equal to 1 keeps the game going. Otherwise the cross is cleared so no
    // highlight stays, then Solve runs.
    for (uint8_t cell : m_arrCurCells)
        if (cell == 1) return true;
    ClearHover();
    Solve();
    return true;
}

void CGXInvertPuzzleLevelObject::Skip() {
    // No solved check: on a solved puzzle Skip plays the sound and solves again.
    std::fill(m_arrCurCells.begin(), m_arrCurCells.end(), uint8_t{0});
    PlayGameSound(m_pSound);
    Solve();
}

// Copies only when both vectors are non-empty and equal in size; otherwise the play state is kept.
void CGXInvertPuzzleLevelObject::InitGame() {
    UpdateCellSize();
    if (!m_arrCurCells.empty() && m_arrInitCells.size() == m_arrCurCells.size())
        m_arrCurCells = m_arrInitCells;
}

void CGXInvertPuzzleLevelObject::SaveInitData() {
    // Same guard as InitGame, with the copy going the other way.
    if (!m_arrCurCells.empty() && m_arrInitCells.size() == m_arrCurCells.size())
        m_arrInitCells = m_arrCurCells;
}

void CGXInvertPuzzleLevelObject::SetMatrixSize(uint32_t rows, uint32_t columns) {
    if (rows != m_dwNumRows || columns != m_dwNumColumns) {
        m_dwNumRows = rows;
        m_dwNumColumns = columns;
        // Old hover indices may lie beyond the new cell count.
        ClearHover();
        m_arrCurCells.assign(static_cast<size_t>(GetCellCount()), 0);
        m_arrInitCells.assign(static_cast<size_t>(GetCellCount()), 0);
    }
    UpdateCellSize();
}

// ---- Drawing ----

CGVec3 CGXInvertPuzzleLevelObject::CellCentre(int32_t index) const {
    // The tile sits in the part of each column after the horizontal margin, and the centre is the
    // middle of that part. Example: cell width 40 and margin 4 put the centre 22 units into the
    // column. Rows work likewise with the vertical margin, and z comes from the object's position.
    const int32_t columns = static_cast<int32_t>(m_dwNumColumns);
    const int32_t row = index / columns, column = index - row * columns;
    return CGVec3{m_rcGame.left + static_cast<float>(column) * m_fCellSizeX +
                      (m_fCellSizeX - m_fMarginH) / 2.0f + m_fMarginH,
                  m_rcGame.top + static_cast<float>(row) * m_fCellSizeY + (m_fCellSizeY - m_fMarginV) / 2.0f +
                      m_fMarginV,
                  m_vPos.z};
}

bool CGXInvertPuzzleLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushDrawingOrigin(renderer);
    const float alpha = GetAlpha();
    // Popped tiles are drawn first; normal tiles draw nothing.
    for (size_t i = 0; i < m_arrCurCells.size(); ++i)
        if (m_arrCurCells[i] != 0)
            RenderGeometryAt(renderer, m_pGeomPopTile, CellCentre(static_cast<int32_t>(i)), kOwnAlpha);
    // The cross draws on top: the selected pop look over popped tiles, the selected normal look
    // over the rest. Out-of-range indices are skipped.
    for (int32_t cell : m_nHover) {
        if (cell < 0 || static_cast<size_t>(cell) >= m_arrCurCells.size()) continue;
        RenderGeometryAt(renderer,
                         m_arrCurCells[static_cast<size_t>(cell)] != 0 ? m_pGeomSelectedPopTile
                                                                       : m_pGeomSelectedNormTile,
                         CellCentre(cell), kOwnAlpha);
    }
    DrawOutline(renderer, alpha);
    // Undoes PushDrawingOrigin.
    renderer->PopWorldMatrix();
    return false;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGXInvertPuzzleLevelObject)

void CGXInvertPuzzleLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The write order is the record layout that ReadGame reads back.
    WriteBoardHead(w, true);
    WriteLevelGeometries(w, state, GeometrySlots(), u"tile geometry");
    WriteCells(w, m_arrCurCells);
    WriteCells(w, m_arrInitCells);
    WriteLevelParticles(w, state, ParticleSlots());
    w.WriteString(m_strSndFilename);
    w.WriteString(m_strSndResetFilename);
}

void CGXInvertPuzzleLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager*,
                                          bool createResources) {
    ReadBoardHead(r, true);
    ClearHover();
    ReadLevelGeometries(r, state, GeometrySlots(), renderer, createResources, u"tile geometry");
    ReadCells(r, m_arrCurCells, u"current cells");
    ReadCells(r, m_arrInitCells, u"initial cells");
    ReadLevelParticles(r, state, ParticleSlots(), renderer, createResources);
    r.ReadString(m_strSndFilename);
    r.ReadString(m_strSndResetFilename);
    // A failed read empties both patterns and skips sounds and InitGame.
    if (!r.Ok()) {
        m_arrCurCells.clear();
        m_arrInitCells.clear();
        return;
    }
    LoadSounds();
    // A level record restarts from the initial pattern; a state record keeps the play state it
    // read.
    if (!state) InitGame();
}

// ---- Properties ----

constinit const CGParamRow CGXInvertPuzzleLevelObject::s_paramRows[] = {
    ParamSection(u"X-Invert Puzzle Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGXInvertPuzzleLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGXInvertPuzzleLevelObject::m_rcGame>(),
    DI20_CELL_MATRIX_LAYOUT_ROWS,
    DI20_CELL_MATRIX_LOOK_ROWS,
    GameGeometryRow<&CGXInvertPuzzleLevelObject::m_pGeomPopTile>(u"m_pGeomPopTile", u"Pop Tile"),
    GameGeometryRow<&CGXInvertPuzzleLevelObject::m_pGeomSelectedPopTile>(u"m_pGeomSelectedPopTile",
                                                                         u"Selected Pop Tile"),
    GameGeometryRow<&CGXInvertPuzzleLevelObject::m_pGeomSelectedNormTile>(u"m_pGeomSelectedNormTile",
                                                                          u"Selected Norm Tile"),
    MiniGameCommandRow<&CGXInvertPuzzleLevelObject::SaveInitData>(u"m_btnSaveInitData", u"Save init data"),
    MiniGameCommandRow<&CGXInvertPuzzleLevelObject::InitGame>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGXInvertPuzzleLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    MiniGameCommandRow<&CGXInvertPuzzleLevelObject::Reset>(u"m_btnReset", u"Reset"),
    ParamSectionEnd(u"__X-Invert Puzzle Level Object"),
};
// The rows chain to the level object's table as their parent.
constinit const CGParamTable CGXInvertPuzzleLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

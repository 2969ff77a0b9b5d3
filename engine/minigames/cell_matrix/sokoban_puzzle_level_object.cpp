// The box-pushing puzzle.
#include "engine/minigames/cell_matrix/sokoban_puzzle_level_object.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_system.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

namespace {
// Stored in the board head by WriteGame. ReadGame reads the cursor flag from a level record only
// when the stored version is at least 2, and from a state record at any version.
constexpr int32_t kRecordVersion = 2;
using Sokoban = CGSokobanPuzzleLevelObject;

// One move direction: its direction bit and the cell offset of one step. Up has a negative dy, so
// rows grow downward.
struct SStep {
    int32_t direction;
    int32_t dx;
    int32_t dy;
};
// Up, down, left, right.
constexpr SStep kSteps[4] = {
    {Sokoban::kUp, 0, -1}, {Sokoban::kDown, 0, 1}, {Sokoban::kLeft, -1, 0}, {Sokoban::kRight, 1, 0}};

// Finds a direction's step by linear search. Any value other than the four direction bits, such as
// the -1 left by PutPlayerOnStart, gives nullptr, and TryMove then makes no move.
const SStep* FindStep(int32_t direction) {
    for (const SStep& s : kSteps)
        if (s.direction == direction) return &s;
    return nullptr;
}

// The first arrow look of each direction, drawn in the order left, right, up, down.
struct SArrow {
    int32_t direction;
    int32_t firstLook;
};
// Each first look is the geometry index of that arrow's closed look. Render adds 0 to 3 to it, so
// the right arrow, open and hovered while stepping, uses index 6 + 3 = 9.
constexpr SArrow kArrows[4] = {
    {Sokoban::kLeft, 2}, {Sokoban::kRight, 6}, {Sokoban::kUp, 10}, {Sokoban::kDown, 14}};
// Supplies the low 24 bits of the wall mark's colour; DrawEditMarks puts its own alpha byte above
// them.
constexpr uint32_t kWallMark = 0xFF8040u;
// Used as a whole colour, with its alpha scaled by the object's alpha in DrawEditMarks.
constexpr uint32_t kGoalMark = 0x808080FFu;
} // namespace

CGSokobanPuzzleLevelObject::CGSokobanPuzzleLevelObject()
    : CGEnvBoardRecordLevelObject(kClassID, u"sokoban_") {}

CGSokobanPuzzleLevelObject::~CGSokobanPuzzleLevelObject() {
    ReleaseObjects();
}

// Empties the matrix and drops the env geometries; the player cell and the start id keep their
// values.
void CGSokobanPuzzleLevelObject::ClearBoard() {
    m_arrCells.clear();
    m_arrGeometries.ReleaseAll();
}

// ---- The board ----

int32_t CGSokobanPuzzleLevelObject::CellKind(int32_t index) const {
    // Out-of-range indices read as 0, a kind with neither floor nor box, so UpdateOpenMoves treats
    // any neighbour outside the vector as blocked.
    return index >= 0 && static_cast<size_t>(index) < m_arrCells.size()
               ? m_arrCells[static_cast<size_t>(index)]
               : 0;
}

// Row-major: with 4 columns, index 6 is row 1, column 2, centred at (2.5 × cell width, 1.5 × cell
// height). Render adds the game rect's top left to get drawing coordinates.
CGVec3 CGSokobanPuzzleLevelObject::CellCentre(int32_t index) const {
    // Without columns the player stands at the rect's top left.
    if (m_dwNumColumns == 0) return CGVec3{};
    const int32_t columns = static_cast<int32_t>(m_dwNumColumns);
    const int32_t row = index / columns, column = index - row * columns;
    return CGVec3{m_fCellSizeX * static_cast<float>(column) + m_fCellSizeX / 2.0f,
                  m_fCellSizeY * static_cast<float>(row) + m_fCellSizeY / 2.0f, 0.0f};
}

// Cells are reset only when a count changes, so setting the same size keeps the layout. The start
// id and player cell are not moved to fit a new size.
void CGSokobanPuzzleLevelObject::SetMatrixSize(uint32_t rows, uint32_t columns) {
    if (rows != m_dwNumRows || columns != m_dwNumColumns) {
        m_dwNumRows = rows;
        m_dwNumColumns = columns;
        // Every cell becomes a wall until the designer cycles it in edit mode.
        m_arrCells.assign(static_cast<size_t>(GetCellCount()), kWall);
    }
    UpdateCellSize();
}

// Rebuilds the set of directions TryMove may take. A direction is open when the next cell has
// floor, or holds a box whose own next cell has floor. Example on one row: player at 5, box at 6
// and floor at 7 open kRight, while a wall or a second box at 7 keeps it closed. It must run after
// every change of player cell or cell bits.
void CGSokobanPuzzleLevelObject::UpdateOpenMoves() {
    m_nOpenMoves = 0;
    for (const SStep& s : kSteps) {
        const int32_t n = NeighbourIndex(m_nPlayerCell, s.dx, s.dy);
        const int32_t kind = CellKind(n);
        if ((kind & kFloor) || ((kind & kBox) && (CellKind(NeighbourIndex(n, s.dx, s.dy)) & kFloor)))
            m_nOpenMoves |= s.direction;
    }
}

// Solves as soon as no goal cell lacks a box; with no goal cells at all, the first finished move
// solves the puzzle.
void CGSokobanPuzzleLevelObject::SolutionTest() {
    for (int32_t kind : m_arrCells)
        if ((kind & kGoal) && !(kind & kBox)) return;
    Solve();
}

// ---- Play ----

bool CGSokobanPuzzleLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // Once solved, the direction no longer changes, but the event still counts as handled.
    if (m_blSolved) return true;
    // Offset of the mouse from the player's centre in the mouse's frame: object position plus game
    // rect corner plus the player's position in the rect.
    const float dx = x - (m_vPos.x + m_rcGame.left + m_vPlayerPos.x);
    const float dy = y - (m_vPos.y + m_rcGame.top + m_vPlayerPos.y);
    // The larger offset picks the axis, and equal offsets pick the vertical one. Example: dx 10,
    // dy -3 gives kRight; dx 3, dy 3 gives kDown.
    if (std::fabs(dx) > std::fabs(dy)) {
        m_nMouseDir = dx >= 0.0f ? kRight : kLeft;
    } else {
        m_nMouseDir = dy >= 0.0f ? kDown : kUp;
    }
    return true;
}

// Starts one step in the mouse direction. The cell bits change at once; AdvanceMove then glides
// the drawn player and box to them.
void CGSokobanPuzzleLevelObject::TryMove() {
    const SStep* s = FindStep(m_nMouseDir);
    // A move under way blocks the next one, and the direction must be among the open moves.
    if (m_blSolved || m_blMoving || !s || !(m_nOpenMoves & m_nMouseDir)) return;
    const int32_t n = NeighbourIndex(m_nPlayerCell, s->dx, s->dy);
    // The neighbour index is checked again before it is used to index the vector.
    if (n < 0 || static_cast<size_t>(n) >= m_arrCells.size()) return;
    const int32_t b = NeighbourIndex(n, s->dx, s->dy);
    int32_t& next = m_arrCells[static_cast<size_t>(n)];
    if (next & kFloor) {
        m_vPlayerTarget = CellCentre(n);
    } else if ((next & kBox) && (CellKind(b) & kFloor)) {
        // Push: the box's drawn position starts on the cell it leaves. m_nBoxCell marks the cell
        // it moves into, so Render draws it at m_vBoxPos rather than at that cell's centre until
        // the move ends.
        m_vPlayerTarget = CellCentre(n);
        m_vBoxPos = CellCentre(n);
        m_nBoxCell = b;
        int32_t& behind = m_arrCells[static_cast<size_t>(b)];
        // Only floor and box bits swap; kGoal and kBoxStart stay, so a goal still counts in
        // SolutionTest.
        behind = (behind & ~kFloor) | kBox;
        next = (next & ~kBox) | kFloor;
    } else {
        return;
    }
    PlayGameSound(m_pSound);
    m_nPlayerCell = n;
    // m_blStepping selects the pressed arrow look during the move; AdvanceMove clears both flags
    // on arrival.
    m_blMoving = m_blStepping = true;
}

// Edit-mode cycle: wall, then floor, then box start with box, then goal on floor, then floor
// again; that last step also makes the cell the start point and puts the player there. On the
// start cell, floor goes straight to wall, so no box is placed under the player. Kinds outside the
// cycle, such as a goal holding a box, are left as they are.
void CGSokobanPuzzleLevelObject::CycleCell(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_arrCells.size()) return;
    int32_t& kind = m_arrCells[static_cast<size_t>(index)];
    if (kind & kWall) {
        kind = kFloor;
    } else if (kind == kFloor) {
        kind = index == m_nStartPointID ? kWall : kBoxStart | kBox;
    } else if (kind == (kBoxStart | kBox)) {
        kind = kGoal | kFloor;
    } else if (kind == (kGoal | kFloor)) {
        kind = kFloor;
        m_nStartPointID = m_nPlayerCell = index;
        m_vPlayerPos = CellCentre(index);
    }
}

bool CGSokobanPuzzleLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    TryMove();
    // In edit mode one click can both move the player and cycle the cell under the mouse.
    if (m_blEditMode) CycleCell(CellIndexAt(x, y));
    return true;
}

void CGSokobanPuzzleLevelObject::AdvanceMove(float dt) {
    if (!m_blMoving) return;
    // Distance this frame is speed times dt; for example, speed 200 and dt 0.05 give 10 units.
    const float step = m_fSpeed * dt;
    // GlideAxis gets the player's and the box's coordinate one axis at a time. A true result on
    // either axis ends the move and recomputes open moves from the new cell.
    for (float CGVec3::*axis : {&CGVec3::x, &CGVec3::y}) {
        if (GlideAxis(m_vPlayerPos.*axis, m_vPlayerTarget.*axis, step, &(m_vBoxPos.*axis))) {
            m_blMoving = m_blStepping = false;
            UpdateOpenMoves();
        }
    }
    // Clearing m_nBoxCell makes Render draw the pushed box at its cell centre again; the goals are
    // then checked.
    if (!m_blMoving) {
        m_nBoxCell = -1;
        SolutionTest();
    }
}

// ---- Commands ----

void CGSokobanPuzzleLevelObject::PutPlayerOnStart() {
    // Boxes become floor here and the callers put them back: InitGame onto the box starts, Skip
    // onto the goals.
    m_nPlayerCell = m_nStartPointID;
    m_vPlayerPos = CellCentre(m_nStartPointID);
    // -1 matches no step, so nothing moves until OnMouseOver picks a direction.
    m_nMouseDir = -1;
    for (int32_t& kind : m_arrCells)
        if (kind & kBox) kind = (kind & ~kBox) | kFloor;
}

void CGSokobanPuzzleLevelObject::InitGame() {
    // PutPlayerOnStart clears every box first; then each box-start cell is set to exactly
    // kBoxStart with kBox.
    UpdateCellSize();
    PutPlayerOnStart();
    m_blMoving = m_blStepping = false;
    m_nBoxCell = -1;
    m_blSolved = false;
    for (int32_t& kind : m_arrCells)
        if (kind & kBoxStart) kind = kBoxStart | kBox;
    // Open moves are computed last, once the player and the boxes stand in their places.
    UpdateOpenMoves();
}

void CGSokobanPuzzleLevelObject::Skip() {
    PutPlayerOnStart();
    // Each goal cell becomes exactly goal plus box. Since the other boxes were already cleared,
    // boxes now stand only on the goals.
    for (int32_t& kind : m_arrCells)
        if (kind & kGoal) kind = kGoal | kBox;
    // A move under way ends here: the player stands on the start cell and the boxes on the goals.
    m_blMoving = m_blStepping = false;
    m_nBoxCell = -1;
    UpdateOpenMoves();
    PlayGameSound(m_pSound);
    Solve();
}

bool CGSokobanPuzzleLevelObject::OnCommandString(const CGString& command) {
    // Base commands are tried first. Only show_cursor and hide_cursor are handled here, and any
    // other string returns false.
    if (CGCellMatrixLevelObject::OnCommandString(command)) return true;
    if (command.Compare(u"show_cursor") == 0) {
        m_blShowCursor = true;
    } else if (command.CompareNoCase(u"hide_cursor") == 0) {
        m_blShowCursor = false;
    } else {
        return false;
    }
    return true;
}

// ---- Drawing ----

void CGSokobanPuzzleLevelObject::DrawEditMarks(CGERenderer* renderer, float alpha) {
    renderer->ApplyFixedFunctionTransforms();
    // The alpha byte is derived from the object's alpha and shifted above kWallMark's colour bits.
    const uint32_t wall =
        static_cast<uint32_t>(TruncToInt32(alpha * 0.501960813999176f * 255.0f)) << 24 | kWallMark;
    const uint32_t goal = MultiplyColorAlpha(kGoalMark, alpha);
    for (size_t i = 0; i < m_arrCells.size(); ++i) {
        const int32_t kind = m_arrCells[i];
        // Only walls and goals are marked, as untextured rects one cell in size; a cell with both
        // bits gets the wall colour.
        if (!(kind & (kWall | kGoal))) continue;
        const CGVec3 c = CellCentre(static_cast<int32_t>(i));
        // Rect-relative centre moved into drawing coordinates by the game rect's corner.
        const float x = m_rcGame.left + c.x, y = m_rcGame.top + c.y;
        const CGRect cell{x - m_fCellSizeX / 2.0f, y - m_fCellSizeY / 2.0f, x + m_fCellSizeX / 2.0f,
                          y + m_fCellSizeY / 2.0f, 0.0f};
        renderer->DrawTexturedRect(nullptr, cell, (kind & kWall) ? wall : goal, 0.0f, 0.0f, 1.0f, 1.0f);
    }
}

bool CGSokobanPuzzleLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // Pushes the drawing origin; the last PopWorldMatrix undoes it.
    PushDrawingOrigin(renderer);
    const float alpha = GetAlpha();
    const CGVec3 corner{m_rcGame.left, m_rcGame.top, 0.0f};
    auto at = [&](const CGVec3& p) { return CGVec3{corner.x + p.x, corner.y + p.y, 0.0f}; };
    // The geometries keep their own colours.
    constexpr float kOwnAlpha = -1.0f;
    // Without geometry 0, no boxes are drawn. The box being pushed is skipped in the loop because
    // its bits already sit on the target cell while it glides.
    if (CGExpSimpleGeometryR* box = PeekEnvGeometry(0)) {
        for (size_t i = 0; i < m_arrCells.size(); ++i)
            if ((m_arrCells[i] & kBox) && static_cast<int32_t>(i) != m_nBoxCell)
                RenderGeometryAt(renderer, box, at(CellCentre(static_cast<int32_t>(i))), kOwnAlpha);
        if (m_nBoxCell != -1) RenderGeometryAt(renderer, box, at(m_vBoxPos), kOwnAlpha);
    }
    CGExpSimpleGeometryR* player = PeekEnvGeometry(1);
    // The player and arrows are drawn only with the cursor shown and geometry 1 present.
    if (m_blShowCursor && player) {
        CGMatrix place;
        const CGVec3 p = at(m_vPlayerPos);
        place.SetTranslation(p.x, p.y, p.z);
        // The player's translation stays pushed while the arrows draw, so they are placed relative
        // to the player.
        renderer->PushWorldMatrix();
        renderer->MultiplyWorldMatrix(place);
        player->Render(renderer);
        for (const SArrow& a : kArrows) {
            int32_t look = 0;
            // Look offset: 0 closed, 1 open, 2 open and in the mouse direction, 3 the same during
            // a step. Example: left open and hovered during a move gives 2 + 3 = 5.
            if (m_nOpenMoves & a.direction) look = a.direction == m_nMouseDir ? (m_blStepping ? 3 : 2) : 1;
            if (CGExpSimpleGeometryR* arrow = PeekEnvGeometry(a.firstLook + look)) arrow->Render(renderer);
        }
        renderer->PopWorldMatrix();
    }
    DrawOutline(renderer, alpha);
    // Edit marks come last, so they draw over the pieces.
    if (m_blEditMode) DrawEditMarks(renderer, alpha);
    renderer->PopWorldMatrix();
    return false;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGSokobanPuzzleLevelObject)

void CGSokobanPuzzleLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The write order is the record layout, and ReadGame reads the fields back in the same order.
    WriteBoardHead(w, true, kRecordVersion);
    w.WriteInt32(m_nStartPointID);
    w.WriteFloat(m_fSpeed);
    w.WriteInt32(static_cast<int32_t>(m_arrCells.size()));
    for (int32_t kind : m_arrCells)
        w.WriteInt32(kind);
    WriteEnvBoardTail(w, state, u"env geometry");
    w.WriteBool8(m_blShowCursor);
}

void CGSokobanPuzzleLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager*,
                                          bool createResources) {
    const int32_t version = ReadBoardHead(r, true);
    m_nStartPointID = r.ReadInt32();
    m_fSpeed = r.ReadFloat();
    const int32_t count = r.ReadListCount(4);
    // Every part of the game indexes the cells as rows x columns.
    if (r.Ok() && count != GetCellCount()) r.Fail(u"cell count other than rows x columns");
    // After a failure the vector is left empty, so the loop below reads nothing.
    m_arrCells.assign(r.Ok() ? static_cast<size_t>(count) : 0, kWall);
    for (int32_t& kind : m_arrCells)
        kind = r.ReadInt32();
    ReadEnvBoardTail(r, state, renderer, createResources, u"env geometry");
    // A first-version level record ends here and hides the player.
    m_blShowCursor = (state || version >= 2) && r.ReadBool8();
    // A failed read leaves no cells or geometries and skips sounds and InitGame.
    if (!r.Ok()) {
        m_arrCells.clear();
        m_arrGeometries.ReleaseAll();
        return;
    }
    LoadSounds();
    // InitGame places the player on the start cell and the boxes on their starts, discarding play
    // positions.
    InitGame();
}

// ---- Properties ----

namespace {
// Property setter for the start point: stores the new id, then restarts the game so the player
// moves there at once. It always reports success.
bool SetStartAndInit(CEditParams* self, const void* value) {
    auto* game = static_cast<Sokoban*>(self);
    game->m_nStartPointID = *static_cast<const int32_t*>(value);
    game->InitGame();
    return true;
}
} // namespace

constinit const CGParamRow CGSokobanPuzzleLevelObject::s_paramRows[] = {
    ParamSection(u"Sokoban Puzzle Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&Sokoban::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&Sokoban::m_rcGame>(),
    DI20_CELL_MATRIX_LAYOUT_ROWS,
    ParamRow(u"m_nStartPointID", EPT_INT, u"Start point ID")
        .Member<&Sokoban::m_nStartPointID>()
        .Set(&SetStartAndInit),
    ParamRow(u"m_fSpeed", EPT_FLOAT, u"Speed").Member<&Sokoban::m_fSpeed>(),
    DI20_CELL_MATRIX_LOOK_ROWS,
    ParamRow(u"m_arrGeometries", EPT_ARRAY, u"Geometries"),
    MiniGameCommandRow<&Sokoban::InitGame>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&Sokoban::Skip>(u"m_btnSkip", u"Skip"),
    MiniGameCommandRow<&Sokoban::Reset>(u"m_btnReset", u"Reset"),
    ParamSectionEnd(u"__Sokoban Puzzle Level Object"),
};
// The rows chain to the level object's table as their parent.
constinit const CGParamTable CGSokobanPuzzleLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

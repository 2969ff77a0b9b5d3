// The sliding-maze puzzle.
#include "engine/minigames/cell_matrix/orbox_puzzle_level_object.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_system.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/level_record_parts.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

namespace {
// This angle is in radians. Bars for the up and down walls are turned by it, and bars for left and
// right walls are drawn unturned.
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kHalfTurn = 3.1415927f;
// Sample, looping; effects volume group.
constexpr uint32_t kLoopingSample = 0x80000001u;
// This group is passed to GetSound together with kLoopingSample for the move sound.
constexpr int32_t kEffectsGroup = 2;
// A stored element: four walls and the mask.
constexpr uint32_t kElementBytes = 20;

// A step in a direction needs two things: the current cell must not have the bit wall, and the
// neighbour at (dx, dy) must not have the facing wall.
struct SDirection {
    int32_t bit;
    int32_t dx;
    int32_t dy;
    int32_t facing; // the neighbour's wall that closes the way
};
// Up, down, left, right.
constexpr SDirection kDirections[4] = {
    {CGOrboxPuzzleElement::kUp, 0, -1, CGOrboxPuzzleElement::kDown},
    {CGOrboxPuzzleElement::kDown, 0, 1, CGOrboxPuzzleElement::kUp},
    {CGOrboxPuzzleElement::kLeft, -1, 0, CGOrboxPuzzleElement::kRight},
    {CGOrboxPuzzleElement::kRight, 1, 0, CGOrboxPuzzleElement::kLeft},
};

// Returns null for any value that is not exactly one of the four wall bits, for example 0 or two
// bits together.
const SDirection* FindDirection(int32_t bit) {
    for (const SDirection& d : kDirections)
        if (d.bit == bit) return &d;
    return nullptr;
}

// A piece turned about its origin by angle, then placed at (x, y, z).
void DrawPiece(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, float angle, float x, float y,
               float z) {
    // The rotation fills the upper rows and the translation goes into row 3. Push, multiply,
    // render and pop leave the renderer's world matrix as it was.
    CGMatrix place;
    place.SetRotationZ(angle);
    place.At(3, 0) = x;
    place.At(3, 1) = y;
    place.At(3, 2) = z;
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(place);
    geometry->Render(renderer);
    renderer->PopWorldMatrix();
}
} // namespace

// ---- Elements ----

void CGOrboxPuzzleElement::UpdateMask() {
    // Game logic and drawing read m_nBorderMask, so it has to be recomputed after any change to
    // the four flags.
    m_nBorderMask =
        (m_blUp ? kUp : 0) | (m_blDown ? kDown : 0) | (m_blLeft ? kLeft : 0) | (m_blRight ? kRight : 0);
}

void CGOrboxPuzzleElement::SetWalls(int32_t bits) {
    // Bits other than the four wall bits are ignored.
    m_blUp = (bits & kUp) != 0;
    m_blDown = (bits & kDown) != 0;
    m_blLeft = (bits & kLeft) != 0;
    m_blRight = (bits & kRight) != 0;
    UpdateMask();
}

namespace {
// This is the editor setter for one wall flag. It recomputes the mask straight away, so edits made
// in the editor keep the mask in step; it always reports success.
template <bool CGOrboxPuzzleElement::*M>
bool SetWall(CEditParams* self, const void* value) {
    auto* e = static_cast<CGOrboxPuzzleElement*>(self);
    e->*M = *static_cast<const bool*>(value);
    e->UpdateMask();
    return true;
}

template <bool CGOrboxPuzzleElement::*M>
constexpr CGParamRow WallRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_BOOL, caption).Member<M>().Set(&SetWall<M>);
}
} // namespace

constinit const CGParamRow CGOrboxPuzzleElement::s_paramRows[] = {
    WallRow<&CGOrboxPuzzleElement::m_blUp>(u"m_blUp", u"Up Border"),
    WallRow<&CGOrboxPuzzleElement::m_blDown>(u"m_blDown", u"Down Border"),
    WallRow<&CGOrboxPuzzleElement::m_blLeft>(u"m_blLeft", u"Left Border"),
    WallRow<&CGOrboxPuzzleElement::m_blRight>(u"m_blRight", u"Right Border"),
};
// Elements have no parent table, so only the four wall rows apply to them.
constinit const CGParamTable CGOrboxPuzzleElement::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The puzzle ----

CGOrboxPuzzleLevelObject::CGOrboxPuzzleLevelObject() : CGCellMatrixLevelObject(kClassID, u"orbox_") {}

CGOrboxPuzzleLevelObject::~CGOrboxPuzzleLevelObject() {
    ReleaseObjects();
}

void CGOrboxPuzzleLevelObject::ClearBoard() {
    m_arrPuzzle.ReleaseAll();
}

bool CGOrboxPuzzleLevelObject::LoadSounds() {
    // The previous move sound is released before any reload. It is reloaded only when a sound
    // manager exists and a file name is set.
    ReleaseGameSound(m_pSound);
    if (PeekSoundManager() && m_strSndFilename.HasText())
        m_pSound = TRefPtr<CGBassSound>::Adopt(
            PeekSoundManager()->GetSound(m_strSndFilename.GetText(), kLoopingSample, kEffectsGroup));
    const bool reset = LoadGameSound(m_pResetSound, m_strSndResetFilename);
    // Returns true only if both the looping move sound and the reset sound are present.
    return m_pSound && reset;
}

GameGeometrySlots CGOrboxPuzzleLevelObject::GeometrySlots() {
    // The same list feeds WriteLevelGeometries and ReadLevelGeometries, so this order is also the
    // order of the geometries in the record.
    return {&m_pGeomMarker, &m_pGeomArrow, &m_pGeomBar, &m_pGeomCorner};
}

CGOrboxPuzzleElement* CGOrboxPuzzleLevelObject::ElementAt(int32_t index) const {
    // An index that is negative or past the array reads as no element. Every neighbour test relies
    // on that.
    if (index < 0 || static_cast<uint32_t>(index) >= m_arrPuzzle.GetCount()) return nullptr;
    return m_arrPuzzle.GetAt(static_cast<uint32_t>(index));
}

int32_t CGOrboxPuzzleLevelObject::AddCell(int32_t walls) {
    const int32_t index = SMiniGameArrayOps<CGOrboxPuzzleElement>::Add(m_arrPuzzle);
    // The walls are set only if Add returned an index that ElementAt can resolve.
    if (CGOrboxPuzzleElement* e = ElementAt(index)) e->SetWalls(walls);
    return index;
}

// ---- Layout and play ----

void CGOrboxPuzzleLevelObject::UpdateLayout() {
    // Zero columns or rows would make the index / m_dwNumColumns below divide by zero.
    if (m_dwNumColumns == 0 || m_dwNumRows == 0) return;
    UpdateCellSize();
    // Only the cells that hold an element (a stored size far beyond the array costs nothing).
    const uint64_t cells = static_cast<uint64_t>(m_dwNumRows) * m_dwNumColumns;
    for (uint32_t index = 0; index < m_arrPuzzle.GetCount() && index < cells; ++index) {
        CGOrboxPuzzleElement* e = m_arrPuzzle.GetAt(index);
        if (!e) continue;
        // Elements are laid out row by row. For example, with 3 columns, index 5 is row 1, column
        // 2, and its position is (2.5 * cell width, 1.5 * cell height) from the game rect's
        // top-left.
        const uint32_t i = index / m_dwNumColumns, j = index % m_dwNumColumns;
        e->UpdateMask();
        e->m_vPosition = CGVec3{static_cast<float>(j) * m_fCellSizeX + m_fCellSizeX / 2.0f,
                                static_cast<float>(i) * m_fCellSizeY + m_fCellSizeY / 2.0f, 0.0f};
    }
}

void CGOrboxPuzzleLevelObject::UpdateArrows() {
    // An arrow bit is set for each direction in which the marker can move at least one cell.
    m_nArrowMask = 0;
    const CGOrboxPuzzleElement* e = ElementAt(m_nCurCell);
    if (!e) return;
    for (const SDirection& d : kDirections) {
        if (e->m_nBorderMask & d.bit) continue;
        const CGOrboxPuzzleElement* next = ElementAt(NeighbourIndex(m_nCurCell, d.dx, d.dy));
        if (next && !(next->m_nBorderMask & d.facing)) m_nArrowMask |= d.bit;
    }
}

int32_t CGOrboxPuzzleLevelObject::Slide(int32_t from, int32_t direction) const {
    const SDirection* d = FindDirection(direction);
    if (!d) return from;
    int32_t cell = from;
    // A slide takes at most as many steps as there are cells. It stops at the first wall on either
    // side of a step, or where there is no neighbour element.
    for (int32_t n = GetCellCount(); n > 0; --n) {
        const CGOrboxPuzzleElement* e = ElementAt(cell);
        if (!e || (e->m_nBorderMask & d->bit)) break;
        const int32_t next = NeighbourIndex(cell, d->dx, d->dy);
        const CGOrboxPuzzleElement* ne = ElementAt(next);
        if (!ne || (ne->m_nBorderMask & d->facing)) break;
        cell = next;
    }
    return cell;
}

void CGOrboxPuzzleLevelObject::PlaceMarker(int32_t cell) {
    if (const CGOrboxPuzzleElement* e = ElementAt(cell)) m_vMarkerPos = e->m_vPosition;
}

bool CGOrboxPuzzleLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // The pointer offset is measured from the marker in screen terms: the object position plus the
    // rect origin plus the marker position.
    const float dx = x - (m_vPos.x + m_rcGame.left + m_vMarkerPos.x);
    const float dy = y - (m_vPos.y + m_rcGame.top + m_vMarkerPos.y);
    // The larger offset picks the axis, and a tie goes to the vertical axis. For example, dx = 5
    // and dy = -8 gives kUp.
    if (std::fabs(dx) > std::fabs(dy)) {
        m_nHoverDir = dx >= 0.0f ? CGOrboxPuzzleElement::kRight : CGOrboxPuzzleElement::kLeft;
    } else {
        m_nHoverDir = dy >= 0.0f ? CGOrboxPuzzleElement::kDown : CGOrboxPuzzleElement::kUp;
    }
    return true;
}

bool CGOrboxPuzzleLevelObject::OnMouseLBtnDown(float, float, uint32_t) {
    if (m_blSolved || m_blMoving) return true;
    const int32_t to = Slide(m_nCurCell, m_nHoverDir);
    // A blocked slide neither plays the sound nor starts a move.
    if (to == m_nCurCell) return true;
    m_nCurCell = to;
    PlayGameSound(m_pSound);
    if (const CGOrboxPuzzleElement* e = ElementAt(to)) m_vTargetPos = e->m_vPosition;
    // The marker then glides toward m_vTargetPos in AdvanceMove; clicks are ignored until it
    // arrives.
    m_blMoving = true;
    return true;
}

void CGOrboxPuzzleLevelObject::AdvanceMove(float dt) {
    if (!m_blMoving) return;
    const float step = m_fSpeed * dt;
    // One axis at a time; the marker snaps onto the target in the tick it reaches it.
    for (float CGVec3::*axis : {&CGVec3::x, &CGVec3::y}) {
        // The move ends as soon as GlideAxis reports true for either axis, and the arrows are then
        // recomputed for the new cell.
        if (GlideAxis(m_vMarkerPos.*axis, m_vTargetPos.*axis, step)) {
            m_blMoving = false;
            UpdateArrows();
        }
    }
    if (!m_blMoving) {
        // The looping move sound is stopped when the glide ends. Reaching the end cell solves the
        // puzzle.
        if (m_pSound && m_pSound->IsPlaying()) m_pSound->StopNow();
        if (m_nCurCell == m_nEndPointID) Solve();
    }
}

void CGOrboxPuzzleLevelObject::InitGame() {
    // The layout runs first so that element positions exist before PlaceMarker copies one and
    // UpdateArrows tests the walls.
    UpdateLayout();
    m_nCurCell = m_nStartPointID;
    PlaceMarker(m_nCurCell);
    UpdateArrows();
}

void CGOrboxPuzzleLevelObject::Skip() {
    // The marker jumps straight to the end cell, with no glide and no sound.
    m_nCurCell = m_nEndPointID;
    PlaceMarker(m_nCurCell);
    Solve();
}

// ---- Drawing ----

void CGOrboxPuzzleLevelObject::DrawWalls(CGERenderer* renderer, const CGOrboxPuzzleElement& e, float alpha) {
    const float w2 = (m_rcGame.right - m_rcGame.left) / 2.0f, h2 = (m_rcGame.bottom - m_rcGame.top) / 2.0f;
    const float cx = m_fCellSizeX / 2.0f, cy = m_fCellSizeY / 2.0f;
    // The position is shifted by half the game rect, as in Render, so that walls share the
    // marker's origin.
    const float x = e.m_vPosition.x - w2, y = e.m_vPosition.y - h2, z = e.m_vPosition.z;
    m_pGeomBar->SetAlpha(alpha);
    // Each wall bar sits half a cell from the centre, on its own side.
    if (e.m_blUp) DrawPiece(renderer, m_pGeomBar, kQuarterTurn, x, y - cy, z);
    if (e.m_blDown) DrawPiece(renderer, m_pGeomBar, kQuarterTurn, x, y + cy, z);
    if (e.m_blLeft) DrawPiece(renderer, m_pGeomBar, 0.0f, x - cx, y, z);
    if (e.m_blRight) DrawPiece(renderer, m_pGeomBar, 0.0f, x + cx, y, z);
    // Corners are optional. Render draws walls only when the bar geometry exists, so m_pGeomBar is
    // set here.
    if (!m_pGeomCorner) return;
    m_pGeomCorner->SetAlpha(alpha);
    // The position is (column + 0.5) * cell size, so truncating the quotient recovers the column
    // and row.
    const int32_t column = TruncToInt32(e.m_vPosition.x / m_fCellSizeX);
    const int32_t row = TruncToInt32(e.m_vPosition.y / m_fCellSizeY);
    const bool notFirstColumn = column > 0, notLastColumn = column < static_cast<int32_t>(m_dwNumColumns) - 1;
    const bool notFirstRow = row > 0, notLastRow = row < static_cast<int32_t>(m_dwNumRows) - 1;
    // Up and down walls get a corner at each end, except at the ends that lie on the board's first
    // or last column.
    for (float side : {-cy, cy}) {
        if (!(side < 0.0f ? e.m_blUp : e.m_blDown)) continue;
        if (notFirstColumn) DrawPiece(renderer, m_pGeomCorner, 0.0f, x - cx, y + side, z);
        if (notLastColumn) DrawPiece(renderer, m_pGeomCorner, 0.0f, x + cx, y + side, z);
    }
    // Left and right walls get a corner at each end, except at the board's first or last row.
    for (float side : {-cx, cx}) {
        if (!(side < 0.0f ? e.m_blLeft : e.m_blRight)) continue;
        if (notFirstRow) DrawPiece(renderer, m_pGeomCorner, 0.0f, x + side, y - cy, z);
        if (notLastRow) DrawPiece(renderer, m_pGeomCorner, 0.0f, x + side, y + cy, z);
    }
}

void CGOrboxPuzzleLevelObject::DrawArrows(CGERenderer* renderer, float alpha) {
    const CGOrboxPuzzleElement* e = ElementAt(m_nCurCell);
    if (!e) return;
    const float x = e->m_vPosition.x - (m_rcGame.right - m_rcGame.left) / 2.0f;
    const float y = e->m_vPosition.y - (m_rcGame.bottom - m_rcGame.top) / 2.0f;
    // Up, down, left, right.
    constexpr float kAngles[4] = {-kQuarterTurn, kQuarterTurn, kHalfTurn, 0.0f};
    for (int32_t i = 0; i < 4; ++i) {
        if (!(m_nArrowMask & kDirections[i].bit)) continue;
        // The arrow for the direction the pointer is hovering toward uses the active colour. Its
        // alpha is the colour's own alpha times the object alpha.
        const CGColor& colour =
            kDirections[i].bit == m_nHoverDir ? m_vColorArrowActive : m_vColorArrowInactive;
        m_pGeomArrow->SetColor(Color4fToARGB(colour));
        m_pGeomArrow->SetAlpha(colour.a * alpha);
        DrawPiece(renderer, m_pGeomArrow, kAngles[i], x, y, e->m_vPosition.z);
    }
}

bool CGOrboxPuzzleLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushDrawingOrigin(renderer);
    const float alpha = GetAlpha();
    if (m_pGeomBar)
        for (uint32_t i = 0; i < m_arrPuzzle.GetCount(); ++i)
            if (const CGOrboxPuzzleElement* e = m_arrPuzzle.GetAt(i)) DrawWalls(renderer, *e, alpha);
    // Arrows are hidden while the marker glides and after the puzzle is solved.
    if (!m_blMoving && !m_blSolved && m_pGeomArrow) DrawArrows(renderer, alpha);
    if (m_pGeomMarker) {
        m_pGeomMarker->SetAlpha(alpha);
        // During a glide, m_vMarkerPos holds the in-between position, so the marker is drawn
        // moving.
        DrawPiece(renderer, m_pGeomMarker, 0.0f, m_vMarkerPos.x - (m_rcGame.right - m_rcGame.left) / 2.0f,
                  m_vMarkerPos.y - (m_rcGame.bottom - m_rcGame.top) / 2.0f, m_vMarkerPos.z);
    }
    DrawOutline(renderer, alpha);
    renderer->PopWorldMatrix();
    return false;
}

// ---- The element array ----

std::vector<SMiniGameArray> CGOrboxPuzzleLevelObject::EditArrays() {
    // This name must match the m_arrPuzzle property row so that the editor's array calls reach
    // this array.
    return {MiniGameArray(u"m_arrPuzzle", m_arrPuzzle)};
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGOrboxPuzzleLevelObject)

void CGOrboxPuzzleLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // Layout: the board head, two arrow colours, the start and end cells, the speed, the element
    // count, five 32-bit fields per element, then the geometries, particles and two sound names.
    WriteBoardHead(w, true);
    w.WriteColor(m_vColorArrowInactive);
    w.WriteColor(m_vColorArrowActive);
    w.WriteInt32(m_nStartPointID);
    w.WriteInt32(m_nEndPointID);
    w.WriteFloat(m_fSpeed);
    w.WriteInt32(static_cast<int32_t>(m_arrPuzzle.GetCount()));
    for (uint32_t i = 0; i < m_arrPuzzle.GetCount(); ++i) {
        CGOrboxPuzzleElement* e = m_arrPuzzle.GetAt(i);
        // The mask is written as the walls make it.
        if (e) e->UpdateMask();
        w.WriteBool32(e && e->m_blUp);
        w.WriteBool32(e && e->m_blDown);
        w.WriteBool32(e && e->m_blLeft);
        w.WriteBool32(e && e->m_blRight);
        // A null element is written with all four walls false and a mask of 0.
        w.WriteInt32(e ? e->m_nBorderMask : 0);
    }
    WriteLevelGeometries(w, state, GeometrySlots());
    WriteLevelParticles(w, state, ParticleSlots());
    w.WriteString(m_strSndFilename);
    w.WriteString(m_strSndResetFilename);
}

void CGOrboxPuzzleLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager*,
                                        bool createResources) {
    ReadBoardHead(r, true);
    m_vColorArrowInactive = r.ReadColor();
    m_vColorArrowActive = r.ReadColor();
    m_nStartPointID = r.ReadInt32();
    m_nEndPointID = r.ReadInt32();
    m_fSpeed = r.ReadFloat();
    // The old elements are dropped before the new ones are read.
    m_arrPuzzle.ReleaseAll();
    // kElementBytes must stay equal to the five 32-bit fields written per element.
    const int32_t count = r.ReadListCount(kElementBytes);
    // Reading stops at the first failure, so only elements read whole are appended.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const auto e = TRefPtr<CGOrboxPuzzleElement>::Adopt(new CGOrboxPuzzleElement());
        e->m_blUp = r.ReadBool32();
        e->m_blDown = r.ReadBool32();
        e->m_blLeft = r.ReadBool32();
        e->m_blRight = r.ReadBool32();
        // The stored mask is taken as it is. On success, InitGame calls UpdateLayout, which
        // recomputes it for elements within the board.
        e->m_nBorderMask = r.ReadInt32();
        m_arrPuzzle.AppendRef(e);
    }
    ReadLevelGeometries(r, state, GeometrySlots(), renderer, createResources);
    ReadLevelParticles(r, state, ParticleSlots(), renderer, createResources);
    r.ReadString(m_strSndFilename);
    r.ReadString(m_strSndResetFilename);
    // Any glide in progress is cancelled, whatever the outcome of the read.
    m_blMoving = false;
    // After a failed read, no elements are kept and InitGame does not run.
    if (!r.Ok()) {
        m_arrPuzzle.ReleaseAll();
        return;
    }
    // Sounds are loaded here only for a level record. A state record leaves them to the state
    // loading.
    if (!state) LoadSounds();
    InitGame();
}

// ---- Properties ----

namespace {} // namespace

// The setters for the start and end cells run InitGame after storing the value, so the marker and
// arrows follow each edit at once.
constinit const CGParamRow CGOrboxPuzzleLevelObject::s_paramRows[] = {
    ParamSection(u"Orbox Puzzle Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGOrboxPuzzleLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGOrboxPuzzleLevelObject::m_rcGame>(),
    DI20_CELL_MATRIX_LAYOUT_ROWS,
    ParamRow(u"m_vColorArrowInactive", EPT_COLOR, u"Color arrow inactive")
        .Member<&CGOrboxPuzzleLevelObject::m_vColorArrowInactive>(),
    ParamRow(u"m_vColorArrowActive", EPT_COLOR, u"Color arrow active")
        .Member<&CGOrboxPuzzleLevelObject::m_vColorArrowActive>(),
    ParamRow(u"m_nStartPointID", EPT_INT, u"Start point ID")
        .Member<&CGOrboxPuzzleLevelObject::m_nStartPointID>()
        .Set(&minigame_rows::SetAndRun<&CGOrboxPuzzleLevelObject::m_nStartPointID,
                                       &CGOrboxPuzzleLevelObject::InitGame>),
    ParamRow(u"m_nEndPointID", EPT_INT, u"End point ID")
        .Member<&CGOrboxPuzzleLevelObject::m_nEndPointID>()
        .Set(&minigame_rows::SetAndRun<&CGOrboxPuzzleLevelObject::m_nEndPointID,
                                       &CGOrboxPuzzleLevelObject::InitGame>),
    ParamRow(u"m_fSpeed", EPT_FLOAT, u"Speed").Member<&CGOrboxPuzzleLevelObject::m_fSpeed>(),
    DI20_CELL_MATRIX_LOOK_ROWS,
    GameGeometryRow<&CGOrboxPuzzleLevelObject::m_pGeomMarker>(u"m_pGeomMarker", u"Marker geom"),
    GameGeometryRow<&CGOrboxPuzzleLevelObject::m_pGeomArrow>(u"m_pGeomArrow", u"Arrow geom"),
    GameGeometryRow<&CGOrboxPuzzleLevelObject::m_pGeomBar>(u"m_pGeomBar", u"Bar geom"),
    GameGeometryRow<&CGOrboxPuzzleLevelObject::m_pGeomCorner>(u"m_pGeomCorner", u"Corner geom"),
    ParamRow(u"m_arrPuzzle", EPT_ARRAY, u"Array cells"),
    MiniGameCommandRow<&CGOrboxPuzzleLevelObject::InitGame>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGOrboxPuzzleLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    MiniGameCommandRow<&CGOrboxPuzzleLevelObject::Reset>(u"m_btnReset", u"Reset"),
    ParamSectionEnd(u"__Orbox Puzzle Level Object"),
};
// This table's parent is CGLevelObject's table.
constinit const CGParamTable CGOrboxPuzzleLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

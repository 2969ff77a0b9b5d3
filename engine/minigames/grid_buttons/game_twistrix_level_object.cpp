// The ball-drum puzzle.
#include "engine/minigames/grid_buttons/game_twistrix_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/geometry_button.h"
#include "engine/minigames/common/geometry_slot_element.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_grid.h"
#include "engine/minigames/common/minigame_names_head.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

constexpr float kRotationStep = 0.05f;
// Each tick a sideways shift moves this fraction of one column spacing (2 × tile width). With a
// width of 10 the step is 4, so a one-column shift of 20 ends after five ticks.
constexpr float kShiftFraction = 0.2f;
// A palette entry's level record without geometries; its state part in the main stream.
constexpr uint32_t kBallTypeRecordBytes = 4 + 4 + 16 + 12;
// Matches CGBallType::WriteFields: a version int32, the ID int32 and a 16-byte colour. ReadGame
// passes it to ReadListCount as the byte size of one palette entry in the state stream.
constexpr uint32_t kBallTypeStateBytes = 4 + 4 + 16;
// Four int32 values, two floats and a 12-byte vector: the per-cell layout written and read by
// WriteGame and ReadGame, which must stay in step with this size.
constexpr uint32_t kCellBytes = 36;

// The step a ball type geometry that fails to read or write names.
constexpr const char16_t* kBallTypeStep = u"ball type geometry";

} // namespace

// ---- CGBallType ----

CGGameTwistrixLevelObject::CGBallType::~CGBallType() {
    // Releases the normal, over and press geometries that Slots() lists.
    ReleaseGeometrySlots(Slots());
}

// Maps a cell's nMark to a look: 0 is normal, 1 is hover, 2 is pressed. Any other value gives
// null, and Render then skips the ball.
CGExpSimpleGeometryR* CGGameTwistrixLevelObject::CGBallType::Look(int32_t mark) const {
    return mark == 0 ? m_pGeomNorm : mark == 1 ? m_pGeomOver : mark == 2 ? m_pGeomPress : nullptr;
}

// Shared by the level record and the state record, so both start with version 1, then the ID, then
// the edit colour.
void CGGameTwistrixLevelObject::CGBallType::WriteFields(CGRecordWriter& w) {
    w.WriteInt32(1);
    w.WriteInt32(m_nID);
    w.WriteColor(m_nEditColor);
}

// The version is read and discarded, so every version is parsed with the same layout.
void CGGameTwistrixLevelObject::CGBallType::ReadFields(CGRecordReader& r) {
    r.ReadInt32(); // any version reads
    m_nID = r.ReadInt32();
    m_nEditColor = r.ReadColor();
}

// In the level record the three geometries follow the fields inline, in Slots() order.
void CGGameTwistrixLevelObject::CGBallType::Write(CGRecordWriter& w) {
    WriteFields(w);
    WriteGeometrySlots(w, Slots(), kBallTypeStep);
}

// Mirrors Write. build is passed to each ReadGameGeometry call and decides whether renderer
// resources are created.
void CGGameTwistrixLevelObject::CGBallType::Read(CGRecordReader& r, CGERenderer* renderer, bool build) {
    ReadFields(r);
    for (TRefPtr<CGExpSimpleGeometryR>* slot : Slots())
        ReadGameGeometry(r, slot, renderer, build, kBallTypeStep);
}

// Only the fields go to the main stream. The geometries go to the second stream, and a missing or
// closed second stream still counts as success.
bool CGGameTwistrixLevelObject::CGBallType::SaveState(CGFile* main, CGFile* second) {
    CGRecordWriter w(*main, u"CGGameTwistrixLevelObject::CGBallType::SaveState");
    WriteFields(w);
    if (!w.Ok()) return false;
    if (!second || !second->IsOpen()) return true;
    CGRecordWriter s(*second, u"CGGameTwistrixLevelObject::CGBallType::SaveState");
    WriteSecondGeometrySlots(&s, Slots(), kBallTypeStep);
    return s.Ok();
}

// Mirrors SaveState. In the second stream a leading int32 is read and discarded before the slots.
// A nonzero flag asks for resources to be built.
bool CGGameTwistrixLevelObject::CGBallType::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                                      void*, int32_t flag) {
    CGRecordReader r(*main, u"CGGameTwistrixLevelObject::CGBallType::LoadState");
    ReadFields(r);
    if (!r.Ok()) return false;
    if (!second || !second->IsOpen()) return true;
    CGRecordReader s(*second, u"CGGameTwistrixLevelObject::CGBallType::LoadState");
    // Skips the leading int32 of the second-stream record so the slot reads start where
    // WriteSecondGeometrySlots put them.
    s.ReadInt32();
    for (TRefPtr<CGExpSimpleGeometryR>* slot : Slots())
        ReadGameGeometry(s, slot, renderer, flag != 0, kBallTypeStep);
    return s.Ok();
}

namespace {
using CGBallType = CGGameTwistrixLevelObject::CGBallType;
} // namespace

// Editor rows for one palette entry. The caption marks ID 0 as the empty value.
constinit const CGParamRow CGGameTwistrixLevelObject::CGBallType::s_paramRows[] = {
    ParamRow(u"m_nID", EPT_INT, u"ID (0 = empty)").Member<&CGBallType::m_nID>(),
    ParamRow(u"m_nEditColor", EPT_COLOR, u"Edit Color").Member<&CGBallType::m_nEditColor>(),
    GameGeometryRow<&CGBallType::m_pGeomNorm>(u"m_pGeomNorm", u"Geom Norm"),
    GameGeometryRow<&CGBallType::m_pGeomOver>(u"m_pGeomOver", u"Geom Over"),
    GameGeometryRow<&CGBallType::m_pGeomPress>(u"m_pGeomPress", u"Geom Press"),
};
// No parent table, so a palette entry shows only its own rows.
constinit const CGParamTable CGGameTwistrixLevelObject::CGBallType::s_paramTable =
    ParamTable(s_paramRows, nullptr);

// ---- The puzzle ----

CGGameTwistrixLevelObject::CGGameTwistrixLevelObject()
    : TExtraGeometrySlots(u"mg_twistrix_", Button_TwistrixCount) {
    // Sets the class ID and the starting flag words, and a default play area 600 units square
    // centred on the origin.
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameTickedFlags,
                     kMiniGameTickedFlags | kMiniGameAlphaFadeFlags | kMiniGameDoneFlags);
    m_rcGame = CGRect{-300.0f, -300.0f, 300.0f, 300.0f, 0.0f};
}

CGGameTwistrixLevelObject::~CGGameTwistrixLevelObject() {
    // The qualified call runs this class's CleanUp even while the object is being destroyed.
    CGGameTwistrixLevelObject::CleanUp();
}

// Puts the flags back to input-only and then frees the move sound, buttons, decorations, palette
// entries and cells. The sound manager pointer is only dropped, not released.
void CGGameTwistrixLevelObject::CleanUp() {
    SetGameFlagWords(*this, kMiniGameInputFlags, kMiniGameInputFlags | kMiniGameAlphaFadeFlags);
    ReleaseGameSound(m_pMoveSound);
    m_pSndManager = nullptr;
    ClearAndReleaseButtons();
    ReleaseGeometries();
    m_arrBallType.ReleaseAll();
    m_arrCells.clear();
}

// The order centre, side 1, side 2 is part of the level record: WriteGame and ReadGame both walk
// this list.
std::vector<TRefPtr<CGExpSimpleGeometryR>*> CGGameTwistrixLevelObject::GeometrySlots() {
    return {&m_pGeomCenter, &m_pGeomSide1, &m_pGeomSide2};
}

bool CGGameTwistrixLevelObject::LoadMoveSound() {
    return LoadGameSound(m_pMoveSound, m_strSndMoveFilename);
}

// Appends an entry and returns it. The result can be null; ReadGame treats that as a palette
// failure.
CGGameTwistrixLevelObject::CGBallType* CGGameTwistrixLevelObject::AddBallType() {
    return PeekBallType(AppendNewElement(m_arrBallType));
}

// The cell value is used directly as a palette index, not matched against m_nID.
CGGameTwistrixLevelObject::CGBallType* CGGameTwistrixLevelObject::TypeOf(int32_t value) const {
    return PeekBallType(value);
}

// ---- The grid and its lines ----

void CGGameTwistrixLevelObject::ResetCells() {
    // Clearing first means a refused size leaves an empty grid. The product is taken in 64 bits,
    // so for example 50000 × 50000 is compared with kMaxCells without overflowing int32.
    m_arrCells.clear();
    const int64_t cells = static_cast<int64_t>(m_nRows) * m_nCols;
    if (m_nRows < 0 || m_nCols < 0 || cells > kMaxCells) {
        WriteLog(u"CGGameTwistrixLevelObject::ResetCells: grid of %d x %d cells refused", m_nRows, m_nCols);
        return;
    }
    m_arrCells.assign(static_cast<size_t>(cells), SCell{});
}

// Besides the row and column bounds, the index is checked against the real cell count, because
// m_arrCells can be shorter than rows × columns (for example empty after a refused reset).
CGGameTwistrixLevelObject::SCell* CGGameTwistrixLevelObject::CellAt(int32_t row, int32_t column) {
    if (row < 0 || column < 0 || row >= m_nRows || column >= m_nCols) return nullptr;
    const int64_t index = static_cast<int64_t>(row) * m_nCols + column;
    return index < GetCellCount() ? &m_arrCells[static_cast<size_t>(index)] : nullptr;
}

// Cell centres are placed so the grid is centred on the origin, with the tile size acting as a
// half-extent. For 3 columns and w = 10, columns 0, 1 and 2 get x = -20, 0 and 20. A line's curve
// uses only the first three cells along it, and the middle point is bent by m_fBendValue.
CGVec3 CGGameTwistrixLevelObject::GetLinePoint(int32_t line, float t) const {
    const float w = m_vTileSize.x, h = m_vTileSize.y;
    auto centre = [&](int32_t r, int32_t c) {
        return CGVec3{(static_cast<float>(c) + 0.5f) * 2.0f * w - static_cast<float>(m_nCols) * w,
                      (static_cast<float>(r) + 0.5f) * 2.0f * h - static_cast<float>(m_nRows) * h, 0.0f};
    };
    CGVec3 p0, p1, p2;
    // In the vertical orientation a line is a row, running across columns 0 to 2 and bent in y.
    // Otherwise a line is a column, running across rows 0 to 2 and bent in x.
    if (m_blVerticalOrientation) {
        p0 = centre(line, 0);
        p1 = centre(line, 1);
        p1.y += m_fBendValue;
        p2 = centre(line, 2);
    } else {
        p0 = centre(0, line);
        p1 = centre(1, line);
        p1.x += m_fBendValue;
        p2 = centre(2, line);
    }
    CGVec3 out;
    out.QuadraticBezier(p2, p1, p0, t);
    return out;
}

// The position along the line is the index divided by m_nLastVisibleTile. With the value 2 that
// AfterRead sets, indices 0, 1 and 2 give t = 0, 0.5 and 1. A value of 0 puts every ball at t = 0.
CGVec3 CGGameTwistrixLevelObject::RestPoint(int32_t row, int32_t column) const {
    const int32_t along = m_blVerticalOrientation ? column : row;
    const float t =
        m_nLastVisibleTile != 0 ? static_cast<float>(along) / static_cast<float>(m_nLastVisibleTile) : 0.0f;
    return GetLinePoint(m_blVerticalOrientation ? row : column, t);
}

// Only the index along the line is tested, so a negative m_nLastVisibleTile hides every cell.
bool CGGameTwistrixLevelObject::IsVisible(int32_t row, int32_t column) const {
    return (m_blVerticalOrientation ? column : row) <= m_nLastVisibleTile;
}

// x and y are relative to the game position, since callers subtract m_vPos. Cells are scanned in
// row-major order and the first hit wins. On a miss row and column are left unchanged.
bool CGGameTwistrixLevelObject::FindBallAt(float x, float y, int32_t& row, int32_t& column) {
    if (m_nCols <= 0) return false;
    for (int32_t i = 0; i < GetCellCount(); ++i) {
        const int32_t r = i / m_nCols, c = i % m_nCols;
        if (r >= m_nRows || !IsVisible(r, c)) continue;
        // A value without a palette entry cannot be hit.
        const CGBallType* type = TypeOf(m_arrCells[static_cast<size_t>(i)].nCurrent);
        if (!type || !type->m_pGeomNorm) continue;
        const CGVec3 at = RestPoint(r, c);
        CGMatrix place;
        place.SetTranslation(at.x, at.y, at.z);
        float depth = 0.0f;
        if (type->m_pGeomNorm->HitTestUnder(x, y, &depth, place)) {
            row = r;
            column = c;
            return true;
        }
    }
    return false;
}

// Keeps the button's z and ignores an empty button slot.
void CGGameTwistrixLevelObject::MoveButton(int32_t which, float x, float y) {
    if (CGButton* button = m_pButtons[which]) button->m_vPos.Set(x, y, button->m_vPos.z);
}

void CGGameTwistrixLevelObject::PlaceLineArrows(int32_t line) {
    const CGVec3 start = GetLinePoint(line, 0.0f);
    if (m_blVerticalOrientation) {
        MoveButton(Button_Left, GetLinePoint(0, 0.0f).x, start.y);
        MoveButton(Button_Right, GetLinePoint(0, 1.0f).x, start.y);
    } else {
        MoveButton(Button_Up, start.x, start.y);
        MoveButton(Button_Down, start.x, GetLinePoint(line, 1.0f).y);
    }
}

// Both arrows of the pair that moves a single ball are put on that ball's rest point.
void CGGameTwistrixLevelObject::PlaceBallArrows(int32_t row, int32_t column) {
    const CGVec3 at = RestPoint(row, column);
    MoveButton(m_blVerticalOrientation ? Button_Up : Button_Left, at.x, at.y);
    MoveButton(m_blVerticalOrientation ? Button_Down : Button_Right, at.x, at.y);
}

// ---- Rotations ----

void CGGameTwistrixLevelObject::RotateLine(int64_t first, int64_t stride, int32_t n, bool towardsStart) {
    // Cycles nCurrent through n cells at first + i × stride. Towards the start [A,B,C] becomes
    // [B,C,A]; the other way it becomes [C,A,B]. Only the values move; offsets and drawn positions
    // stay with their cells.
    if (n <= 0) return;
    auto at = [&](int32_t i) -> SCell* {
        const int64_t index = first + i * stride;
        return index >= 0 && index < GetCellCount() ? &m_arrCells[static_cast<size_t>(index)] : nullptr;
    };
    // Indices grow steadily from at(0) to at(n-1), so checking the two ends keeps every index in
    // between inside the array.
    if (!at(0) || !at(n - 1)) return;
    if (towardsStart) {
        const int32_t old = at(0)->nCurrent;
        for (int32_t i = 0; i + 1 < n; ++i)
            at(i)->nCurrent = at(i + 1)->nCurrent;
        at(n - 1)->nCurrent = old;
    } else {
        const int32_t old = at(n - 1)->nCurrent;
        for (int32_t i = n - 1; i > 0; --i)
            at(i)->nCurrent = at(i - 1)->nCurrent;
        at(0)->nCurrent = old;
    }
}

// A column is every m_nCols-th cell, starting at the column index.
void CGGameTwistrixLevelObject::RotateColumnUp(int32_t column) {
    if (column >= 0 && column < m_nCols) RotateLine(column, m_nCols, m_nRows, true);
}

void CGGameTwistrixLevelObject::RotateColumnDown(int32_t column) {
    if (column >= 0 && column < m_nCols) RotateLine(column, m_nCols, m_nRows, false);
}

// A row is m_nCols adjacent cells starting at row × m_nCols.
void CGGameTwistrixLevelObject::RotateRowLeft(int32_t row) {
    if (row >= 0 && row < m_nRows) RotateLine(static_cast<int64_t>(row) * m_nCols, 1, m_nCols, true);
}

void CGGameTwistrixLevelObject::RotateRowRight(int32_t row) {
    if (row >= 0 && row < m_nRows) RotateLine(static_cast<int64_t>(row) * m_nCols, 1, m_nCols, false);
}

void CGGameTwistrixLevelObject::SetRotationOffsets(float offset, int32_t column) {
    // Nothing glides in the vertical orientation: there a rotation settles at once, else its
    // offsets would hold the win test off for good.
    if (m_blVerticalOrientation) return;
    // A negative column sets the offset in every column. Only rows up to m_nLastVisibleTile get an
    // offset, matching the rows OnTimeUpdate glides.
    for (int32_t r = 0; r <= m_nLastVisibleTile && r < m_nRows; ++r) {
        for (int32_t c = 0; c < m_nCols; ++c) {
            SCell* cell = CellAt(r, c);
            if (cell && (column < 0 || c == column)) cell->fRotation = offset;
        }
    }
}

// ---- Sideways moves ----

void CGGameTwistrixLevelObject::StartShift(int32_t dx) {
    // A shift starts only when the neighbour in direction dx exists and holds 0. It is one column
    // spacing long; for w = 10 and dx = 1 that is 20. The values swap only when GlideCell finishes
    // the shift.
    SCell* cell = CellAt(m_nSelectedRow, m_nSelectedCol);
    SCell* next = CellAt(m_nSelectedRow, m_nSelectedCol + dx);
    if (cell && next && next->nCurrent == 0) cell->fShift = 2.0f * m_vTileSize.x * static_cast<float>(dx);
}

// Moves the selected ball at once into an empty cell above or below, with no animation. It returns
// false when that cell is missing or occupied.
bool CGGameTwistrixLevelObject::SwapVertically(int32_t dy) {
    SCell* cell = CellAt(m_nSelectedRow, m_nSelectedCol);
    SCell* next = CellAt(m_nSelectedRow + dy, m_nSelectedCol);
    if (!cell || !next || next->nCurrent != 0) return false;
    next->nCurrent = cell->nCurrent;
    cell->nCurrent = 0;
    return true;
}

// The rotation offset moves towards 0 by kRotationStep, clamped at 0, and the ball is redrawn on
// its column's curve at rest + offset. For example row 1 with last tile 2 and offset 0.5 is drawn
// at t = 1.0, then at 0.95.
void CGGameTwistrixLevelObject::GlideCell(int32_t row, int32_t column) {
    SCell* cell = CellAt(row, column);
    if (!cell) return;
    const float q = cell->fRotation;
    if (q > 0.0f || q < 0.0f) {
        if (q > 0.0f)
            cell->fRotation = q >= kRotationStep ? q - kRotationStep : 0.0f;
        else
            cell->fRotation = q <= -kRotationStep ? q + kRotationStep : 0.0f;
        const float rest =
            m_nLastVisibleTile != 0 ? static_cast<float>(row) / static_cast<float>(m_nLastVisibleTile) : 0.0f;
        cell->vDrawn = GetLinePoint(column, cell->fRotation + rest);
        cell->vDrawn.z = 0.0f;
    }
    const float s = cell->fShift;
    if (!(s > 0.0f || s < 0.0f)) return;
    // While a shift is running the flags are switched to tick-only; they return to the ticked
    // flags when it ends.
    m_nFlags = kMiniGameTickOnlyFlags;
    const float step = 2.0f * m_vTileSize.x * kShiftFraction;
    const float after = s > 0.0f ? s - step : s + step;
    cell->vDrawn.x += s > 0.0f ? step : -step;
    cell->fShift = after;
    // A step that does not bring the shift towards 0 (a tile size of 0 or below) ends it at once.
    const bool ended = s > 0.0f ? !(after > 0.0f && after < s) : !(after < 0.0f && after > s);
    if (!ended) return;
    cell->fShift = 0.0f;
    SCell* next = CellAt(row, column + (s > 0.0f ? 1 : -1));
    if (next) {
        // The value, shift and drawn position all move to the neighbour, so the ball keeps the
        // place it glided to. Then the selection is cleared.
        std::swap(cell->nCurrent, next->nCurrent);
        std::swap(cell->fShift, next->fShift);
        std::swap(cell->vDrawn, next->vDrawn);
    }
    m_nSelectedRow = -1;
    m_nFlags = kMiniGameTickedFlags;
}

// ---- Play ----

void CGGameTwistrixLevelObject::ClearMarks() {
    // Resets hover marks so only the cell found by the next hover shows the over look.
    for (SCell& cell : m_arrCells)
        cell.nMark = 0;
}

void CGGameTwistrixLevelObject::CheckSolved() {
    if (m_blSolved) return;
    // With fewer than two cells along a line the puzzle counts as solved at once. Otherwise each
    // row (or each column in the vertical orientation) must hold one value in every cell; 0 counts
    // as a value too.
    if (m_blVerticalOrientation ? m_nRows >= 2 : m_nCols >= 2) {
        const int32_t lines = m_blVerticalOrientation ? m_nCols : m_nRows;
        const int32_t along = m_blVerticalOrientation ? m_nRows : m_nCols;
        for (int32_t line = 0; line < lines; ++line) {
            const SCell* first = m_blVerticalOrientation ? CellAt(0, line) : CellAt(line, 0);
            for (int32_t k = 1; k < along && first; ++k) {
                const SCell* cell = m_blVerticalOrientation ? CellAt(k, line) : CellAt(line, k);
                if (cell && cell->nCurrent != first->nCurrent) return;
            }
        }
    }
    // Reached only when no line failed; m_blSolved then stops any later test.
    CompleteGame();
    m_blSolved = true;
}

// Completes the game without the line test; does nothing once solved.
void CGGameTwistrixLevelObject::Skip() {
    if (m_blSolved) return;
    CompleteGame();
    m_blSolved = true;
}

// Restores each cell's starting value and rest position and clears any glide. It then puts the
// arrows back at the first cell and line and clears the completion state.
void CGGameTwistrixLevelObject::Init() {
    for (int32_t i = 0; i < GetCellCount() && m_nCols > 0; ++i) {
        SCell& cell = m_arrCells[static_cast<size_t>(i)];
        cell.vDrawn = RestPoint(i / m_nCols, i % m_nCols);
        cell.vDrawn.z = 0.0f;
        cell.fShift = 0.0f;
        cell.fRotation = 0.0f;
        cell.nCurrent = cell.nInitial;
    }
    PlaceBallArrows(0, 0);
    PlaceLineArrows(0);
    ClearCompletion();
    m_blSolved = false;
}

int32_t CGGameTwistrixLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // A nonzero result from the base class is passed straight up. No gliding or testing happens on
    // that tick.
    if (const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt)) return done;
    if (m_blSolved) return 0;
    // Only the horizontal orientation animates, matching SetRotationOffsets, which sets no offsets
    // in the vertical one.
    if (!m_blVerticalOrientation) {
        for (int32_t r = 0; r <= m_nLastVisibleTile && r < m_nRows; ++r)
            for (int32_t c = 0; c < m_nCols; ++c)
                GlideCell(r, c);
    }
    // The win test waits until every rotation offset has reached 0.
    for (const SCell& cell : m_arrCells)
        if (cell.fRotation > 0.0f || cell.fRotation < 0.0f) return 0;
    CheckSolved();
    return 0;
}

// ---- Input ----

void CGGameTwistrixLevelObject::ForwardToButtons(bool (CGButton::*handler)(float, float, uint32_t), float x,
                                                 float y, uint32_t flags) {
    // Buttons before Button_RotateCW get coordinates relative to the game position. The rotate
    // buttons and any after them get the raw coordinates, matching Render, which draws the rotate
    // buttons outside the position matrix.
    for (int32_t b = 0; b < m_nButtonCount; ++b) {
        if (!m_pButtons[b]) continue;
        const bool local = b < Button_RotateCW;
        (m_pButtons[b]->*handler)(local ? x - m_vPos.x : x, local ? y - m_vPos.y : y, flags);
    }
}

bool CGGameTwistrixLevelObject::OnMouseLeave(float x, float y, uint32_t flags) {
    ForwardToButtons(&CGButton::OnMouseLeave, x, y, flags);
    return true;
}

bool CGGameTwistrixLevelObject::OnMouseOver(float x, float y, uint32_t flags) {
    if (m_blSolved) return true;
    // Marks are cleared before the hover test, so moving off every ball leaves no ball in the over
    // look.
    ClearMarks();
    int32_t row = 0, column = 0;
    if (FindBallAt(x - m_vPos.x, y - m_vPos.y, row, column)) {
        m_nSelectedRow = row;
        m_nSelectedCol = column;
        SCell* cell = CellAt(row, column);
        // The line arrows follow the hovered line even when the cell under the cursor holds 0.
        PlaceLineArrows(m_blVerticalOrientation ? row : column);
        if (cell && cell->nCurrent != 0) {
            cell->nMark = 1;
            PlaceBallArrows(row, column);
        } else if (m_blVerticalOrientation) {
            m_nSelectedCol = -1;
        } else {
            m_nSelectedRow = -1;
        }
    }
    ForwardToButtons(&CGButton::OnMouseOver, x, y, flags);
    return true;
}

bool CGGameTwistrixLevelObject::OnMouseLBtnDown(float x, float y, uint32_t flags) {
    if (m_blSolved) return true;
    // In edit mode a click writes m_nEditElementIndex into both the starting and current value.
    // Hits come from FindBallAt, so only cells whose current value has a normal geometry can be
    // painted.
    if (m_blEditMode) {
        int32_t row = 0, column = 0;
        if (FindBallAt(x - m_vPos.x, y - m_vPos.y, row, column)) {
            SCell* cell = CellAt(row, column);
            cell->nInitial = cell->nCurrent = m_nEditElementIndex;
        }
        return true;
    }
    ForwardToButtons(&CGButton::OnMouseLBtnDown, x, y, flags);
    return true;
}

bool CGGameTwistrixLevelObject::OnMouseLBtnUp(float x, float y, uint32_t flags) {
    // Rotate buttons are tested with raw coordinates and the rest with local ones, as in
    // ForwardToButtons. Each group is tested in turn, so a click that hits several buttons runs
    // each of their actions.
    if (m_blSolved || m_blEditMode) return true;
    const float lx = x - m_vPos.x, ly = y - m_vPos.y;
    const bool vertical = m_blVerticalOrientation;
    auto clicked = [&](int32_t b, float px, float py) {
        return m_pButtons[b] && m_pButtons[b]->OnMouseLBtnUp(px, py, flags);
    };
    for (const int32_t b : {Button_RotateCW, Button_RotateCCW}) {
        if (!clicked(b, x, y)) continue;
        const bool cw = b == Button_RotateCW;
        // The glide offsets are set before the values rotate; GlideCell then eases the moved balls
        // back to rest. In the vertical orientation no offset is kept and the rows rotate at once.
        SetRotationOffsets(cw ? 0.5f : -0.5f, -1);
        const int32_t lines = vertical ? m_nRows : m_nCols;
        for (int32_t line = 0; line < lines; ++line) {
            if (vertical)
                cw ? RotateRowLeft(line) : RotateRowRight(line);
            else
                cw ? RotateColumnUp(line) : RotateColumnDown(line);
        }
        m_nSelectedRow = m_nSelectedCol = -1;
    }
    for (const int32_t b : {Button_Left, Button_Right}) {
        if (!clicked(b, lx, ly)) continue;
        const int32_t dx = b == Button_Left ? -1 : 1;
        if (!vertical) {
            // Works only on the selected row and column; with no selection CellAt returns null and
            // nothing starts.
            StartShift(dx);
        } else if (m_nSelectedRow >= 0) {
            dx < 0 ? RotateRowLeft(m_nSelectedRow) : RotateRowRight(m_nSelectedRow);
            m_nSelectedCol = -1;
        }
    }
    for (const int32_t b : {Button_Up, Button_Down}) {
        if (!clicked(b, lx, ly)) continue;
        const bool up = b == Button_Up;
        if (vertical) {
            if (SwapVertically(up ? -1 : 1)) m_nSelectedCol = -1;
        } else if (m_nSelectedCol >= 0) {
            // Rotates only the selected column, then gives just that column its glide offset.
            up ? RotateColumnUp(m_nSelectedCol) : RotateColumnDown(m_nSelectedCol);
            SetRotationOffsets(up ? 0.5f : -0.5f, m_nSelectedCol);
            m_nSelectedRow = -1;
        }
    }
    return true;
}

// ---- Drawing and resources ----

bool CGGameTwistrixLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const float alpha = GetAlpha();
    // Arrows and rotate buttons are drawn only while the object is enabled and unsolved.
    const bool active = (m_nFlags & EGLevObjFlags_Enable) && !m_blSolved;
    if (active) {
        // Drawn before the position matrix is pushed, so these two buttons are placed in screen
        // coordinates.
        for (const int32_t b : {Button_RotateCW, Button_RotateCCW})
            if (m_pButtons[b]) m_pButtons[b]->Render(renderer, alpha);
    }
    PushPositionMatrix(renderer);
    renderer->ApplyFixedFunctionTransforms();
    // Edit mode draws a flat rectangle per cell instead of balls, decorations and arrows. An empty
    // value gets a fixed colour; any other value gets the colour of the palette entry whose m_nID
    // matches, or white when none does.
    if (m_blEditMode) {
        for (int32_t r = 0; r < m_nRows; ++r) {
            for (int32_t c = 0; c < m_nCols; ++c) {
                const SCell* cell = CellAt(r, c);
                if (!cell) continue;
                uint32_t colour = 0x55333333u;
                if (cell->nInitial != 0) {
                    colour = 0xFFFFFFFFu;
                    for (int32_t k = 0; k < GetBallTypeCount(); ++k) {
                        if (PeekBallType(k)->m_nID == cell->nInitial) {
                            colour = Color4fToARGB(PeekBallType(k)->m_nEditColor);
                            break;
                        }
                    }
                }
                const CGVec3 at = RestPoint(r, c);
                CGRect rect;
                rect.SetFromCenter(CGVec2{at.x, at.y}, 0.9f * m_vTileSize.x, 0.9f * m_vTileSize.y, 0.0f);
                renderer->DrawTexturedRect(nullptr, rect, colour, 0.0f, 0.0f, 0.0f, 0.0f);
            }
        }
        // The edit branch returns here, so this pop must balance PushPositionMatrix.
        renderer->PopWorldMatrix();
        return true;
    }
    for (int32_t i = 0; i < GetCellCount() && m_nCols > 0; ++i) {
        const SCell& cell = m_arrCells[static_cast<size_t>(i)];
        const int32_t r = i / m_nCols, c = i % m_nCols;
        // Each ball is drawn at its animated vDrawn rather than its rest point, with the look
        // chosen by its mark.
        const CGBallType* type = cell.nCurrent != 0 ? TypeOf(cell.nCurrent) : nullptr;
        CGExpSimpleGeometryR* look =
            type && r < m_nRows && IsVisible(r, c) ? type->Look(cell.nMark) : nullptr;
        if (!look) continue;
        CGMatrix at;
        at.SetTranslationVec(cell.vDrawn);
        renderer->PushWorldMatrix();
        renderer->MultiplyWorldMatrix(at);
        look->Render(renderer);
        renderer->PopWorldMatrix();
    }
    renderer->PushWorldMatrix();
    // The decorations are drawn under an identity world matrix, not at the game position. The
    // centre piece is drawn last.
    renderer->SetWorldMatrix(kIdentityMatrix);
    for (CGExpSimpleGeometryR* g : {m_pGeomSide1, m_pGeomSide2, m_pGeomCenter})
        if (g) g->Render(renderer);
    renderer->PopWorldMatrix();
    if (active) {
        auto draw = [&](int32_t b) {
            if (m_pButtons[b]) m_pButtons[b]->Render(renderer, alpha);
        };
        // The single-ball arrows appear only with a ball selected and not at the grid edge, for
        // example no left arrow in column 0. The line arrows are always drawn.
        if (!m_blVerticalOrientation) {
            if (m_nSelectedRow >= 0) {
                if (m_nSelectedCol > 0) draw(Button_Left);
                if (m_nSelectedCol < m_nCols - 1) draw(Button_Right);
            }
            draw(Button_Up);
            draw(Button_Down);
        } else {
            if (m_nSelectedCol >= 0) {
                if (m_nSelectedRow > 0) draw(Button_Up);
                if (m_nSelectedRow < m_nRows - 1) draw(Button_Down);
            }
            draw(Button_Left);
            draw(Button_Right);
        }
    }
    // Balances the PushPositionMatrix above.
    renderer->PopWorldMatrix();
    return true;
}

// Gathers every palette entry's geometry slots, in palette order.
GameGeometrySlots CGGameTwistrixLevelObject::ExtraGeometrySlots() {
    GameGeometrySlots slots;
    for (int32_t i = 0; i < GetBallTypeCount(); ++i) {
        const GameGeometrySlots own = PeekBallType(i)->Slots();
        slots.insert(slots.end(), own.begin(), own.end());
    }
    return slots;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameTwistrixLevelObject)

void CGGameTwistrixLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The layout is shared by the level record and the state record up to the tile data. A state
    // record then holds the button state and only the palette count; the entries' own state
    // follows from their SaveState. A level record holds the decorations and the full entries, and
    // puts the buttons after the cells.
    w.WriteInt32(1);
    WriteGameNamesHead(w, *this, {&m_strSndMoveFilename});
    w.WriteBool8(m_blVerticalOrientation);
    w.WriteInt32(m_nRows);
    w.WriteInt32(m_nCols);
    w.WriteVec2(m_vTileSize);
    w.WriteFloat(m_fBendValue);
    if (state) {
        WriteButtons(w, true);
        w.WriteInt32(GetBallTypeCount());
    } else {
        WriteGeometrySlots(w, GeometrySlots(), u"decoration");
        w.WriteInt32(GetBallTypeCount());
        for (int32_t i = 0; i < GetBallTypeCount() && w.Ok(); ++i)
            PeekBallType(i)->Write(w);
    }
    // The per-cell fields here must match kCellBytes and the read loop in ReadGame, field for
    // field.
    WriteGridCells(w, m_arrCells, [&](const SCell& cell) {
        w.WriteInt32(cell.nInitial);
        w.WriteInt32(cell.nCurrent);
        w.WriteInt32(cell.nMark);
        w.WriteInt32(cell.nReserved);
        w.WriteFloat(cell.fRotation);
        w.WriteFloat(cell.fShift);
        w.WriteVec3(cell.vDrawn);
    });
    if (!state) WriteButtons(w, false);
}

void CGGameTwistrixLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager*,
                                         bool createResources) {
    // Solve and selection state are reset first, because neither is stored in the record.
    m_blSolved = false;
    m_nSelectedRow = m_nSelectedCol = -1;
    r.ReadInt32(); // any version reads
    ReadGameNamesHead(r, *this, {&m_strSndMoveFilename});
    m_blVerticalOrientation = r.ReadBool8();
    m_nRows = r.ReadInt32();
    m_nCols = r.ReadInt32();
    EmptyOversizedGrid(m_nRows, m_nCols, kMaxCells, u"CGGameTwistrixLevelObject::Load");
    m_vTileSize = r.ReadVec2();
    m_fBendValue = r.ReadFloat();
    m_arrBallType.ReleaseAll();
    if (state) {
        ReadButtons(r, true, renderer, createResources);
        // The entries' own state records follow the streams.
        const int32_t types = r.ReadListCount(kBallTypeStateBytes);
        for (int32_t i = 0; i < types && r.Ok(); ++i)
            if (!AddBallType()) r.Fail(u"palette");
    } else {
        for (TRefPtr<CGExpSimpleGeometryR>* slot : GeometrySlots())
            ReadGameGeometry(r, slot, renderer, createResources, u"decoration");
        const int32_t types = r.ReadListCount(kBallTypeRecordBytes);
        for (int32_t i = 0; i < types && r.Ok(); ++i) {
            CGBallType* type = AddBallType();
            if (!type) {
                r.Fail(u"palette");
                break;
            }
            type->Read(r, renderer, createResources);
        }
    }
    m_arrCells.clear();
    // The stored cell count must equal rows × columns.
    const int32_t cells =
        ReadGridCellCount(r, kCellBytes, m_nRows, m_nCols, u"cell count other than rows x columns");
    if (r.Ok()) m_arrCells.reserve(static_cast<size_t>(cells));
    for (int32_t i = 0; i < cells && r.Ok(); ++i) {
        SCell cell{};
        cell.nInitial = r.ReadInt32();
        cell.nCurrent = r.ReadInt32();
        cell.nMark = r.ReadInt32();
        cell.nReserved = r.ReadInt32();
        cell.fRotation = r.ReadFloat();
        cell.fShift = r.ReadFloat();
        cell.vDrawn = r.ReadVec3();
        m_arrCells.push_back(cell);
    }
    if (!state) ReadButtons(r, false, renderer, createResources);
    // AfterRead runs only after a read that fully succeeded.
    if (r.Ok()) AfterRead();
}

void CGGameTwistrixLevelObject::AfterRead() {
    // A level with no stored cells gets a blank grid of the stored size.
    if (m_arrCells.empty()) ResetCells();
    for (SCell& cell : m_arrCells) {
        cell.nMark = 0;
        cell.fRotation = 0.0f;
        cell.fShift = 0.0f;
    }
    // Any saved glide, shift or mark is dropped, so nothing resumes mid-move. The visible-tile
    // limit is forced to 2, the last of the three curve points, overriding any edited value.
    m_nLastVisibleTile = 2;
    PlaceBallArrows(0, 0);
    PlaceLineArrows(0);
}

bool CGGameTwistrixLevelObject::SaveState(CGFile* main, CGFile* second) {
    // Each entry's state follows the base record in the same streams, in palette order. LoadState
    // reads them back in that order.
    if (!TEditArrayHost::SaveState(main, second)) return false;
    for (int32_t i = 0; i < GetBallTypeCount(); ++i)
        if (!PeekBallType(i)->SaveState(main, second)) return false;
    return true;
}

bool CGGameTwistrixLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                          CGSndManager* sound, int32_t flag) {
    // The base read creates the empty palette entries that the loop below fills.
    if (!TEditArrayHost::LoadState(main, second, renderer, sound, flag)) return false;
    for (int32_t i = 0; i < GetBallTypeCount(); ++i) {
        if (!PeekBallType(i)->LoadState(main, second, renderer, sound, flag)) {
            WriteLog(u"CGGameTwistrixLevelObject::LoadState: palette entry %d did not read", i);
            return false;
        }
    }
    return true;
}

// ---- Properties and the palette ----

SEditArray CGGameTwistrixLevelObject::FindEditArray(const char16_t* name) {
    // Only the palette is exposed as an editable array; any other name gives an empty result.
    return edit_arrays::SameName(name, u"m_arrBallType") ? edit_arrays::Objects(m_arrBallType) : SEditArray{};
}

int32_t CGGameTwistrixLevelObject::AddArrayElement(const char16_t* name) {
    const SEditArray a = FindEditArray(name);
    // Palette additions go through the array's own add function with the entry kind. Other names
    // go to the base class.
    return a.pList ? a.pfnAdd(a.pList, CGBallType::kKindID) : TEditArrayHost::AddArrayElement(name);
}

bool CGGameTwistrixLevelObject::InsertArrayElement(const char16_t* name, int32_t index) {
    // Names other than the palette fall back to the base class.
    if (!FindEditArray(name).pList) return TEditArrayHost::InsertArrayElement(name, index);
    return InsertNewElement(m_arrBallType, index);
}

namespace {

using CGTwistrix = CGGameTwistrixLevelObject;

// The move-sound name: answered by name, not listed among the rows.
constexpr CGParamRow kMoveSoundRow =
    MiniGameSoundRow<&CGTwistrix::m_strSndMoveFilename>(u"m_strSndMoveFilename", u"Snd Filename");

// Puts the arrows on the first ball and first line, as Init and AfterRead do.
void PlaceArrowsAtStart(CGTwistrix* g) {
    g->PlaceBallArrows(0, 0);
    g->PlaceLineArrows(0);
}

// The arrows are placed again because RestPoint depends on m_nLastVisibleTile.
bool SetLastVisibleTile(CEditParams* self, const void* value) {
    auto* g = static_cast<CGTwistrix*>(self);
    g->m_nLastVisibleTile = *static_cast<const int32_t*>(value);
    PlaceArrowsAtStart(g);
    return true;
}

} // namespace

bool CGGameTwistrixLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    // The sound row is taken only for a file-name value. Any other type for that name falls
    // through to the base class.
    if (ParamNamesEqual(name, kMoveSoundRow.szName) && value.m_nType == EPT_FILE_NAME)
        return WriteParamRow(this, kMoveSoundRow, value);
    return TEditArrayHost::SetParam(name, value);
}

bool CGGameTwistrixLevelObject::GetParam(const char16_t* name, CEditParamValue& value) {
    // Answered before the base class, since the sound row is not in s_paramRows.
    if (ParamNamesEqual(name, kMoveSoundRow.szName)) return ReadParamRow(this, kMoveSoundRow, value);
    return TEditArrayHost::GetParam(name, value);
}

const char16_t* CGGameTwistrixLevelObject::GetParamCaption(const char16_t* name) {
    // Same lookup as GetParam, so the sound row also gets its caption.
    if (ParamNamesEqual(name, kMoveSoundRow.szName)) return kMoveSoundRow.szCaption;
    return TEditArrayHost::GetParamCaption(name);
}

// The two grid-side rows reset the cells through ResetCells with kMaxCells as the size limit.
constinit const CGParamRow CGGameTwistrixLevelObject::s_paramRows[] = {
    ParamSection(u"Game Twistrix"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGTwistrix::m_vPos>(),
    GameGeometryRow<&CGTwistrix::m_pGeomSide1>(u"m_pGeomSide1", u"Side 1 env."),
    GameGeometryRow<&CGTwistrix::m_pGeomSide2>(u"m_pGeomSide2", u"Side 2 env."),
    GameGeometryRow<&CGTwistrix::m_pGeomCenter>(u"m_pGeomCenter", u"Center env."),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"Edit mode").Member<&CGTwistrix::m_blEditMode>(),
    ParamRow(u"m_nEditElementIndex", EPT_INT, u"Edit element").Member<&CGTwistrix::m_nEditElementIndex>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGTwistrix::m_rcGame>(),
    ParamRow(u"m_blVerticalOrientation", EPT_BOOL, u"Vertical orientation")
        .Member<&CGTwistrix::m_blVerticalOrientation>(),
    ParamRow(u"m_fBendValue", EPT_FLOAT, u"Bend value").Member<&CGTwistrix::m_fBendValue>(),
    MiniGameGridSideRow<&CGTwistrix::m_nRows, &CGTwistrix::m_nCols, &CGTwistrix::ResetCells, kMaxCells>(
        u"m_nRows", u"Rows amount"),
    MiniGameGridSideRow<&CGTwistrix::m_nCols, &CGTwistrix::m_nRows, &CGTwistrix::ResetCells, kMaxCells>(
        u"m_nCols", u"Cols amount"),
    ParamRow(u"m_nLastVisibleTile", EPT_INT, u"Last visible tile")
        .Member<&CGTwistrix::m_nLastVisibleTile>()
        .Set(&SetLastVisibleTile),
    ParamRow(u"m_vTileSize", EPT_VEC2, u"Tile size").Member<&CGTwistrix::m_vTileSize>(),
    GameButtonRow<CGTwistrix::Button_Left>(u"m_pBtnLeft", u"Button Left"),
    GameButtonRow<CGTwistrix::Button_Right>(u"m_pBtnRight", u"Button Right"),
    GameButtonRow<CGTwistrix::Button_Up>(u"m_pBtnUp", u"Button Up"),
    GameButtonRow<CGTwistrix::Button_Down>(u"m_pBtnDown", u"Button Down"),
    GameButtonRow<CGTwistrix::Button_RotateCW>(u"m_pBtnRotateCW", u"Button Rotate CW"),
    GameButtonRow<CGTwistrix::Button_RotateCCW>(u"m_pBtnRotateCCW", u"Button Rotate CCW"),
    ParamRow(u"m_arrBallType", EPT_ARRAY, u"Palette"),
    MiniGameCommandRow<&CGTwistrix::Init>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&CGTwistrix::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__Game Twistrix"),
};
// Chains to the level-object table, so the base object's rows follow these.
constinit const CGParamTable CGGameTwistrixLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

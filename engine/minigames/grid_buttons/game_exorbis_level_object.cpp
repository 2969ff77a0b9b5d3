// The sliding-bar puzzle.
#include "engine/minigames/grid_buttons/game_exorbis_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/engine_log.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/exact_skip_words.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_grid.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace DI20 {

namespace {

// A control's level record without geometries: version, direction byte, column, row, count, two
// plane offsets and ten presence words; its state part stops before the presence words.
constexpr uint32_t kControlRecordBytes = 4 + 1 + 12 + 16 + 40;
// Byte floor for one control in a state record, where geometries are left out: WriteMain writes
// one int32 version, a bool byte, three int32 (column, row, count) and two vec2 of floats, 4 + 1 +
// 12 + 16 = 33 bytes. ReadGame passes it or kControlRecordBytes to ReadListCount so the control
// count is bounded by the bytes left.
constexpr uint32_t kControlStateBytes = 4 + 1 + 12 + 16;

} // namespace

// ---- CGControl ----

CGGameExorbisLevelObject::CGControl::~CGControl() = default;

// An unknown name returns false so the caller can look elsewhere; a known name with a value of
// another type returns true but writes nothing.
bool CGGameExorbisLevelObject::CGControl::SetParam(const char16_t* name, const CEditParamValue& value) {
    const CGParamRow* row = FindParamRow(&s_paramTable, name);
    if (!row) return false;
    if (value.m_nType != row->nType) return true;
    return WriteParamRow(this, *row, value);
}

// The order of these ten slots fixes the record layout: WriteGeometries, ReadGeometries and the
// game's ExtraGeometrySlots all walk it. Reordering it breaks every saved record, and it is not
// the order of the param rows.
GameGeometrySlots CGGameExorbisLevelObject::CGControl::Slots() {
    return {&m_pGeomNorm_1,  &m_pGeomPress_1, &m_pGeomOver_1,    &m_pGeomDisable_1, &m_pGeomNorm_2,
            &m_pGeomPress_2, &m_pGeomOver_2,  &m_pGeomDisable_2, &m_pGeomPlane_1,   &m_pGeomPlane_2};
}

// Picks an end's look by priority: disabled, then pressed, then over, then normal. A state whose
// geometry is null falls through to the next one, so a pressed end with no press geometry but an
// over geometry shows the over one while hovered.
CGExpSimpleGeometryR* CGGameExorbisLevelObject::CGControl::EndGeometry(int32_t end) const {
    const bool first = end == End_First;
    CGExpSimpleGeometryR* disable = first ? m_pGeomDisable_1 : m_pGeomDisable_2;
    CGExpSimpleGeometryR* press = first ? m_pGeomPress_1 : m_pGeomPress_2;
    CGExpSimpleGeometryR* over = first ? m_pGeomOver_1 : m_pGeomOver_2;
    // Any end other than End_First is treated as the last end and uses index 1 of the state
    // arrays.
    const int32_t e = first ? 0 : 1;
    if (m_blDisabled[e] && disable) return disable;
    if (m_blPressed[e] && press) return press;
    if (m_blOver[e] && over) return over;
    return first ? m_pGeomNorm_1 : m_pGeomNorm_2;
}

// Keeps the initial position in step with the current one, so both the record read and the editor
// rows define where the control starts.
void CGGameExorbisLevelObject::CGControl::Place(int32_t row, int32_t column) {
    m_nRow = m_nInitialRow = row;
    m_nCol = m_nInitialCol = column;
}

// Layout read back by ReadMain: version 1, direction, column before row, count, then the two plane
// offsets.
void CGGameExorbisLevelObject::CGControl::WriteMain(CGRecordWriter& w) {
    w.WriteInt32(1);
    w.WriteBool8(m_blLocation);
    w.WriteInt32(m_nCol);
    w.WriteInt32(m_nRow);
    w.WriteInt32(m_nCount);
    w.WriteVec2(m_vPosGeomPlane_1);
    w.WriteVec2(m_vPosGeomPlane_2);
}

void CGGameExorbisLevelObject::CGControl::ReadMain(CGRecordReader& r) {
    r.ReadInt32(); // any version reads
    m_blLocation = r.ReadBool8();
    const int32_t column = r.ReadInt32();
    const int32_t row = r.ReadInt32();
    // Place takes the row first, while the record holds the column first.
    Place(row, column);
    m_nCount = r.ReadInt32();
    m_vPosGeomPlane_1 = r.ReadVec2();
    m_vPosGeomPlane_2 = r.ReadVec2();
}

void CGGameExorbisLevelObject::CGControl::WriteGeometries(CGRecordWriter& w) {
    WriteGeometrySlots(w, Slots(), u"control geometry");
}

// Reads each slot in Slots order; build is passed through to decide whether resources are created.
void CGGameExorbisLevelObject::CGControl::ReadGeometries(CGRecordReader& r, CGERenderer* renderer,
                                                         bool build) {
    for (TRefPtr<CGExpSimpleGeometryR>* slot : Slots())
        ReadGameGeometry(r, slot, renderer, build, u"control geometry");
}

namespace {

using CGControl = CGGameExorbisLevelObject::CGControl;

// The column and row rows set the initial position with the current one.
template <bool column>
bool SetControlPlace(CEditParams* self, const void* value) {
    // The template flag picks which coordinate the edited value replaces; the other one is kept as
    // it is.
    auto* c = static_cast<CGControl*>(self);
    const int32_t v = *static_cast<const int32_t*>(value);
    if (column)
        c->Place(c->m_nRow, v);
    else
        c->Place(v, c->m_nCol);
    // The write is always accepted, whatever the value.
    return true;
}

} // namespace

// The column and row rows route their writes through SetControlPlace, so editing them also moves
// the initial position. The other rows write their members directly.
constinit const CGParamRow CGGameExorbisLevelObject::CGControl::s_paramRows[] = {
    ParamRow(u"m_blLocation", EPT_BOOL, u"Location (false - vert, true - hor)")
        .Member<&CGControl::m_blLocation>(),
    ParamRow(u"m_nCol", EPT_INT, u"Col").Member<&CGControl::m_nCol>().Set(&SetControlPlace<true>),
    ParamRow(u"m_nRow", EPT_INT, u"Row").Member<&CGControl::m_nRow>().Set(&SetControlPlace<false>),
    ParamRow(u"m_nCount", EPT_INT, u"Count Matrix Elements").Member<&CGControl::m_nCount>(),
    GameGeometryRow<&CGControl::m_pGeomNorm_1>(u"m_pGeomNorm_1", u"Geometry Norm 1"),
    GameGeometryRow<&CGControl::m_pGeomOver_1>(u"m_pGeomOver_1", u"Geometry Over 1"),
    GameGeometryRow<&CGControl::m_pGeomPress_1>(u"m_pGeomPress_1", u"Geometry Press 1"),
    GameGeometryRow<&CGControl::m_pGeomDisable_1>(u"m_pGeomDisable_1", u"Geometry Disable 1"),
    GameGeometryRow<&CGControl::m_pGeomNorm_2>(u"m_pGeomNorm_2", u"Geometry Norm 2"),
    GameGeometryRow<&CGControl::m_pGeomOver_2>(u"m_pGeomOver_2", u"Geometry Over 2"),
    GameGeometryRow<&CGControl::m_pGeomPress_2>(u"m_pGeomPress_2", u"Geometry Press 2"),
    GameGeometryRow<&CGControl::m_pGeomDisable_2>(u"m_pGeomDisable_2", u"Geometry Disable 2"),
    ParamRow(u"m_vPosGeomPlane_1", EPT_VEC2, u"Pos Geometry Plane 1").Member<&CGControl::m_vPosGeomPlane_1>(),
    GameGeometryRow<&CGControl::m_pGeomPlane_1>(u"m_pGeomPlane_1", u"Geometry Plane 1"),
    ParamRow(u"m_vPosGeomPlane_2", EPT_VEC2, u"Pos Geometry Plane 2").Member<&CGControl::m_vPosGeomPlane_2>(),
    GameGeometryRow<&CGControl::m_pGeomPlane_2>(u"m_pGeomPlane_2", u"Geometry Plane 2"),
};
// No parent table: a control's names are looked up in these rows alone.
constinit const CGParamTable CGGameExorbisLevelObject::CGControl::s_paramTable =
    ParamTable(s_paramRows, nullptr);

// ---- The puzzle ----

CGGameExorbisLevelObject::CGGameExorbisLevelObject() : TExtraGeometrySlots(u"exorbis_") {
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
    // A 256 by 256 game area centred on the origin; only its width and height are used for cell
    // sizes.
    m_rcGame = CGRect{-128.0f, -128.0f, 128.0f, 128.0f, 0.0f};
}

CGGameExorbisLevelObject::~CGGameExorbisLevelObject() {
    // The qualified call runs this class's CleanUp, not an override, since the object is being
    // destroyed.
    CGGameExorbisLevelObject::CleanUp();
}

// Drops the solved flag, the move sound and the references to the ball and target geometries.
// Controls and matrices are kept.
void CGGameExorbisLevelObject::CleanUp() {
    m_blSolved = false;
    ReleaseGameSound(m_pMoveSound);
    m_pSndManager = nullptr;
    m_pGeomBall = nullptr;
    m_pGeomTarget = nullptr;
}

bool CGGameExorbisLevelObject::LoadMoveSound() {
    return LoadGameSound(m_pMoveSound, m_strMoveSndFilename);
}

CGGameExorbisLevelObject::CGControl* CGGameExorbisLevelObject::AddControl() {
    // Returns the new control, or null when no element could be appended; ReadGame fails the read
    // on null.
    return PeekControl(AppendNewElement(m_arrControls));
}

// ---- The matrix ----

void CGGameExorbisLevelObject::ResizeMatrix() {
    // Cleared first, so a refused size leaves an empty matrix rather than the old cells. The
    // product is taken in 64 bits so it cannot overflow before the check.
    m_arrCells.clear();
    const int64_t cells = static_cast<int64_t>(m_nRows) * m_nCols;
    if (m_nRows < 0 || m_nCols < 0 || cells > kMaxCells) {
        WriteLog(u"CGGameExorbisLevelObject::ResizeMatrix: matrix of %d x %d cells refused", m_nRows,
                 m_nCols);
        return;
    }
    // Every cell starts with no ball, no target and no moving mark; for 3 rows and 4 columns that
    // is 12 cells. The begin matrix is not touched.
    m_arrCells.assign(static_cast<size_t>(cells), SCell{0, 0, 0});
}

void CGGameExorbisLevelObject::SaveBeginMatrix() {
    m_arrBeginCells = m_arrCells;
}

// Gives a cell's centre relative to the centre of the game area. For a width of 256 and 4 columns,
// cw is 64: column 0 gives 0 - 128 + 32 = -96 and column 3 gives 192 - 128 + 32 = 96.
CGVec2 CGGameExorbisLevelObject::CellCentre(int64_t row, int64_t column) const {
    const float w = m_rcGame.right - m_rcGame.left, h = m_rcGame.bottom - m_rcGame.top;
    const float cw = w / static_cast<float>(m_nCols), ch = h / static_cast<float>(m_nRows);
    return CGVec2{cw * static_cast<float>(column) - w / 2.0f + cw / 2.0f,
                  ch * static_cast<float>(row) - h / 2.0f + ch / 2.0f};
}

// The inverse of CellCentre, but taken against m_vPos. With m_vPos.x at 0, width 256 and 4
// columns, x = -100 gives (-100 + 128) / 64 = 0.4375, which truncates to column 0.
void CGGameExorbisLevelObject::PointToCell(float x, float y, int64_t& row, int64_t& column) const {
    const float w = m_rcGame.right - m_rcGame.left, h = m_rcGame.bottom - m_rcGame.top;
    const float cw = w / static_cast<float>(m_nCols), ch = h / static_cast<float>(m_nRows);
    column = TruncToInt32((x - m_vPos.x + w / 2.0f) / cw);
    row = TruncToInt32((y - m_vPos.y + h / 2.0f) / ch);
}

// Cells are stored row by row, so the index is column + row * columns. Null is returned for a
// position outside the matrix, and also when the stored array is shorter than rows times columns.
CGGameExorbisLevelObject::SCell* CGGameExorbisLevelObject::CellAt(int64_t row, int64_t column) {
    if (row < 0 || column < 0 || row >= m_nRows || column >= m_nCols) return nullptr;
    const int64_t index = column + row * m_nCols;
    return index < static_cast<int64_t>(m_arrCells.size()) ? &m_arrCells[static_cast<size_t>(index)]
                                                           : nullptr;
}

// A horizontal control (m_blLocation true) steps along columns, a vertical one along rows. Step 0
// is the first end and step m_nCount - 1 is the last end; steps outside the matrix give null.
CGGameExorbisLevelObject::SCell* CGGameExorbisLevelObject::AlongControl(const CGControl& c, int64_t k) {
    return c.m_blLocation ? CellAt(c.m_nRow, static_cast<int64_t>(c.m_nCol) + k)
                          : CellAt(static_cast<int64_t>(c.m_nRow) + k, c.m_nCol);
}

// Counts steps outward from an end. For a count of 4 and one step, End_First gives step -1 and
// End_Last gives step 4 - 1 + 1 = 4.
CGGameExorbisLevelObject::SCell* CGGameExorbisLevelObject::Beyond(const CGControl& c, int32_t end,
                                                                  int32_t steps) {
    return AlongControl(c, end == End_First ? -static_cast<int64_t>(steps)
                                            : static_cast<int64_t>(c.m_nCount) - 1 + steps);
}

// Gives the range of inner steps (1 to count - 2) clipped to cells that exist. For example, a
// horizontal bar at column 2 with count 5 in a 4-column matrix gives first = 1 and last = min(3, 4
// - 1 - 2) = 1.
void CGGameExorbisLevelObject::InnerSteps(const CGControl& c, int64_t& first, int64_t& last) const {
    // Inner cells outside the matrix, or past the stored cells, hold nothing: the walk keeps to the
    // stored ones of the control's line.
    const int64_t base = c.m_blLocation ? c.m_nCol : c.m_nRow;
    const int64_t line = c.m_blLocation ? c.m_nRow : c.m_nCol;
    const int64_t stored = static_cast<int64_t>(m_arrCells.size());
    int64_t cells = 0;
    if (m_nRows > 0 && m_nCols > 0) {
        if (c.m_blLocation && line >= 0 && line < m_nRows)
            cells = std::clamp<int64_t>(stored - line * m_nCols, 0, m_nCols);
        else if (!c.m_blLocation && line >= 0 && line < m_nCols && stored > line)
            cells = std::min<int64_t>(m_nRows, (stored - line + m_nCols - 1) / m_nCols);
    }
    // The range starts at step 1 at the earliest, and never before the matrix edge: base + first
    // must be at least 0.
    first = std::max<int64_t>(1, -base);
    // The range stops at count - 2 so neither end is included, and never past the last stored cell
    // of the line.
    last = std::min<int64_t>(static_cast<int64_t>(c.m_nCount) - 2, cells - 1 - base);
}

// Every control's two ends as another control's carried balls meet them: seen along a horizontal
// control, a control's column with its row and with its row plus its count less one (whatever its
// own direction); along a vertical one the same with rows and columns exchanged. For each way a
// bar moves, only the end cells a ball would land on are kept (those with a ball one step before
// them): a bar is blocked when one of them lies on its inner cells moved one step, so a check looks
// a range up instead of walking the bar's cells, and building the index costs the ends alone.
class CGGameExorbisLevelObject::CEndIndex {
public:
    // Each control gives two keys per view. In either view the second key adds count - 1 across,
    // not along, whatever the control's own direction. One key is pushed per control, view and
    // end, which is why four are reserved per control.
    explicit CEndIndex(CGGameExorbisLevelObject& game) : m_game(game) {
        std::vector<SKey> keys;
        keys.reserve(static_cast<size_t>(game.GetControlCount()) * 4);
        for (int32_t i = 0; i < game.GetControlCount(); ++i) {
            const CGControl* o = game.PeekControl(i);
            for (const bool horizontal : {false, true}) {
                const int64_t along = horizontal ? o->m_nCol : o->m_nRow;
                const int64_t across = horizontal ? o->m_nRow : o->m_nCol;
                keys.push_back(SKey{horizontal, across, along});
                keys.push_back(SKey{horizontal, across + o->m_nCount - 1, along});
            }
            // Counts one unit of work per control indexed.
            ++game.m_nWalkSteps;
        }
        // SKey's defaulted comparison orders by direction, then across, then along. The landings
        // of one line are therefore contiguous and sorted along it, which CarriedBallBlocked
        // relies on.
        std::sort(keys.begin(), keys.end());
        // Sorted keys give sorted landings, one per end cell with the number of ends there.
        for (size_t i = 0; i < keys.size();) {
            size_t next = i + 1;
            while (next < keys.size() && keys[next] == keys[i])
                ++next;
            const SKey& at = keys[i];
            // For each way a bar moves, the cell one step before the end is checked. Take an end
            // at along 5: for d = +1 the cell at along 4 is checked, and a ball there would move
            // onto the end. The landing goes into m_arrLandings[1] for d > 0, otherwise into [0].
            for (const int64_t d : {-1, 1}) {
                const SCell* from = at.blHorizontal ? game.CellAt(at.nAcross, at.nAlong - d)
                                                    : game.CellAt(at.nAlong - d, at.nAcross);
                if (from && from->nBall)
                    m_arrLandings[d > 0].push_back(SLanding{at, static_cast<int64_t>(next - i)});
            }
            i = next;
        }
    }

    // Whether a ball on an inner cell of c, moved by d, lands on an end of another control.
    bool CarriedBallBlocked(const CGControl& c, int64_t d) const {
        const bool horizontal = c.m_blLocation;
        const int64_t line = horizontal ? c.m_nRow : c.m_nCol;
        const int64_t base = horizontal ? c.m_nCol : c.m_nRow;
        // Inner steps that lie past the stored cells hold no ball, so no landing stands for them.
        const SKey lo{horizontal, line, base + 1 + d};
        const SKey hi{horizontal, line, base + static_cast<int64_t>(c.m_nCount) - 2 + d};
        // The index reflects the balls present when it was built, so it must be rebuilt after any
        // cell changes, as FinishMove does through UpdateDisabledEnds.
        const std::vector<SLanding>& landings = m_arrLandings[d > 0];
        auto it = std::lower_bound(landings.begin(), landings.end(), lo,
                                   [](const SLanding& l, const SKey& k) { return l.key < k; });
        for (; it != landings.end() && it->key <= hi; ++it) {
            ++m_game.m_nWalkSteps;
            // c's own first end is one of the ends at its first cell (its last end is there too only
            // for a control of one cell, which has no inner cells).
            if (it->key.nAlong != base || it->nEnds > 1) return true;
        }
        return false;
    }

private:
    struct SKey {
        bool blHorizontal;
        int64_t nAcross;
        int64_t nAlong;
        // A defaulted <=> also gives a defaulted ==, used for the run grouping and the <= range
        // bound.
        auto operator<=>(const SKey&) const = default;
    };
    struct SLanding {
        SKey key;
        int64_t nEnds;
    };
    // The index only refers to the game, so it must not outlive it.
    CGGameExorbisLevelObject& m_game;
    // By the way a bar moves: towards lower steps, towards higher ones.
    std::vector<SLanding> m_arrLandings[2];
};

// Controls are checked in array order and the first match wins. Within a control the first end is
// tested first, so a one-cell control always reports End_First. When nothing matches, the result
// is -1 with end set to End_First.
int32_t CGGameExorbisLevelObject::FindControlEnd(float x, float y, int32_t& end) const {
    int64_t row = 0, column = 0;
    PointToCell(x, y, row, column);
    for (int32_t i = 0; i < GetControlCount(); ++i) {
        const CGControl* c = PeekControl(i);
        if (row == c->m_nRow && column == c->m_nCol) {
            end = End_First;
            return i;
        }
        const int64_t lastStep = static_cast<int64_t>(c->m_nCount) - 1;
        const bool last = c->m_blLocation ? row == c->m_nRow && column == c->m_nCol + lastStep
                                          : column == c->m_nCol && row == c->m_nRow + lastStep;
        if (last) {
            end = End_Last;
            return i;
        }
    }
    end = End_First;
    return -1;
}

bool CGGameExorbisLevelObject::CanMove(int32_t control, int32_t end) {
    // Builds a fresh end index for this single check; UpdateDisabledEnds shares one index across
    // all checks.
    return CanMoveWith(CEndIndex(*this), control, end);
}

// An end can move only when the cell beyond it lies inside the matrix. If that cell holds a ball,
// the cell two steps beyond must exist and be free so the ball can be pushed into it. Finally no
// inner ball may be carried onto another control's end.
bool CGGameExorbisLevelObject::CanMoveWith(const CEndIndex& ends, int32_t control, int32_t end) {
    const CGControl* c = PeekControl(control);
    if (!c) return false;
    // A stored position at the end of the int range cannot take a step further.
    const int64_t next =
        static_cast<int64_t>(c->m_blLocation ? c->m_nCol : c->m_nRow) + (end == End_First ? -1 : 1);
    // A step beyond the int32 range is refused before any cell lookup.
    if (next < INT32_MIN || next > INT32_MAX) return false;
    const SCell* beyond = Beyond(*c, end, 1);
    if (!beyond) return false;
    if (beyond->nBall) {
        const SCell* second = Beyond(*c, end, 2);
        if (!second || second->nBall) return false;
    }
    // No carried ball may land on an end of another control.
    ++m_nWalkSteps;
    return !ends.CarriedBallBlocked(*c, end == End_First ? -1 : 1);
}

// One index serves every control here, because no cell changes while the loop runs. Both flags are
// recomputed on every call.
void CGGameExorbisLevelObject::UpdateDisabledEnds() {
    const CEndIndex ends(*this);
    for (int32_t i = 0; i < GetControlCount(); ++i) {
        CGControl* c = PeekControl(i);
        c->m_blDisabled[0] = !CanMoveWith(ends, i, End_First);
        c->m_blDisabled[1] = !CanMoveWith(ends, i, End_Last);
    }
}

// The steps go in a fixed order: push the ball beyond the moving end, shift the inner balls, then
// move the bar one cell. Every moved ball gets nMoving set, so Render slides it with the bar until
// FinishMove clears the marks.
void CGGameExorbisLevelObject::MoveControl(int32_t control, int32_t end) {
    if (!CanMove(control, end)) return;
    CGControl* c = PeekControl(control);
    const int64_t d = end == End_First ? -1 : 1;
    // The ball just beyond the moving end is pushed on when there is room.
    SCell* beyond = Beyond(*c, end, 1);
    SCell* second = Beyond(*c, end, 2);
    // Repeats the push condition CanMove checked, so the push happens only when the second cell is
    // free.
    if (beyond && beyond->nBall && second && !second->nBall) {
        beyond->nBall = 0;
        second->nBall = 1;
        second->nMoving = 1;
    }
    // The inner balls move into free cells, always walked upwards; a ball that moved makes the
    // walk skip the cell after it.
    int64_t first = 0, last = 0;
    InnerSteps(*c, first, last);
    // The walk skips k + 1 after a move so that, when d is +1, a ball just placed there is not
    // moved again. Trace with inner steps 1 to 3, balls at 1 and 2 and d = +1: at k = 1, step 2 is
    // taken, so nothing moves. At k = 2 the ball moves to 3 and the walk ends, leaving balls at 1
    // and 3. End cells are never walked.
    for (int64_t k = first; k <= last;) {
        ++m_nWalkSteps;
        SCell* cell = AlongControl(*c, k);
        SCell* dest = AlongControl(*c, k + d);
        if (cell && cell->nBall && dest && !dest->nBall) {
            cell->nBall = 0;
            dest->nBall = 1;
            dest->nMoving = 1;
            k += 2;
        } else {
            k += 1;
        }
    }
    const int64_t base = c->m_blLocation ? c->m_nCol : c->m_nRow;
    const int64_t size = c->m_blLocation ? m_nCols : m_nRows;
    // The bar shifts only when its moving end is not yet at the matrix edge on that side.
    const bool inside = end == End_First ? base > 0 : base + c->m_nCount - 1 < size - 1;
    if (!inside) return;
    // Both centres are taken before the position changes: from is the old first end, to is the new
    // one.
    const CGVec2 from = CellCentre(c->m_nRow, c->m_nCol);
    const CGVec2 to =
        c->m_blLocation ? CellCentre(c->m_nRow, c->m_nCol + d) : CellCentre(c->m_nRow + d, c->m_nCol);
    PlayGameSound(m_pMoveSound);
    m_blMoving = true;
    m_fProgress = 1.0f;
    // The offset points from the new centre back to the old one. With progress 1, OnTimeUpdate's
    // new centre plus progress times offset equals the old centre, and the bar slides home as
    // progress falls to 0.
    m_vStartOffset = CGVec3{from.x - to.x, from.y - to.y, 0.0f};
    m_vAnimPos = from;
    if (c->m_blLocation)
        c->m_nCol += static_cast<int32_t>(d);
    else
        c->m_nRow += static_cast<int32_t>(d);
}

// Ends a move: clears every moving mark, tests for a solve on the settled cells, then recomputes
// the disabled ends against them.
void CGGameExorbisLevelObject::FinishMove() {
    m_blMoving = false;
    for (SCell& cell : m_arrCells)
        cell.nMoving = 0;
    CheckSolved();
    UpdateDisabledEnds();
    m_nMovingControl = -1;
    m_vAnimPos = CGVec2{};
    m_vStartOffset = CGVec3{};
    m_fProgress = 0.0f;
}

// Solved when every target cell holds a ball; balls away from targets do not matter. A matrix with
// no targets, or an empty one, counts as solved at once.
void CGGameExorbisLevelObject::CheckSolved() {
    for (const SCell& cell : m_arrCells)
        if (cell.nTarget && !cell.nBall) return;
    CompleteGame();
    m_blSolved = true;
}

// ---- Play ----

void CGGameExorbisLevelObject::Init() {
    // Restores the begin matrix, which may differ in size from rows times columns, sends every
    // control home and recomputes the disabled ends.
    m_nFlags = kMiniGameTickedFlags;
    m_blSolved = false;
    m_blEditMode = false;
    m_arrCells = m_arrBeginCells;
    for (int32_t i = 0; i < GetControlCount(); ++i)
        PeekControl(i)->GoHome();
    UpdateDisabledEnds();
}

// Puts a ball on exactly the target cells and clears every other ball, so the CheckSolved that
// follows finds every target filled.
void CGGameExorbisLevelObject::Skip() {
    for (int32_t i = 0; i < GetControlCount(); ++i)
        PeekControl(i)->GoHome();
    for (SCell& cell : m_arrCells)
        cell.nBall = cell.nTarget != 0 ? 1 : 0;
    UpdateDisabledEnds();
    CheckSolved();
}

// Returns true when the command was either word; Reset runs Start rather than Init.
bool CGGameExorbisLevelObject::OnCommandString(const CGString& command) {
    const EGameCommandWord word = MatchExactSkipOrReset(command);
    if (word == EGameCommandWord::Skip) Skip();
    if (word == EGameCommandWord::Reset) Start();
    return word != EGameCommandWord::None;
}

// A nonzero result from the base class is passed on before any animation work. Only a running move
// is advanced.
int32_t CGGameExorbisLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    if (const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt)) return done;
    if (!m_blMoving) return 0;
    const CGControl* c = PeekControl(m_nMovingControl);
    if (!c) {
        // The control went away (the editor's array operations): nothing is left to animate.
        FinishMove();
        return 0;
    }
    // Progress falls from 1 by dt times speed: with a speed of 4 and dt of 0.05 it loses 0.2 per
    // tick and ends after 5 ticks.
    m_fProgress -= dt * m_fSpeedMove;
    // The control already holds its new cell, so the drawn position is that cell's centre plus the
    // remaining share of the start offset.
    const CGVec2 at = CellCentre(c->m_nRow, c->m_nCol);
    m_vAnimPos = CGVec2{at.x + m_fProgress * m_vStartOffset.x, at.y + m_fProgress * m_vStartOffset.y};
    // A progress that cannot advance (a NaN speed) ends the move rather than holding the input.
    if (m_fProgress <= 0.0f || std::isnan(m_fProgress)) FinishMove();
    return 0;
}

// ---- Input ----

bool CGGameExorbisLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // Hover is ignored once solved or while a move runs, but the event is still reported as
    // handled.
    if (m_blSolved || m_blMoving) return true;
    int32_t end = End_First;
    const int32_t found = FindControlEnd(x, y, end);
    // The found end's over flag is set directly by end. The previous control's flags are cleared
    // only when the pointer is now on a different control or on none.
    if (CGControl* c = PeekControl(found)) c->m_blOver[end] = true;
    if (found != m_nOverControl) {
        if (CGControl* before = PeekControl(m_nOverControl))
            before->m_blOver[0] = before->m_blOver[1] = false;
    }
    m_nOverControl = found;
    return true;
}

// In edit mode a click toggles a cell instead of pressing a control. Ball mode wins when both set
// modes are on; with neither on, the click does nothing.
bool CGGameExorbisLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    if (m_blSolved || m_blMoving) return true;
    if (m_blEditMode) {
        int64_t row = 0, column = 0;
        PointToCell(x, y, row, column);
        if (SCell* cell = CellAt(row, column)) {
            if (m_blSetBallMode)
                cell->nBall = cell->nBall ? 0 : 1;
            else if (m_blSetTargetMode)
                cell->nTarget = cell->nTarget ? 0 : 1;
        }
        return true;
    }
    int32_t end = End_First;
    if (CGControl* c = PeekControl(FindControlEnd(x, y, end))) c->m_blPressed[end] = true;
    return true;
}

bool CGGameExorbisLevelObject::OnMouseLBtnUp(float x, float y, uint32_t) {
    if (m_blSolved || m_blMoving) return true;
    int32_t end = End_First;
    // The control and end are looked up again at the release point. m_nMovingControl keeps that
    // index, or -1, for OnTimeUpdate and the drawing.
    m_nMovingControl = FindControlEnd(x, y, end);
    if (CGControl* c = PeekControl(m_nMovingControl)) {
        c->m_blPressed[end] = false;
        MoveControl(m_nMovingControl, end);
    }
    return true;
}

// ---- Drawing and resources ----

void CGGameExorbisLevelObject::DrawAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, float x, float y,
                                      float alpha) {
    // A null geometry is skipped. Each draw pushes a translation and pops it again, and sets the
    // geometry's alpha before rendering it.
    if (!geometry) return;
    CGMatrix at;
    at.SetTranslation(x, y, 0.0f);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(at);
    geometry->SetAlpha(alpha);
    geometry->Render(renderer);
    renderer->PopWorldMatrix();
}

// Draws only the controls of one direction. The moving bar's first end is drawn at the animated
// position; its last end and both planes get the same shift, placed from the per-control plane
// offsets.
void CGGameExorbisLevelObject::DrawControls(CGERenderer* renderer, bool horizontal, float alpha) {
    for (int32_t i = 0; i < GetControlCount(); ++i) {
        CGControl* c = PeekControl(i);
        if (c->m_blLocation != horizontal) continue;
        const CGVec2 home = CellCentre(c->m_nRow, c->m_nCol);
        const bool moving = m_blMoving && m_nMovingControl == i;
        const CGVec2 first = moving ? m_vAnimPos : home;
        const int64_t lastStep = static_cast<int64_t>(c->m_nCount) - 1;
        CGVec2 last = horizontal ? CellCentre(c->m_nRow, c->m_nCol + lastStep)
                                 : CellCentre(c->m_nRow + lastStep, c->m_nCol);
        last.x += first.x - home.x;
        last.y += first.y - home.y;
        DrawAt(renderer, c->EndGeometry(End_First), first.x, first.y, alpha);
        DrawAt(renderer, c->m_pGeomPlane_1, first.x + c->m_vPosGeomPlane_1.x,
               first.y + c->m_vPosGeomPlane_1.y, alpha);
        DrawAt(renderer, c->EndGeometry(End_Last), last.x, last.y, alpha);
        DrawAt(renderer, c->m_pGeomPlane_2, last.x + c->m_vPosGeomPlane_2.x, last.y + c->m_vPosGeomPlane_2.y,
               alpha);
    }
}

// Drawing order gives the layering: horizontal controls, balls, vertical controls, then targets on
// top. The matrix pushed by PushPositionMatrix is popped at the end.
bool CGGameExorbisLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushPositionMatrix(renderer);
    renderer->ApplyFixedFunctionTransforms();
    const float alpha = GetAlpha();
    DrawControls(renderer, true, alpha);
    // The cells inside the matrix, row by row.
    const int64_t cells = m_nRows > 0 && m_nCols > 0
                              ? std::min<int64_t>(static_cast<int64_t>(m_arrCells.size()),
                                                  static_cast<int64_t>(m_nRows) * m_nCols)
                              : 0;
    CGVec2 shift;
    // Balls marked as moving are drawn with the moving bar's animation shift, so pushed and
    // carried balls slide with it.
    if (const CGControl* c = m_blMoving ? PeekControl(m_nMovingControl) : nullptr) {
        const CGVec2 home = CellCentre(c->m_nRow, c->m_nCol);
        shift = CGVec2{m_vAnimPos.x - home.x, m_vAnimPos.y - home.y};
    }
    for (int64_t i = 0; i < cells; ++i) {
        const SCell& cell = m_arrCells[static_cast<size_t>(i)];
        if (!cell.nBall) continue;
        // Cell i sits at row i / columns and column i % columns, matching CellAt's layout.
        CGVec2 at = CellCentre(i / m_nCols, i % m_nCols);
        if (cell.nMoving) {
            at.x += shift.x;
            at.y += shift.y;
        }
        DrawAt(renderer, m_pGeomBall, at.x, at.y, alpha);
    }
    DrawControls(renderer, false, alpha);
    for (int64_t i = 0; i < cells; ++i) {
        if (!m_arrCells[static_cast<size_t>(i)].nTarget) continue;
        const CGVec2 at = CellCentre(i / m_nCols, i % m_nCols);
        DrawAt(renderer, m_pGeomTarget, at.x, at.y, alpha);
    }
    renderer->PopWorldMatrix();
    return true;
}

// The ball and target slots come first, then each control's ten slots in Slots order.
GameGeometrySlots CGGameExorbisLevelObject::ExtraGeometrySlots() {
    GameGeometrySlots slots{&m_pGeomBall, &m_pGeomTarget};
    for (int32_t i = 0; i < GetControlCount(); ++i) {
        const GameGeometrySlots own = PeekControl(i)->Slots();
        slots.insert(slots.end(), own.begin(), own.end());
    }
    return slots;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameExorbisLevelObject)

namespace {

// Writes the cell count, then two bytes per cell (ball, target); the moving mark is not saved.
// ReadGame reads it with an element size of 2.
void WriteMatrix(CGRecordWriter& w, const std::vector<CGGameExorbisLevelObject::SCell>& cells) {
    w.WriteInt32(static_cast<int32_t>(cells.size()));
    for (const CGGameExorbisLevelObject::SCell& cell : cells) {
        w.WriteByte(cell.nBall);
        w.WriteByte(cell.nTarget);
    }
}

// Reads count cells.
void ReadMatrixCells(CGRecordReader& r, std::vector<CGGameExorbisLevelObject::SCell>& cells, int32_t count) {
    // Stops at the first failed read, so a short record leaves only the cells read so far. Every
    // cell read starts with its moving mark clear.
    cells.clear();
    if (r.Ok()) cells.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const uint8_t ball = r.ReadByte();
        const uint8_t target = r.ReadByte();
        cells.push_back(CGGameExorbisLevelObject::SCell{ball, target, 0});
    }
}

} // namespace

// The field order here must match ReadGame exactly. A state record leaves out every geometry,
// since SaveState writes those to the second stream.
void CGGameExorbisLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteFixedGameHead(w, 1);
    w.WriteInt32(m_nRows);
    w.WriteInt32(m_nCols);
    w.WriteFloat(m_fSpeedMove);
    w.WriteString(m_strMoveSndFilename);
    // The state record keeps the geometries in its second stream.
    if (!state) {
        WriteGameGeometry(w, m_pGeomBall, u"ball geometry");
        WriteGameGeometry(w, m_pGeomTarget, u"target geometry");
    }
    WriteMatrix(w, m_arrCells);
    WriteMatrix(w, m_arrBeginCells);
    w.WriteInt32(GetControlCount());
    // Control writing stops once the writer fails, although the full count has already been
    // written.
    for (int32_t i = 0; i < GetControlCount() && w.Ok(); ++i) {
        CGControl* c = PeekControl(i);
        c->WriteMain(w);
        if (!state) c->WriteGeometries(w);
    }
}

void CGGameExorbisLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                        CGSndManager* sound, bool createResources) {
    // Neither the solved flag nor a running move is kept.
    m_blSolved = false;
    m_blMoving = false;
    m_nMovingControl = m_nOverControl = -1;
    m_fProgress = 0.0f;
    ReadFixedGameHead(r); // any version reads
    m_nRows = r.ReadInt32();
    m_nCols = r.ReadInt32();
    EmptyOversizedGrid(m_nRows, m_nCols, kMaxCells, u"CGGameExorbisLevelObject::Load");
    m_fSpeedMove = r.ReadFloat();
    r.ReadString(m_strMoveSndFilename);
    if (!state) {
        ReadGameGeometry(r, &m_pGeomBall, renderer, createResources, u"ball geometry");
        ReadGameGeometry(r, &m_pGeomTarget, renderer, createResources, u"target geometry");
    }
    // The current matrix is empty or holds rows x columns cells; the begin matrix keeps the size
    // it had when it was saved, whatever the rows and columns became since.
    ReadMatrixCells(r, m_arrCells,
                    ReadGridCellCount(r, 2, m_nRows, m_nCols, u"cell count other than rows x columns"));
    const int32_t begin = r.ReadListCount(2);
    // A begin count above kMaxCells fails the reader, and the begin matrix is then read with no
    // cells.
    if (begin > kMaxCells) r.Fail(u"begin cell count");
    ReadMatrixCells(r, m_arrBeginCells, r.Ok() ? begin : 0);
    // Old controls are released before reading, so a failed read leaves only the controls read so
    // far.
    m_arrControls.ReleaseAll();
    const int32_t count = r.ReadListCount(state ? kControlStateBytes : kControlRecordBytes);
    // The count is bounded by the bytes left; one block for all, not a copy of it every few bars.
    if (count > 0) m_arrControls.Reserve(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        CGControl* c = AddControl();
        if (!c) {
            r.Fail(u"controls");
            return;
        }
        c->ReadMain(r);
        if (!state) c->ReadGeometries(r, renderer, createResources);
    }
    // On a failed read, services, the move sound and the disabled ends are left as they are.
    if (!r.Ok()) return;
    SetServices(renderer, sound);
    // A state load gets its sound in LoadState instead, after the second stream is read.
    if (!state) LoadMoveSound();
    UpdateDisabledEnds();
}

// After the main record, the second stream holds the ball and target geometries, then a word of 1
// and the geometry slots for each control, in the order LoadState reads them.
bool CGGameExorbisLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    return WriteStateStream(second, RecordNames().szSaveState, [&](CGRecordWriter& w) {
        WriteGameGeometry(w, m_pGeomBall, u"ball geometry");
        WriteGameGeometry(w, m_pGeomTarget, u"target geometry");
        for (int32_t i = 0; i < GetControlCount() && w.Ok(); ++i) {
            w.WriteInt32(1);
            PeekControl(i)->WriteGeometries(w);
        }
    });
}

// A nonzero flag asks for resources to be built. The per-control loop relies on the controls
// already read from the main record.
bool CGGameExorbisLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                         CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    return ReadStateStream(second, RecordNames().szLoadState, [&](CGRecordReader& r) {
        ReadGameGeometry(r, &m_pGeomBall, renderer, flag != 0, u"ball geometry");
        ReadGameGeometry(r, &m_pGeomTarget, renderer, flag != 0, u"target geometry");
        LoadMoveSound();
        for (int32_t i = 0; i < GetControlCount() && r.Ok(); ++i) {
            // The per-control word written by SaveState is read and ignored.
            r.ReadInt32();
            PeekControl(i)->ReadGeometries(r, renderer, flag != 0);
        }
    });
}

// ---- The controls array ----

SEditArray CGGameExorbisLevelObject::FindEditArray(const char16_t* name) {
    // Only the name m_arrControls gives the control array; any other name gives an empty
    // SEditArray, which the add and insert methods pass on to the host.
    return edit_arrays::SameName(name, u"m_arrControls") ? edit_arrays::Objects(m_arrControls) : SEditArray{};
}

int32_t CGGameExorbisLevelObject::GetArraySize(const char16_t* name) {
    // A null name gives -1 without asking the host.
    return name ? TEditArrayHost::GetArraySize(name) : -1;
}

int32_t CGGameExorbisLevelObject::AddArrayElement(const char16_t* name) {
    if (!FindEditArray(name).pList) return TEditArrayHost::AddArrayElement(name);
    // Gives 1 when a control was appended, 0 when none was.
    return AddControl() ? 1 : 0;
}

bool CGGameExorbisLevelObject::InsertArrayElement(const char16_t* name, int32_t index) {
    if (!FindEditArray(name).pList) return TEditArrayHost::InsertArrayElement(name, index);
    return InsertNewElement(m_arrControls, index);
}

// ---- Properties ----

namespace {

using CGExorbis = CGGameExorbisLevelObject;

// Turning edit mode off also turns off both set modes, so a click cannot toggle cells in play.
bool SetEditMode(CEditParams* self, const void* value) {
    auto* g = static_cast<CGExorbis*>(self);
    g->m_blEditMode = *static_cast<const bool*>(value);
    if (!g->m_blEditMode) g->m_blSetBallMode = g->m_blSetTargetMode = false;
    return true;
}

// Setting one of the set modes clears the other and turns the edit mode on.
template <bool ball>
bool SetMode(CEditParams* self, const void* value) {
    // Turning a set mode off clears only that mode, and edit mode stays on.
    auto* g = static_cast<CGExorbis*>(self);
    const bool on = *static_cast<const bool*>(value);
    (ball ? g->m_blSetBallMode : g->m_blSetTargetMode) = on;
    if (on) {
        (ball ? g->m_blSetTargetMode : g->m_blSetBallMode) = false;
        g->m_blEditMode = true;
    }
    return true;
}

} // namespace

// The rows and columns rows are given ResizeMatrix and kMaxCells, and ResizeMatrix leaves the
// current matrix empty. The Init, Skip and Save Begin Matrix rows run those methods as editor
// commands.
constinit const CGParamRow CGGameExorbisLevelObject::s_paramRows[] = {
    ParamSection(u"Game Exorbis"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGExorbis::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGExorbis::m_rcGame>(),
    MiniGameGridSideRow<&CGExorbis::m_nRows, &CGExorbis::m_nCols, &CGExorbis::ResizeMatrix,
                        CGExorbis::kMaxCells>(u"m_nRows", u"Rows Count"),
    MiniGameGridSideRow<&CGExorbis::m_nCols, &CGExorbis::m_nRows, &CGExorbis::ResizeMatrix,
                        CGExorbis::kMaxCells>(u"m_nCols", u"Columns Count"),
    MiniGameSoundRow<&CGExorbis::m_strMoveSndFilename>(u"m_strMoveSndFilename", u"Sound Move"),
    ParamRow(u"m_fSpeedMove", EPT_FLOAT, u"Speed Move").Member<&CGExorbis::m_fSpeedMove>(),
    ParamRow(u"m_arrControls", EPT_ARRAY, u"Controls"),
    GameGeometryRow<&CGExorbis::m_pGeomBall>(u"m_pGeomBall", u"Geom Ball"),
    GameGeometryRow<&CGExorbis::m_pGeomTarget>(u"m_pGeomTarget", u"Geom Target"),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"Edit Mode").Member<&CGExorbis::m_blEditMode>().Set(&SetEditMode),
    ParamRow(u"m_blSetBallMode", EPT_BOOL, u"Set Ball Mode")
        .Member<&CGExorbis::m_blSetBallMode>()
        .Set(&SetMode<true>),
    ParamRow(u"m_blSetTargetMode", EPT_BOOL, u"Set Target Mode")
        .Member<&CGExorbis::m_blSetTargetMode>()
        .Set(&SetMode<false>),
    MiniGameCommandRow<&CGExorbis::Init>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&CGExorbis::Skip>(u"m_btnSkip", u"Skip"),
    MiniGameCommandRow<&CGExorbis::SaveBeginMatrix>(u"m_btnSaveBeginMatrix", u"Save Begin Matrix"),
    ParamSectionEnd(u"__Game Exorbis"),
};
// The parent table is CGLevelObject's, so the base rows sit behind these.
constinit const CGParamTable CGGameExorbisLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

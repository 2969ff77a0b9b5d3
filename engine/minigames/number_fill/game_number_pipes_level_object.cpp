// The number pipes puzzle.
#include "engine/minigames/number_fill/game_number_pipes_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/cg_math.h"
#include "engine/core/engine_log.h"
#include "engine/core/param_rows.h"
#include "engine/effects/particle_system.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/game_font.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_particles.h"
#include "engine/minigames/number_fill/board_outline.h"
#include "engine/minigames/number_fill/game_font_rows.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

namespace {
// The version passed to both WriteGameHead and ReadGameHead.
constexpr int32_t kRecordVersion = 1;
// The hit and bounding margin around the field.
constexpr float kFieldMargin = 15.0f;
// A stored cell: metric, side count, four flags and the position.
constexpr uint32_t kCellBytes = 36;
// The side flags in record order: top, left, bottom, right.
constexpr int32_t kRecordSides[4] = {CGGameNumberPipesElement::SideTop, CGGameNumberPipesElement::SideLeft,
                                     CGGameNumberPipesElement::SideBottom,
                                     CGGameNumberPipesElement::SideRight};
// One-letter aliases of the side codes: left 0, top 1, right 2, bottom 3. These codes also index
// the rows of kCandidates, kEnds and kAcross; only kRecordSides uses another order.
constexpr int32_t L = CGGameNumberPipesElement::SideLeft, T = CGGameNumberPipesElement::SideTop,
                  R = CGGameNumberPipesElement::SideRight, B = CGGameNumberPipesElement::SideBottom;

// A side relative to the current one: column and row offsets and the side code.
struct SSideStep {
    // dc and dr are added to the current side's column and row, and side is the side code in the
    // cell reached. Example: from the left side of (3, 2), the step {-1, 0, T} names the top side
    // of (2, 2).
    int32_t dc, dr, side;
};
// The walk's six candidates after each side, in order.
constexpr SSideStep kCandidates[4][6] = {
    /* left */ {{0, 0, T}, {-1, 0, T}, {0, -1, L}, {0, 0, B}, {0, 1, L}, {-1, 0, B}},
    /* top */ {{0, 0, R}, {1, 0, T}, {0, -1, R}, {0, 0, L}, {0, -1, L}, {-1, 0, T}},
    /* right */ {{0, 0, B}, {1, 0, B}, {0, 1, R}, {0, 0, T}, {1, 0, T}, {0, -1, R}},
    /* bottom */ {{0, 0, L}, {-1, 0, B}, {0, 1, L}, {0, 0, R}, {0, 1, R}, {1, 0, B}},
};
// The three sides meeting each end of a side: first end, then second end.
constexpr SSideStep kEnds[4][2][3] = {
    /* left */ {{{0, 0, T}, {-1, 0, T}, {0, -1, L}}, {{0, 0, B}, {-1, 0, B}, {0, 1, L}}},
    /* top */ {{{0, 0, L}, {0, -1, L}, {-1, 0, T}}, {{0, 0, R}, {0, -1, R}, {1, 0, T}}},
    /* right */ {{{0, 0, T}, {1, 0, T}, {0, -1, R}}, {{0, 0, B}, {1, 0, B}, {0, 1, R}}},
    /* bottom */ {{{0, 0, L}, {0, 1, L}, {-1, 0, B}}, {{0, 0, R}, {0, 1, R}, {1, 0, B}}},
};
// The neighbour across each side and its mirror side.
constexpr SSideStep kAcross[4] = {{-1, 0, R}, {0, -1, B}, {1, 0, L}, {0, 1, T}};
} // namespace

// ---- The cell element ----

constinit const CGParamRow CGGameNumberPipesElement::s_paramRows[] = {
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameNumberPipesElement::m_vPos>(),
    ParamRow(u"m_nCellMetric", EPT_INT, u"Cell Metric").Member<&CGGameNumberPipesElement::m_nCellMetric>(),
};
// The element table has no parent table, so an element shows just these two rows in the editor.
constinit const CGParamTable CGGameNumberPipesElement::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The puzzle ----

CGGameNumberPipesLevelObject::CGGameNumberPipesLevelObject() : CGCellGridGameLevelObject(u"mg_numberpipes_") {
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
}

// ReleaseAll leaves the true state alone, so the destructor releases it as a separate step.
CGGameNumberPipesLevelObject::~CGGameNumberPipesLevelObject() {
    ReleaseAll();
    m_arrTrueState.ReleaseAll();
}

// Drops both sounds, the particle and font references, the puzzle cells and both geometry arrays,
// and keeps m_arrTrueState.
void CGGameNumberPipesLevelObject::ReleaseAll() {
    ReleaseGameSound(m_pSound);
    ReleaseGameSound(m_pResetSound);
    m_pPSEffect = nullptr;
    m_pFont = nullptr;
    m_arrPuzzle.ReleaseAll();
    m_arrPipesGeometry.ReleaseAll();
    m_arrEnvGeometry.ReleaseAll();
}

// Also run by RefreshTexts, by the font name row in the editor and after every read.
void CGGameNumberPipesLevelObject::ReloadFont() {
    ReloadGameFont(m_pFrame.Get(), m_pFont, m_strFontName);
}

// ---- Cells and sides ----

CGGameNumberPipesElement* CGGameNumberPipesLevelObject::CellAt(int32_t col, int32_t row) const {
    // Coordinates off the grid give null. HasSegment and IsWalked read that as an empty side, so
    // the side tables can step past the border without checks of their own.
    if (col < 0 || row < 0 || col >= m_dwNumColumns || row >= m_dwNumRows) return nullptr;
    // The index is formed in 64 bits, so row times column count cannot overflow before it is
    // compared with the cell count.
    const int64_t i = static_cast<int64_t>(row) * m_dwNumColumns + col;
    // The cell list may be shorter than columns × rows, and positions past its end have no cell.
    return i < GetCellCount() ? PeekCell(static_cast<int32_t>(i)) : nullptr;
}

bool CGGameNumberPipesLevelObject::HasSegment(const SSide& s) const {
    const Element* cell = CellAt(s.nCol, s.nRow);
    return cell && cell->m_blSide[s.nSide];
}

bool CGGameNumberPipesLevelObject::IsWalked(const SSide& s) const {
    const Element* cell = CellAt(s.nCol, s.nRow);
    return cell && cell->m_blWalked[s.nSide];
}

// out is filled even when the result is false. Example: the top side of (4, 0) maps to the bottom
// side of (4, −1), which has no cell.
bool CGGameNumberPipesLevelObject::Mirror(const SSide& s, SSide& out) const {
    const SSideStep& a = kAcross[s.nSide];
    out = SSide{s.nCol + a.dc, s.nRow + a.dr, a.side};
    return CellAt(out.nCol, out.nRow) != nullptr;
}

// Both copies of a shared side are marked, so the walk never takes the neighbour's copy for a
// fresh segment. The CellAt call on the mirror cannot give null here because Mirror has just found
// that cell.
void CGGameNumberPipesLevelObject::MarkWalked(const SSide& s) {
    if (Element* cell = CellAt(s.nCol, s.nRow)) cell->m_blWalked[s.nSide] = true;
    SSide mirror;
    if (Mirror(s, mirror)) CellAt(mirror.nCol, mirror.nRow)->m_blWalked[mirror.nSide] = true;
}

// Counts 0 to 3: the three other sides that meet at the chosen corner, each named through one cell
// only. Sides off the grid count as empty.
int32_t CGGameNumberPipesLevelObject::SegmentsAtEnd(const SSide& s, bool secondEnd) const {
    int32_t n = 0;
    for (const SSideStep& e : kEnds[s.nSide][secondEnd ? 1 : 0])
        n += HasSegment(SSide{s.nCol + e.dc, s.nRow + e.dr, e.side}) ? 1 : 0;
    return n;
}

// Half the cell pitch on each axis. With cell width 50 and margin 5, hx is 30, so the left
// midpoint sits 30 units left of the centre, matching the pitch of 60 set by Layout.
CGVec3 CGGameNumberPipesLevelObject::SideMidpoint(const Element& cell, int32_t side) const {
    const float hx = m_fCellSizeX / 2.0f + m_fMarginH, hy = m_fCellSizeY / 2.0f + m_fMarginV;
    CGVec3 p = cell.m_vPos;
    p.x += side == L ? -hx : side == R ? hx : 0.0f;
    p.y += side == T ? -hy : side == B ? hy : 0.0f;
    return p;
}

void CGGameNumberPipesLevelObject::Layout() {
    // No columns or rows: nothing to divide the field by.
    if (m_dwNumColumns <= 0 || m_dwNumRows <= 0) return;
    // Each cell takes a margin on both sides, and what is left of the game rect is split evenly.
    // Example: width 300, 5 columns, margin 5 gives (300 − 50) / 5 = 50, so the pitch is 60.
    const float cols = static_cast<float>(m_dwNumColumns), rows = static_cast<float>(m_dwNumRows);
    m_fCellSizeX = ((m_rcGame.right - m_rcGame.left) - 2.0f * m_fMarginH * cols) / cols;
    m_fCellSizeY = ((m_rcGame.bottom - m_rcGame.top) - 2.0f * m_fMarginV * rows) / rows;
    const float px = 2.0f * m_fMarginH + m_fCellSizeX, py = 2.0f * m_fMarginV + m_fCellSizeY;
    for (int32_t i = 0; i < GetCellCount(); ++i) {
        Element* cell = PeekCell(i);
        // A null entry still uses its index, so the cells after it keep their grid places.
        if (!cell) continue;
        // Cells fill the grid row by row, and centres are measured from the game rect's top left.
        // Example: with 5 columns and pitch 60, cell 7 is column 2, row 1, so x = 120 + 30 = 150
        // and y = py + py / 2.
        cell->m_vPos.x = px * static_cast<float>(i % m_dwNumColumns) + px / 2.0f;
        cell->m_vPos.y = py * static_cast<float>(i / m_dwNumColumns) + py / 2.0f;
    }
}

// ---- Play ----

bool CGGameNumberPipesLevelObject::OnMouseLeave(float, float, uint32_t) {
    // Clearing the selection here means Render draws no highlight once the cursor has left.
    m_nSelectedCell = -1;
    return false;
}

bool CGGameNumberPipesLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // The selection is cleared first, so every early return below leaves nothing selected.
    m_nSelectedCell = -1;
    // Once solved, the handler reports true and selects nothing. With no grid it reports false.
    if (m_blSolved || m_dwNumColumns <= 0 || m_dwNumRows <= 0) return m_blSolved;
    // The offset is taken from the field's origin, which is the game rect corner plus the object
    // position. A point left of or above that origin clamps to 0 and lands in column or row 0.
    const float dx = std::max(0.0f, x - (m_rcGame.left + m_vPos.x));
    const float dy = std::max(0.0f, y - (m_rcGame.top + m_vPos.y));
    const float px = 2.0f * m_fMarginH + m_fCellSizeX, py = 2.0f * m_fMarginV + m_fCellSizeY;
    // Dividing by the pitch picks the column, clamped to the last one. Example: with pitch 60, dx
    // 130 gives column 2, and dx 400 in a 5-column grid gives column 4.
    const int32_t col = std::min(TruncToInt32(dx / px), m_dwNumColumns - 1);
    const int32_t row = std::min(TruncToInt32(dy / py), m_dwNumRows - 1);
    const Element* cell = CellAt(col, row);
    if (!cell || col < 0 || row < 0) return false;
    const float ex = dx - cell->m_vPos.x, ey = dy - cell->m_vPos.y;
    // The axis with the larger offset picks the side. Ties go to left or right, and an offset of
    // exactly 0 goes to left or top. Example: ex −10 and ey 20 select the bottom side.
    int32_t side = ex <= 0.0f ? L : R;
    if (std::fabs(ex) < std::fabs(ey)) side = ey <= 0.0f ? T : B;
    const SSide s{col, row, side};
    // An empty side is refused when either of its ends already meets two segments, because a third
    // segment would branch the pipe there. A side that already holds a segment can always be
    // selected, so it can be removed.
    if (!cell->m_blSide[side] && (SegmentsAtEnd(s, false) >= 2 || SegmentsAtEnd(s, true) >= 2)) return false;
    // Stored as a row-major index, which OnMouseLBtnDown decodes again.
    m_nSelectedCell = row * m_dwNumColumns + col;
    m_nSelectedSide = side;
    m_vHighlight = SideMidpoint(*cell, side);
    return true;
}

// The count is adjusted rather than recounted: +1 when the side turns on, −1 when it turns off.
void CGGameNumberPipesLevelObject::FlipSide(Element& cell, int32_t side) {
    cell.m_blSide[side] = !cell.m_blSide[side];
    cell.m_nSideCount += cell.m_blSide[side] ? 1 : -1;
}

bool CGGameNumberPipesLevelObject::OnMouseLBtnDown(float, float, uint32_t) {
    // With nothing selected, the click is not consumed.
    if (m_nSelectedCell < 0) return false;
    Element* cell = PeekCell(m_nSelectedCell);
    if (!cell || m_dwNumColumns <= 0) return true;
    FlipSide(*cell, m_nSelectedSide);
    SSide mirror;
    // Column and row come back from the index. Example: index 7 with 5 columns is (2, 1).
    const SSide s{m_nSelectedCell % m_dwNumColumns, m_nSelectedCell / m_dwNumColumns, m_nSelectedSide};
    // The neighbour's copy is flipped too, so both cells count the shared segment. A side on the
    // border has no neighbour, so only one copy changes.
    if (Mirror(s, mirror)) FlipSide(*CellAt(mirror.nCol, mirror.nRow), mirror.nSide);
    PlayGameSound(m_pSound);
    // The solution is checked after every toggle. On success the game is marked solved and
    // completed, and from then on the hover handler selects nothing.
    if (IsSolutionMet()) {
        m_blSolved = true;
        CompleteGame();
    }
    return true;
}

bool CGGameNumberPipesLevelObject::IsSolutionMet() {
    // First, every numbered cell must hold exactly its number of segments. A metric of −1 marks a
    // cell that has no number.
    for (int32_t i = 0; i < GetCellCount(); ++i) {
        const Element* cell = PeekCell(i);
        if (cell && cell->m_nCellMetric != -1 && cell->m_nSideCount != cell->m_nCellMetric) return false;
    }
    // The walked flags are cleared on every check because the walk below uses them as its visited
    // set.
    for (int32_t i = 0; i < GetCellCount(); ++i)
        if (Element* cell = PeekCell(i))
            for (bool& walked : cell->m_blWalked)
                walked = false;
    if (m_dwNumColumns <= 0) return false;
    int32_t first = -1;
    // The start is the first cell, in row-major order, that has a top segment. A closed loop's
    // highest horizontal stretch is the top side of the cell below it, so a full grid that holds a
    // loop always yields a start.
    for (int32_t i = 0; i < GetCellCount() && first < 0; ++i)
        if (const Element* cell = PeekCell(i); cell && cell->m_blSide[T]) first = i;
    if (first < 0) return false;
    const SSide start{first % m_dwNumColumns, first / m_dwNumColumns, T};
    // An index past columns × rows has no grid cell, so the walk cannot start from it.
    if (!CellAt(start.nCol, start.nRow)) return false;
    MarkWalked(start);
    SSide current = start, previous = start;
    // The step bound is four per grid cell, one for each side flag, so a walk that never closes
    // still ends. Example: 5 × 4 cells give 80 steps.
    const int64_t limit = 4 * static_cast<int64_t>(m_dwNumColumns) * std::max(m_dwNumRows, 0);
    bool closed = false;
    for (int64_t step = 0; step < limit && !closed; ++step) {
        bool moved = false;
        // The candidates are the three sides at the current side's first end, then the three at
        // its second end. The first candidate holding an unwalked segment is taken.
        for (const SSideStep& c : kCandidates[current.nSide]) {
            const SSide candidate{current.nCol + c.dc, current.nRow + c.dr, c.side};
            if (!HasSegment(candidate)) continue;
            if (!IsWalked(candidate)) {
                MarkWalked(candidate);
                previous = current;
                current = candidate;
                moved = true;
                break;
            }
            // The segment just left is passed over. This test comes before the start test, so on
            // the second step the start, which is then the previous side, does not close the loop.
            if (candidate == previous) continue;
            if (candidate == start) {
                closed = true;
                break;
            }
        }
        // With no way on and no return to the start, the path is open and the puzzle is not
        // solved.
        if (!moved && !closed) return false;
    }
    if (!closed) return false;
    // A closed walk must also have covered every segment. A second loop or a stray segment leaves
    // a flag unwalked.
    for (int32_t i = 0; i < GetCellCount(); ++i) {
        const Element* cell = PeekCell(i);
        for (int32_t side = 0; cell && side < 4; ++side)
            if (cell->m_blSide[side] && !cell->m_blWalked[side]) return false;
    }
    return true;
}

void CGGameNumberPipesLevelObject::Skip() {
    PlayGameSound(m_pSound);
    // The puzzle list is refilled from the true state without any check, then the game is marked
    // solved and completed.
    m_arrPuzzle.ReleaseItems();
    m_arrPuzzle.Append(m_arrTrueState);
    m_blSolved = true;
    CompleteGame();
}

void CGGameNumberPipesLevelObject::Reset() {
    // Once solved, Reset does nothing. The walked flags are left as they are, since IsSolutionMet
    // clears them before each use.
    if (m_blSolved) return;
    PlayGameSound(m_pResetSound);
    for (int32_t i = 0; i < GetCellCount(); ++i) {
        if (Element* cell = PeekCell(i)) {
            for (bool& side : cell->m_blSide)
                side = false;
            cell->m_nSideCount = 0;
        }
    }
}

void CGGameNumberPipesLevelObject::SaveTrueState() {
    // The true state is replaced by the current puzzle cells.
    m_arrTrueState.ReleaseItems();
    m_arrTrueState.Append(m_arrPuzzle);
}

// ---- Frame ----

bool CGGameNumberPipesLevelObject::HitTest(float x, float y, float* depth) {
    CGRect rc;
    // The point is tested against the bounding rect with world set to false, edges included. The
    // depth reported is the object's z.
    GetBoundingRect(&rc, false);
    if (!(x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom)) return false;
    if (depth) *depth = m_vPos.z;
    return true;
}

bool CGGameNumberPipesLevelObject::GetBoundingRect(CGRect* out, bool world) {
    // The rect grows by kFieldMargin on every side. Example: a game rect spanning 0 to 300 becomes
    // −15 to 315.
    const CGRect grown{m_rcGame.left - kFieldMargin, m_rcGame.top - kFieldMargin,
                       m_rcGame.right + kFieldMargin, m_rcGame.bottom + kFieldMargin, m_rcGame.z};
    return GetRectBoundsAt(this, grown, m_vPos, world, out);
}

void CGGameNumberPipesLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    // Base resources come first, then pipe geometry, environment geometry and the particle effect.
    // Recreate and free follow the same order.
    CGLevelObject::PrecacheResources(renderer, sound);
    BuildEnvGeometries(m_arrPipesGeometry, renderer);
    BuildEnvGeometries(m_arrEnvGeometry, renderer);
    BuildParticles({&m_pPSEffect});
}

void CGGameNumberPipesLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnRecreateResources(renderer, kind);
    RecreateEnvGeometries(m_arrPipesGeometry, renderer, kind);
    RecreateEnvGeometries(m_arrEnvGeometry, renderer, kind);
    RecreateParticles({&m_pPSEffect}, kind);
}

void CGGameNumberPipesLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnFreeResources(renderer, kind);
    FreeEnvGeometries(m_arrPipesGeometry, renderer, kind);
    FreeEnvGeometries(m_arrEnvGeometry, renderer, kind);
    FreeParticles({&m_pPSEffect}, kind);
}

// ---- Drawing ----

CGExpSimpleGeometryR* CGGameNumberPipesLevelObject::Piece(int32_t role) {
    // The role is the entry's index in the pipe geometry array, so that array must follow the
    // EPiece order. A missing entry gives null.
    const CGEnvGeometry* entry = m_arrPipesGeometry.GetAt(static_cast<uint32_t>(role));
    return entry ? entry->m_pGeometry : nullptr;
}

bool CGGameNumberPipesLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // Cell positions are relative to the game rect's top left, so that corner becomes the origin
    // until the pop at the end.
    PushGameMatrix(renderer, m_rcGame.left, m_rcGame.top);
    const float alpha = GetAlpha();
    const auto draw = [&](int32_t role, const CGVec3& at) {
        RenderGeometryAt(renderer, Piece(role), at, alpha);
    };
    const bool horizontal = m_nSelectedSide == T || m_nSelectedSide == B;
    const Element* selected = m_nSelectedCell >= 0 ? PeekCell(m_nSelectedCell) : nullptr;
    // An empty selected side draws its select piece before the cells. A filled selected side is
    // drawn after them (further below), so it lies over its own segment.
    if (selected && !selected->m_blSide[m_nSelectedSide])
        draw(horizontal ? PieceSelectH : PieceSelectV, m_vHighlight);
    const float hx = m_fCellSizeX / 2.0f + m_fMarginH, hy = m_fCellSizeY / 2.0f + m_fMarginV;
    // At least 1, so the column and row division below never divides by zero.
    const int32_t cols = std::max(m_dwNumColumns, 1);
    for (int32_t i = 0; i < GetCellCount(); ++i) {
        const Element* cell = PeekCell(i);
        if (!cell) continue;
        const int32_t col = i % cols, row = i / cols;
        // Only metrics of 0 or more show a number. The backing piece depends on whether the side
        // count matches the number, and without a backing piece the text is not drawn either.
        if (cell->m_nCellMetric >= 0) {
            const bool met = cell->m_nSideCount == cell->m_nCellMetric;
            if (CGExpSimpleGeometryR* backing = Piece(met ? PieceNumberMet : PieceNumberWrong)) {
                RenderGeometryAt(renderer, backing, cell->m_vPos, alpha);
                CGString number;
                number.AppendInt(cell->m_nCellMetric);
                DrawGameText(renderer, m_pFont, number.GetText(), cell->m_vPos.x, cell->m_vPos.y,
                             cell->m_vPos.z,
                             MultiplyColorAlpha(met ? m_dwFontColorCorrect : m_dwFontColorIncorrect, alpha),
                             m_dwFontTextParams);
            }
        }
        // Each cell draws its right and bottom segments. The left side is drawn only in column 0
        // and the top only in row 0, so a segment shared by two cells is drawn once.
        if (cell->m_blSide[R]) draw(PieceSegmentV, SideMidpoint(*cell, R));
        if (cell->m_blSide[L] && col == 0) draw(PieceSegmentV, SideMidpoint(*cell, L));
        if (cell->m_blSide[B]) draw(PieceSegmentH, SideMidpoint(*cell, B));
        if (cell->m_blSide[T] && row == 0) draw(PieceSegmentH, SideMidpoint(*cell, T));
    }
    if (selected && selected->m_blSide[m_nSelectedSide])
        draw(horizontal ? PieceSelectedSegmentH : PieceSelectedSegmentV, m_vHighlight);
    // A second pass draws joints and bends at the corners, over the segments.
    for (int32_t i = 0; i < GetCellCount(); ++i) {
        const Element* cell = PeekCell(i);
        if (!cell) continue;
        const int32_t col = i % cols, row = i / cols;
        const CGVec3& c = cell->m_vPos;
        const CGVec3 topLeft{c.x - hx, c.y - hy, c.z}, topRight{c.x + hx, c.y - hy, c.z},
            bottomLeft{c.x - hx, c.y + hy, c.z}, bottomRight{c.x + hx, c.y + hy, c.z};
        const bool* s = cell->m_blSide;
        // A straight joint goes where the bottom sides of two neighbouring cells meet at this
        // cell's bottom-right corner. The grid's top edge is handled only in row 0, by the same
        // rule as the segments.
        if (const Element* right = CellAt(col + 1, row)) {
            if (s[B] && right->m_blSide[B]) draw(PieceJointH, bottomRight);
            if (row == 0 && s[T] && right->m_blSide[T]) draw(PieceJointH, topRight);
        }
        if (const Element* below = CellAt(col, row + 1)) {
            // A vertical joint goes where two stacked right sides meet. The grid's left edge is
            // handled only in column 0.
            if (s[R] && below->m_blSide[R]) draw(PieceJointV, bottomRight);
            if (col == 0 && s[L] && below->m_blSide[L]) draw(PieceJointV, bottomLeft);
        }
        // A bend is drawn wherever two perpendicular sides of the same cell meet.
        if (s[L] && s[T]) draw(PieceBendLeftTop, topLeft);
        if (s[R] && s[T]) draw(PieceBendTopRight, topRight);
        if (s[L] && s[B]) draw(PieceBendLeftBottom, bottomLeft);
        if (s[R] && s[B]) draw(PieceBendRightBottom, bottomRight);
    }
    // Environment geometry is drawn over the pipes, and the optional outline comes after it.
    RenderEnvGeometries(renderer, m_arrEnvGeometry, alpha);
    if (m_blDrawRect) DrawBoardOutline(renderer, m_rcGame, alpha);
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameNumberPipesLevelObject)

void CGGameNumberPipesLevelObject::WriteCells(CGRecordWriter& w, TRefArray<Element>& cells) {
    // Each cell takes the 36 bytes of kCellBytes: two 4-byte integers, four 4-byte flags and the
    // 12-byte position. Walked flags are not stored.
    w.WriteInt32(static_cast<int32_t>(cells.GetCount()));
    for (uint32_t i = 0; i < cells.GetCount(); ++i) {
        const Element* cell = cells.GetAt(i);
        w.WriteInt32(cell->m_nCellMetric);
        w.WriteInt32(cell->m_nSideCount);
        // Side flags go out in kRecordSides order (top, left, bottom, right), not by side code.
        for (int32_t side : kRecordSides)
            w.WriteBool32(cell->m_blSide[side]);
        w.WriteVec3(cell->m_vPos);
    }
}

void CGGameNumberPipesLevelObject::ReadCells(CGRecordReader& r, TRefArray<Element>& cells) {
    // The list is emptied first, so a read never appends to old cells.
    cells.ReleaseAll();
    // The count is read together with the size of one stored cell.
    const int32_t count = r.ReadListCount(kCellBytes);
    // Reading stops at the first failure, and the failed check below then drops the partial list.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const auto cell = TRefPtr<Element>::Adopt(new Element());
        cell->m_nCellMetric = r.ReadInt32();
        cell->m_nSideCount = r.ReadInt32();
        for (int32_t side : kRecordSides)
            cell->m_blSide[side] = r.ReadBool32();
        cell->m_vPos = r.ReadVec3();
        cells.AppendRef(cell);
    }
    if (r.Failed()) cells.ReleaseAll();
}

void CGGameNumberPipesLevelObject::WriteObjects(CGRecordWriter& w) {
    // The order here must match ReadObjects: particles, pipe geometry, environment geometry.
    WriteGameParticles(w, m_pPSEffect, u"particle system");
    WriteEnvGeometries(w, m_arrPipesGeometry, u"pipe geometry");
    WriteEnvGeometries(w, m_arrEnvGeometry, u"environment geometry");
}

void CGGameNumberPipesLevelObject::ReadObjects(CGRecordReader& r, CGERenderer* renderer, bool build) {
    ReadGameParticles(r, &m_pPSEffect, renderer, build, u"particle system");
    // Once the reader has failed, the later parts are skipped.
    if (r.Ok()) ReadEnvGeometries(r, m_arrPipesGeometry, renderer, build, u"pipe geometry");
    if (r.Ok()) ReadEnvGeometries(r, m_arrEnvGeometry, renderer, build, u"environment geometry");
}

void CGGameNumberPipesLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // A state record omits the particles and both geometry arrays. Both cell lists are always
    // written, puzzle first, and ReadGame reads the same fields in the same order.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteBool32(m_blDrawRect);
    WriteGridShape(w);
    if (!state) WriteGameParticles(w, m_pPSEffect, u"particle system");
    w.WriteString(m_strSndFilename);
    w.WriteString(m_strSndResetFilename);
    w.WriteString(m_strFontName);
    w.WriteUInt32(m_dwFontColorCorrect);
    w.WriteUInt32(m_dwFontColorIncorrect);
    w.WriteInt32(m_dwFontTextParams);
    if (!state) {
        WriteEnvGeometries(w, m_arrPipesGeometry, u"pipe geometry");
        WriteEnvGeometries(w, m_arrEnvGeometry, u"environment geometry");
    }
    WriteCells(w, m_arrPuzzle);
    WriteCells(w, m_arrTrueState);
}

void CGGameNumberPipesLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                            CGSndManager* sound, bool createResources) {
    ReadGameHead(r, state, kRecordVersion);
    m_rcGame = r.ReadRect();
    m_blDrawRect = r.ReadBool32();
    ReadGridShape(r);
    if (!state) ReadGameParticles(r, &m_pPSEffect, renderer, createResources, u"particle system");
    r.ReadString(m_strSndFilename);
    r.ReadString(m_strSndResetFilename);
    r.ReadString(m_strFontName);
    m_dwFontColorCorrect = r.ReadUInt32();
    m_dwFontColorIncorrect = r.ReadUInt32();
    m_dwFontTextParams = r.ReadInt32();
    if (!state && r.Ok())
        ReadEnvGeometries(r, m_arrPipesGeometry, renderer, createResources, u"pipe geometry");
    if (!state && r.Ok())
        ReadEnvGeometries(r, m_arrEnvGeometry, renderer, createResources, u"environment geometry");
    ReadCells(r, m_arrPuzzle);
    ReadCells(r, m_arrTrueState);
    // On failure both cell lists are emptied, and no font reload or layout is done.
    if (r.Failed()) {
        m_arrPuzzle.ReleaseAll();
        m_arrTrueState.ReleaseAll();
        return;
    }
    // The editor keeps cells whatever the column count: without columns they are neither laid out
    // nor selected, and the puzzle is not solved.
    if ((m_dwNumColumns <= 0 || m_dwNumRows <= 0) && (GetCellCount() > 0 || GetTrueCellCount() > 0))
        WriteLog(u"%s: %d cells in %d x %d", RecordNames().szLoad, GetCellCount(), m_dwNumColumns,
                 m_dwNumRows);
    // The selection is not stored, so nothing is selected after a read.
    m_nSelectedCell = -1;
    ReloadFont();
    // Layout overwrites the stored cell positions and sizes, except when a column or row count is
    // 0 or less.
    Layout();
    // Services are set only for a full record that comes with a sound manager.
    if (!state && sound) SetServices(renderer, sound);
}

// ---- Properties ----

std::vector<SMiniGameArray> CGGameNumberPipesLevelObject::EditArrays() {
    // The true state is not editable here. It is filled by SaveTrueState, AddTrueCell or a read.
    return {MiniGameArray(u"m_arrPuzzle", m_arrPuzzle),
            MiniGameArray(u"m_arrPipesGeometry", m_arrPipesGeometry),
            MiniGameArray(u"m_arrEnvGeometry", m_arrEnvGeometry)};
}

using CGNumPipes = CGGameNumberPipesLevelObject;

// The command rows run Layout, Skip, Reset and SaveTrueState from the editor.
constinit const CGParamRow CGGameNumberPipesLevelObject::s_paramRows[] = {
    ParamSection(u"Game Number Pipes Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGNumPipes::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGNumPipes::m_rcGame>(),
    CellGridLayoutRow<&CGNumPipes::m_dwNumColumns>(u"m_dwNumColumns", EPT_INT, u"Num Columns in Matrix"),
    CellGridLayoutRow<&CGNumPipes::m_dwNumRows>(u"m_dwNumRows", EPT_INT, u"Num Rows in Matrix"),
    CellGridLayoutRow<&CGNumPipes::m_fMarginH>(u"m_fMarginH", EPT_FLOAT, u"Cell Margin H"),
    CellGridLayoutRow<&CGNumPipes::m_fMarginV>(u"m_fMarginV", EPT_FLOAT, u"Cell Margin V"),
    ParamRow(u"m_fCellSizeX", EPT_FLOAT, u"Cell Size X [read only]").Member<&CGNumPipes::m_fCellSizeX>(),
    ParamRow(u"m_fCellSizeY", EPT_FLOAT, u"Cell Size Y [read only]").Member<&CGNumPipes::m_fCellSizeY>(),
    ParamRow(u"m_blDrawRect", EPT_BOOL, u"Draw Rect").Member<&CGNumPipes::m_blDrawRect>(),
    GameFontNameRow<&CGNumPipes::m_strFontName, &CGNumPipes::ReloadFont>(),
    ParamRow(u"m_dwFontColorCorrect", EPT_COLOR, u"Font color correct")
        .Member<&CGNumPipes::m_dwFontColorCorrect>(),
    ParamRow(u"m_dwFontColorIncorrect", EPT_COLOR, u"Font color incorrect")
        .Member<&CGNumPipes::m_dwFontColorIncorrect>(),
    GameTextAnchorsRow<&CGNumPipes::m_dwFontTextParams>(),
    MiniGameParticlesRow<&CGNumPipes::m_pPSEffect>(u"m_pPSEffect", u"PS Effect"),
    MiniGameSoundRow<&CGNumPipes::m_strSndFilename>(u"m_strSndFilename", u"Effect sound"),
    MiniGameSoundRow<&CGNumPipes::m_strSndResetFilename>(u"m_strSndResetFilename", u"Reset Effect sound"),
    ParamRow(u"m_arrPuzzle", EPT_ARRAY, u"Tiles Array"),
    ParamRow(u"m_arrPipesGeometry", EPT_ARRAY, u"Pipes Geometry Array"),
    ParamRow(u"m_arrEnvGeometry", EPT_ARRAY, u"Env Geometry Array"),
    MiniGameCommandRow<&CGNumPipes::Layout>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGNumPipes::Skip>(u"m_btnSkip", u"Skip"),
    MiniGameCommandRow<&CGNumPipes::Reset>(u"m_btnReset", u"Reset"),
    MiniGameCommandRow<&CGNumPipes::SaveTrueState>(u"m_btnSaveTrueState", u"Save True State"),
    ParamSectionEnd(u"__Game Number Pipes Level Object"),
};
// This table is chained to CGLevelObject's table, so the base rows are listed as well.
constinit const CGParamTable CGGameNumberPipesLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

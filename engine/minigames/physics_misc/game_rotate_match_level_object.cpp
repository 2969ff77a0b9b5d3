// The rotate-and-match board: turns, drops and freezing groups.
#include "engine/minigames/physics_misc/game_rotate_match_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/effects/sprite_animation.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/game_command_words.h"
#include "engine/minigames/common/geometry_slot_element.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_grid.h"
#include "engine/minigames/common/minigame_names_head.h"
#include "engine/minigames/common/minigame_sprite_slot.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

namespace {

// The version number written at the head of each record; ReadGame reads this word back and does
// not check it.
constexpr int32_t kRotateMatchVersion = 1;
// A quarter turn as the board keeps it.
constexpr float kQuarterTurn = 1.5707964f;
// Walls in edit mode.
constexpr uint32_t kWallColour = 0x8000FF80u;

} // namespace

// ---- The coordinate stack ----

CGCellStack::~CGCellStack() {
    // Clear only relinks nodes. The blocks stay allocated until this loop deletes them one by one
    // along their own chain.
    Clear();
    while (m_pBlocks) {
        SBlock* next = m_pBlocks->pNext;
        delete m_pBlocks;
        m_pBlocks = next;
    }
}

void CGCellStack::Push(int32_t column, int32_t row) {
    // When the free list is empty, one more block of kBlockNodes nodes is allocated and all its
    // nodes are threaded onto the free list. Pushing 17 coordinates onto a new stack therefore
    // allocates two blocks.
    if (!m_pFree) {
        auto* block = new SBlock{};
        block->pNext = m_pBlocks;
        m_pBlocks = block;
        ++m_nBlocks;
        for (SNode& node : block->arrNodes) {
            node.pNext = m_pFree;
            m_pFree = &node;
        }
    }
    // The node comes off the head of the free list and becomes the new top, so the stack is last
    // in, first out.
    SNode* node = m_pFree;
    m_pFree = node->pNext;
    node->nColumn = column;
    node->nRow = row;
    node->pNext = m_pTop;
    m_pTop = node;
    ++m_nCount;
}

bool CGCellStack::Pop(int32_t& column, int32_t& row) {
    SNode* node = m_pTop;
    if (!node) return false;
    m_pTop = node->pNext;
    column = node->nColumn;
    row = node->nRow;
    // The node goes back to the free list and its memory is kept for the next Push.
    node->pNext = m_pFree;
    m_pFree = node;
    --m_nCount;
    return true;
}

void CGCellStack::Clear() {
    // Every node of every block goes back on the free list, whatever was pushed before. The
    // current contents are dropped without being popped, and the count becomes zero.
    m_pTop = nullptr;
    m_pFree = nullptr;
    m_nCount = 0;
    for (SBlock* block = m_pBlocks; block; block = block->pNext) {
        for (SNode& node : block->arrNodes) {
            node.pNext = m_pFree;
            m_pFree = &node;
        }
    }
}

// ---- The game ----

CGGameRotateMatchLevelObject::CGGameRotateMatchLevelObject()
    : CGGeometryGameLevelObject(u"mg_rotate_match_") {
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameTickedFlags,
                     kMiniGameTickedFlags | kMiniGameAlphaFadeFlags | kMiniGameDoneFlags);
    m_vPos = CGVec3{683.0f, 309.0f, 0.0f};
    m_rcGame = CGRect{-335.0f, -335.0f, 335.0f, 335.0f, 0.0f};
}

CGGameRotateMatchLevelObject::~CGGameRotateMatchLevelObject() {
    CGGameRotateMatchLevelObject::CleanUp();
}

// The flag words are reset and the geometries, animations, sounds and cells are released, so a
// later load starts from an empty object.
void CGGameRotateMatchLevelObject::CleanUp() {
    SetGameFlagWords(*this, kMiniGameInputFlags, kMiniGameInputFlags | kMiniGameAlphaFadeFlags);
    ReleaseGeometries();
    ReleaseAnimations();
    ReleaseGameSound(m_pSndRotate);
    ReleaseGameSound(m_pSndFixTile);
    m_pSndManager = nullptr;
    m_arrCells.clear();
    // shrink_to_fit gives back the capacity of the cell store as well as emptying it.
    m_arrCells.shrink_to_fit();
}

std::vector<TRefPtr<CGExpSimpleGeometryR>*> CGGameRotateMatchLevelObject::GeometrySlots() {
    // These seven slots are written and read in this order by WriteGeometrySlots and
    // ReadGeometrySlots, so any change to the order changes the record layout.
    return {&m_pGeomCellStatic, &m_pGeomCellMovable, &m_pGeomMtrxBase,  &m_pGeomGear_1,
            &m_pGeomGear_2,     &m_pGeomArrowLeft,   &m_pGeomArrowRight};
}

void CGGameRotateMatchLevelObject::ReleaseAnimations() {
    for (TRefPtr<CGSpriteAnimation>* slot : {&m_pAnimCursorLeft, &m_pAnimCursorRight}) {
        // Only an existing animation is cleared; both slots end up null in either case.
        if (*slot) ClearSpriteAnimation(*slot);
        *slot = nullptr;
    }
}

bool CGGameRotateMatchLevelObject::LoadSounds() {
    // Releasing first means that a reload replaces the old sounds instead of keeping them
    // alongside the new ones.
    ReleaseGameSound(m_pSndRotate);
    ReleaseGameSound(m_pSndFixTile);
    // Both loads run before the result is combined, so a failed rotate sound does not stop the fix
    // sound from loading.
    const bool rotate = LoadGameSound(m_pSndRotate, m_strSndRotateMtrxFilename);
    const bool fix = LoadGameSound(m_pSndFixTile, m_strSndFixTileFilename);
    return rotate && fix;
}

// ---- The board ----

CGGameRotateMatchLevelObject::SCell* CGGameRotateMatchLevelObject::GetCell(int32_t row, int32_t column) {
    // The grid object is built on each call from the current size and tile size, so a new size or
    // tile size takes effect at once.
    return SGameGrid{m_nMatrixSize, m_nMatrixSize, m_vTileSize.x, m_vTileSize.y}.At(m_arrCells, row, column);
}

CGVec2 CGGameRotateMatchLevelObject::GetCellCentre(int32_t row, int32_t column) const {
    return SGameGrid{m_nMatrixSize, m_nMatrixSize, m_vTileSize.x, m_vTileSize.y}.CellCentre(row, column);
}

bool CGGameRotateMatchLevelObject::CellFromPoint(float x, float y, int32_t& row, int32_t& column) const {
    // The scene point is first made relative to m_vPos, the board centre, before it is mapped to a
    // cell.
    return SGameGrid{m_nMatrixSize, m_nMatrixSize, m_vTileSize.x, m_vTileSize.y}.CellUnder(
        x - m_vPos.x, y - m_vPos.y, row, column);
}

int32_t CGGameRotateMatchLevelObject::StoredRows() const {
    if (m_nMatrixSize <= 0) return 0;
    // The row count is the size of the store divided by N, capped at N. For example, N = 6 with 30
    // stored cells gives 5 rows, and the rotations then refuse to run.
    const int64_t rows = static_cast<int64_t>(m_arrCells.size()) / m_nMatrixSize;
    return static_cast<int32_t>(rows < m_nMatrixSize ? rows : m_nMatrixSize);
}

bool CGGameRotateMatchLevelObject::ResizeBoard() {
    // The store is cleared before the range check, so a refused size leaves no cells behind.
    m_arrCells.clear();
    const int64_t cells = static_cast<int64_t>(m_nMatrixSize) * m_nMatrixSize;
    if (m_nMatrixSize < 0 || cells > kMaxCells) {
        WriteLog(u"CGGameRotateMatchLevelObject::ResizeBoard: board of %d x %d cells refused", m_nMatrixSize,
                 m_nMatrixSize);
        return false;
    }
    // Each new cell is zero in all three layouts and has no offset. N = 0 is accepted and gives an
    // empty board.
    m_arrCells.assign(static_cast<size_t>(cells), SCell{});
    return true;
}

void CGGameRotateMatchLevelObject::SaveInitState() {
    // The current layout becomes the one that Restart brings back; the editor command Save Init
    // state runs this.
    for (SCell& cell : m_arrCells)
        cell.nInitType = cell.nType;
}

void CGGameRotateMatchLevelObject::SaveTrueState() {
    // The current layout becomes the one that Skip shows as solved.
    for (SCell& cell : m_arrCells)
        cell.nTrueType = cell.nType;
}

void CGGameRotateMatchLevelObject::SwapContent(SCell& a, SCell& b) {
    // The start and solved layouts are not swapped, because they stay attached to the board
    // positions while the tiles move.
    std::swap(a.nType, b.nType);
    std::swap(a.nVisited, b.nVisited);
    std::swap(a.fDx, b.fDx);
    std::swap(a.fDy, b.fDy);
}

void CGGameRotateMatchLevelObject::ClearVisited() {
    for (SCell& cell : m_arrCells)
        cell.nVisited = 0;
}

// ---- Moves ----

void CGGameRotateMatchLevelObject::BeginTurn(int32_t direction) {
    // The hover direction is cleared so that the arrow and cursor disappear while the board turns.
    m_fTurnTime = 0.0f;
    m_nHoverDirection = 0;
    m_nState = direction < 0 ? State_TurnCCW : State_TurnCW;
    PlayGameSound(m_pSndRotate);
}

void CGGameRotateMatchLevelObject::RotateCounterClockwise() {
    const int32_t n = m_nMatrixSize;
    // A board turned in place needs all N x N cells, because every index below goes up to N - 1.
    if (StoredRows() < n) return; // a board without all its cells does not turn
    // Ring i is the square border i cells in from the edge, and n / 2 rings cover the board. On an
    // odd board the centre cell stays where it is.
    for (int32_t i = 0; i < n / 2; ++i) {
        // j stops one short of the ring's far corner, because that corner is moved as the d cell
        // of the cycle that starts at j = i.
        for (int32_t j = i; j <= n - i - 2; ++j) {
            // new(r, c) = old(c, n - 1 - r), one cycle of four at a time.
            SCell& a = *GetCell(i, j);
            SCell& b = *GetCell(j, n - 1 - i);
            SCell& c = *GetCell(n - 1 - i, n - 1 - j);
            SCell& d = *GetCell(n - 1 - j, i);
            SwapContent(a, b); // a = old b
            SwapContent(b, c); // b = old c
            SwapContent(c, d); // c = old d, d = old a
        }
    }
}

void CGGameRotateMatchLevelObject::RotateClockwise() {
    // This is the same ring walk as the counter-clockwise turn, with the four-cell cycle run the
    // other way. For n = 3, the cycle (0,0) <- (2,0) <- (2,2) <- (0,2) turns the corners
    // clockwise.
    const int32_t n = m_nMatrixSize;
    if (StoredRows() < n) return;
    for (int32_t i = 0; i < n / 2; ++i) {
        for (int32_t j = i; j <= n - i - 2; ++j) {
            // new(r, c) = old(n - 1 - c, r).
            SCell& a = *GetCell(i, j);
            SCell& b = *GetCell(n - 1 - j, i);
            SCell& c = *GetCell(n - 1 - i, n - 1 - j);
            SCell& d = *GetCell(j, n - 1 - i);
            SwapContent(a, b);
            SwapContent(b, c);
            SwapContent(c, d);
        }
    }
}

void CGGameRotateMatchLevelObject::ApplyGravity() {
    const int32_t rows = StoredRows();
    // Each pass moves a tile at most one cell, because a tile moved into row r + 1 is not looked
    // at again in the same pass. N passes are enough for a fall across the whole board.
    for (int32_t pass = 0; pass < rows; ++pass) {
        bool moved = false;
        // The scan runs from the bottom up, so a tile that becomes free after the tile below it
        // has moved follows it in the next pass.
        for (int32_t r = rows - 2; r >= 0; --r) {
            for (int32_t c = 0; c < m_nMatrixSize; ++c) {
                SCell* tile = GetCell(r, c);
                SCell* below = GetCell(r + 1, c);
                // Only loose tiles fall, and only into empty cells. Walls, fixed tiles and other
                // loose tiles stop the fall.
                if (!tile || !below || tile->nType != Cell_Loose || below->nType != Cell_Empty) continue;
                SwapContent(*tile, *below);
                // Drawn where it was; the drop brings it down.
                below->fDy -= m_vTileSize.y;
                moved = true;
            }
        }
        // The loop stops early once a pass moves nothing.
        if (!moved) break;
    }
}

void CGGameRotateMatchLevelObject::EndTurn() {
    // The store is turned only now, after the animated turn, so Render needs only the partial turn
    // angle while the turn is in progress.
    m_fTurnTime = 0.0f;
    m_nHoverDirection = 0;
    if (m_nState == State_TurnCCW) {
        RotateCounterClockwise();
        m_fBoardAngle -= kQuarterTurn;
    } else {
        RotateClockwise();
        m_fBoardAngle += kQuarterTurn;
    }
    // The fall starts from rest. The first Drop step is therefore zero, and only the speed grows
    // in that update.
    m_fDropSpeed = 0.0f;
    ApplyGravity();
    m_nState = State_Dropping;
}

void CGGameRotateMatchLevelObject::Drop(float dt) {
    // The step uses the speed from before this update's acceleration. With an acceleration of 3000
    // and dt = 0.02, the steps are 0, 1.2, 2.4 and so on.
    const float step = m_fDropSpeed * dt;
    int32_t falling = 0, landed = 0;
    for (SCell& cell : m_arrCells) {
        // Only loose tiles still above their cell (fDy < 0) count as falling.
        if (cell.nType != Cell_Loose || !(cell.fDy < 0.0f)) continue;
        ++falling;
        cell.fDy += step;
        // A tile whose offset is no longer a number (a time step or acceleration out of range)
        // lands rather than falling for ever.
        if (!(cell.fDy < 0.0f) || !std::isfinite(cell.fDy)) {
            // An overshoot is clamped to zero, so the tile comes to rest exactly on its cell, and
            // each landing plays the fix sound once.
            cell.fDy = 0.0f;
            ++landed;
            PlayGameSound(m_pSndFixTile);
        }
    }
    m_fDropSpeed += m_fDropAccel * dt;
    // When nothing was falling, 0 >= 0 holds, so a turn that drops no tile goes straight to the
    // match step.
    if (landed >= falling) FixGroups();
}

void CGGameRotateMatchLevelObject::FindGroup(int32_t row, int32_t column) {
    // The group from the last call is discarded even when the start cell is missing or already
    // visited.
    m_Group.Clear();
    const SCell* start = GetCell(row, column);
    if (!start || start->nVisited) return;
    // The marks are cleared before the fill, so marks left over from a loaded record cannot cut
    // the group short.
    ClearVisited();
    const uint8_t type = start->nType;
    // A cell joins the group when it exists, has the start cell's type and has not been taken yet.
    // Off-board coordinates return null here, which ends runs at the edges.
    auto joins = [&](int32_t r, int32_t c) {
        const SCell* cell = GetCell(r, c);
        return cell && cell->nType == type && !cell->nVisited;
    };
    auto take = [&](int32_t r, int32_t c) {
        // The stack takes the column first, so the coordinates are pushed as (c, r).
        m_Group.Push(c, r);
        GetCell(r, c)->nVisited = 1;
    };
    m_Work.Clear();
    m_Work.Push(column, row);
    int32_t c = 0, r = 0;
    // This is a scanline fill. Each popped seed is widened to the whole run of joining cells in
    // its row, and the rows above and below are then searched for new seeds.
    while (m_Work.Pop(c, r)) {
        int32_t left = c, right = c;
        // The run is taken leftwards from the seed, including the seed. A seed that is already
        // taken adds nothing here, and the rightward loop still picks up any untaken neighbours.
        for (int32_t x = c; joins(r, x); --x) {
            take(r, x);
            left = x;
        }
        for (int32_t x = c + 1; joins(r, x); ++x) {
            take(r, x);
            right = x;
        }
        // One pending seed per side: the last joining cell of each run of the row above (below).
        bool pending[2] = {false, false};
        int32_t seed[2] = {0, 0};
        // Walking across [left, right], a seed is pushed each time a joining run in the neighbour
        // row ends. A gap between runs therefore gives two seeds, not one.
        for (int32_t j = left; j <= right; ++j) {
            for (int32_t side = 0; side < 2; ++side) {
                const int32_t rr = side == 0 ? r - 1 : r + 1;
                if (joins(rr, j)) {
                    pending[side] = true;
                    seed[side] = j;
                } else if (pending[side]) {
                    m_Work.Push(seed[side], rr);
                    pending[side] = false;
                }
            }
        }
        // These are the runs that reach the right end of the span and so never see a non-joining
        // cell.
        if (pending[0]) m_Work.Push(seed[0], r - 1);
        if (pending[1]) m_Work.Push(seed[1], r + 1);
    }
    // The marks are cleared again, so every cell's mark is 0 between calls.
    ClearVisited();
}

void CGGameRotateMatchLevelObject::FixGroups() {
    m_nHoverDirection = 0;
    const int32_t rows = StoredRows();
    // The scan runs in row order. A tile frozen by an earlier group is no longer loose, so it is
    // not searched again.
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < m_nMatrixSize; ++c) {
            const SCell* cell = GetCell(r, c);
            if (!cell || cell->nType != Cell_Loose) continue;
            FindGroup(r, c);
            // With the default minimum of 4, three loose tiles in a row stay loose, and a group of
            // four or more all become fixed.
            if (m_Group.GetCount() >= m_nMinGroup) {
                for (const CGCellStack::SNode* node = m_Group.PeekTop(); node; node = node->pNext)
                    if (SCell* member = GetCell(node->nRow, node->nColumn)) member->nType = Cell_Fixed;
            }
            // A group that is too small is dropped here, and each of its other members will
            // rebuild it when the scan reaches it.
            m_Group.Clear();
        }
    }
    // OnTimeUpdate handles this state on the next update, returns to idle and then runs the win
    // test.
    m_nState = State_Matched;
}

void CGGameRotateMatchLevelObject::RaiseSolved() {
    // The completion is raised before the state changes.
    CompleteGame();
    m_nState = State_Solved;
}

void CGGameRotateMatchLevelObject::CheckWin() {
    // An already solved game raises no second completion.
    if (m_nState == State_Solved) return;
    for (const SCell& cell : m_arrCells)
        if (cell.nType == Cell_Loose) return;
    RaiseSolved();
}

void CGGameRotateMatchLevelObject::Restart() {
    // The board frame and gears go back to their starting angle along with the layout.
    m_fBoardAngle = 0.0f;
    m_fTurnTime = 0.0f;
    m_nState = State_Idle;
    for (SCell& cell : m_arrCells)
        cell.nType = cell.nInitType;
    // The completion is cleared, so the game can be solved again after a restart.
    ClearCompletion();
}

void CGGameRotateMatchLevelObject::Skip() {
    if (m_nState == State_Solved) return;
    // The solved layout is written over the current types, and RaiseSolved then completes the
    // game.
    for (SCell& cell : m_arrCells)
        cell.nType = cell.nTrueType;
    RaiseSolved();
}

bool CGGameRotateMatchLevelObject::OnCommandString(const CGString& command) {
    switch (MatchSkipOrReset(command)) {
        case EGameCommandWord::Skip:
            Skip();
            break;
        case EGameCommandWord::Reset:
            // A reset after the game is solved is ignored, so the solved layout stays on screen.
            if (m_nState != State_Solved) Restart();
            break;
        default:
            break;
    }
    // Every command counts as handled, including words that are not recognised.
    return true;
}

int32_t CGGameRotateMatchLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // A non-zero result from the base update is passed on at once, and nothing in this game
    // advances in that update.
    if (const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt)) return done;
    for (CGSpriteAnimation* animation : {m_pAnimCursorLeft, m_pAnimCursorRight})
        if (animation) UpdateSpriteAnimation(animation, dt, nullptr, nullptr);
    if (m_nState == State_Matched) {
        // The win test waits one update after the match step.
        m_nState = State_Idle;
        CheckWin();
        return 0;
    }
    if (m_nState == State_TurnCCW || m_nState == State_TurnCW) {
        // The turn time keeps the overshoot past m_fRotateTime until EndTurn resets it to zero.
        m_fTurnTime += dt;
        // Also ends a turn whose time is not a number.
        if (!(m_fTurnTime < m_fRotateTime)) EndTurn();
    }
    // A finished turn drops in the same update.
    if (m_nState == State_Dropping) Drop(dt);
    return 0;
}

// ---- Input ----

bool CGGameRotateMatchLevelObject::OnMouseLeave(float, float, uint32_t) {
    m_nHoverDirection = 0;
    return true;
}

bool CGGameRotateMatchLevelObject::OnMouseOver(float x, float, uint32_t) {
    m_nHoverDirection = 0;
    // The arrow shows only in play mode while idle. It points left for a pointer left of the
    // centre, and right otherwise, including exactly on the centre.
    if (!m_blEditMode && m_nState == State_Idle) m_nHoverDirection = x - m_vPos.x < 0.0f ? -1 : 1;
    return true;
}

bool CGGameRotateMatchLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // Presses only edit, and only while idle. In play mode the move starts on release instead.
    if (!m_blEditMode || m_nState != State_Idle) return true;
    int32_t row = 0, column = 0;
    SCell* cell = CellFromPoint(x, y, row, column) ? GetCell(row, column) : nullptr;
    // Only the current type changes. The start and solved layouts change only through the Save
    // Init state and Save True state commands.
    if (cell) cell->nType = static_cast<uint8_t>(cell->nType >= Cell_Loose ? 0 : cell->nType + 1);
    return true;
}

bool CGGameRotateMatchLevelObject::OnMouseLBtnUp(float x, float, uint32_t) {
    if (m_blEditMode || m_nState != State_Idle) return true;
    // The same left/right split as the hover decides the direction, so the arrow shown is the turn
    // that follows.
    BeginTurn(x - m_vPos.x < 0.0f ? -1 : 1);
    return true;
}

// ---- Drawing and resources ----

bool CGGameRotateMatchLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const float alpha = GetAlpha();
    float turn = 0.0f;
    // The partial angle runs from 0 to a quarter turn over the rotate time. With a rotate time of
    // 0.8 and 0.4 elapsed clockwise, it is π/4. A rotate time of zero gives no partial angle.
    if ((m_nState == State_TurnCCW || m_nState == State_TurnCW) && m_fRotateTime > 0.0f)
        turn = (m_nState == State_TurnCCW ? -1.0f : 1.0f) * (m_fTurnTime / m_fRotateTime) * kQuarterTurn;
    // The frame angle is the accumulated board angle plus the turn in progress. The frame and
    // gears use it, but the cells do not, because the store is already turned.
    const float frame = m_fBoardAngle + turn;
    auto draw = [&](CGExpSimpleGeometryR* geometry, const CGMatrix* m) {
        if (!geometry) return;
        if (m) {
            renderer->PushWorldMatrix();
            renderer->MultiplyWorldMatrix(*m);
        }
        geometry->RenderWithAlpha(renderer, alpha);
        if (m) renderer->PopWorldMatrix();
    };

    // The last PopWorldMatrix of this method closes what this call opened, so everything below is
    // drawn relative to m_vPos.
    PushPositionMatrix(renderer);
    const bool enabled = IsEnabled();
    if (enabled)
        draw(m_nHoverDirection == -1  ? m_pGeomArrowLeft
             : m_nHoverDirection == 1 ? m_pGeomArrowRight
                                      : nullptr,
             nullptr);

    const struct {
        CGExpSimpleGeometryR* pGeom;
        float fFactor;
        CGVec2 vPos;
    } gears[] = {{m_pGeomGear_1, m_fRotateFactorGear_1, m_vPosGear_1},
                 {m_pGeomGear_2, m_fRotateFactorGear_2, m_vPosGear_2}};
    // Each gear spins in place at its own position, by its factor times the frame angle. A factor
    // of -1 turns it against the board.
    for (const auto& gear : gears) {
        CGMatrix m;
        m.SetScaleRotateTranslate(CGVec3{1.0f, 1.0f, 1.0f}, CGVec3{0.0f, 0.0f, gear.fFactor * frame},
                                  CGVec3{gear.vPos.x, gear.vPos.y, 0.0f});
        draw(gear.pGeom, &m);
    }
    CGMatrix board;
    board.SetRotationZ(frame);
    draw(m_pGeomMtrxBase, &board);

    CGMatrix cells;
    // The cells take only the partial turn, because EndTurn re-indexes the store instead of
    // keeping an angle for it.
    cells.SetRotationZ(turn);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(cells);
    const int32_t rows = StoredRows();
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < m_nMatrixSize; ++c) {
            const SCell* cell = GetCell(r, c);
            if (!cell) continue;
            const CGVec2 at = GetCellCentre(r, c);
            CGMatrix m;
            if (cell->nType == Cell_Fixed) {
                m.SetTranslation(at.x, at.y, 0.0f);
                draw(m_pGeomCellStatic, &m);
            } else if (cell->nType == Cell_Loose) {
                // A loose tile adds its offset, so a falling tile is drawn above its cell until
                // fDy reaches zero.
                m.SetTranslation(at.x + cell->fDx, at.y + cell->fDy, 0.0f);
                draw(m_pGeomCellMovable, &m);
            } else if (cell->nType == Cell_Wall && m_blEditMode) {
                CGRect square;
                square.SetFromCenter(at, m_vTileSize.x * 0.5f, m_vTileSize.y * 0.5f, 0.0f);
                renderer->PushWorldMatrix();
                // The flat rectangle is drawn with the world matrix applied through the
                // fixed-function transforms. Push and pop keep that step local.
                renderer->ApplyFixedFunctionTransforms();
                renderer->DrawTexturedRect(nullptr, square, kWallColour, 0.0f, 0.0f, 1.0f, 1.0f);
                renderer->PopWorldMatrix();
            }
        }
    }
    renderer->PopWorldMatrix();

    if (enabled) {
        // The cursor follows the same hover direction as the arrow, so it appears only when a
        // release would start a turn.
        CGSpriteAnimation* cursor = m_nHoverDirection == -1  ? m_pAnimCursorLeft
                                    : m_nHoverDirection == 1 ? m_pAnimCursorRight
                                                             : nullptr;
        if (cursor) {
            SetSpriteAnimationAlpha(cursor, alpha);
            DrawSpriteAnimation(cursor, renderer);
        }
    }
    renderer->PopWorldMatrix();
    return true;
}

void CGGameRotateMatchLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // The cursor animations are not among the geometry slots, so they are recreated here after the
    // base class has handled the slots.
    CGGeometryGameLevelObject::OnRecreateResources(renderer, kind);
    for (CGSpriteAnimation* animation : {m_pAnimCursorLeft, m_pAnimCursorRight})
        if (animation) SpriteAnimationOnRecreateResources(animation, renderer, kind);
}

// This mirrors OnRecreateResources: the base class handles the slots, and this game frees the two
// cursor animations.
void CGGameRotateMatchLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGGeometryGameLevelObject::OnFreeResources(renderer, kind);
    for (CGSpriteAnimation* animation : {m_pAnimCursorLeft, m_pAnimCursorRight})
        if (animation) SpriteAnimationOnFreeResources(animation, renderer, kind);
}

// The cursor animations are created here after the base precache, since the base class does not
// hold them.
void CGGameRotateMatchLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGGeometryGameLevelObject::PrecacheResources(renderer, sound);
    for (CGSpriteAnimation* animation : {m_pAnimCursorLeft, m_pAnimCursorRight})
        if (animation) SpriteAnimationCreateResources(animation, renderer);
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameRotateMatchLevelObject)

void CGGameRotateMatchLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteVersion(w, state, kRotateMatchVersion);
    WriteGameNamesHead(w, *this, {&m_strSndRotateMtrxFilename, &m_strSndFixTileFilename});
    // Everything from here to the cells is read back in this exact order by ReadGame. Adding a
    // field means adding it at the same place on both sides.
    w.WriteInt32(m_nMatrixSize);
    w.WriteVec2(m_vTileSize);
    w.WriteInt32(m_nMinGroup);
    w.WriteInt32(m_nHoverDirection);
    w.WriteFloat(m_fDropSpeed);
    w.WriteFloat(m_fBoardAngle);
    w.WriteInt32(m_nState);
    w.WriteFloat(m_fDropAccel);
    w.WriteFloat(m_fRotateTime);
    w.WriteFloat(m_fTurnTime);
    w.WriteFloat(m_fRotateFactorGear_1);
    w.WriteFloat(m_fRotateFactorGear_2);
    w.WriteVec2(m_vPosGear_1);
    w.WriteVec2(m_vPosGear_2);
    // Geometry and animations go only into the level record. The state record carries the game
    // fields and cells alone.
    if (!state) {
        WriteGeometrySlots(w, GeometrySlots(), u"geometry");
        WriteGameAnimation(w, m_pAnimCursorLeft, u"cursor animation");
        WriteGameAnimation(w, m_pAnimCursorRight, u"cursor animation");
    }
    // Each cell writes all three layouts, its mark and both offsets, so a game saved mid-drop
    // resumes with tiles still in the air.
    WriteGridCells(w, m_arrCells, [&](const SCell& cell) {
        w.WriteByte(cell.nType);
        w.WriteByte(cell.nInitType);
        w.WriteByte(cell.nTrueType);
        w.WriteByte(cell.nVisited);
        w.WriteFloat(cell.fDx);
        w.WriteFloat(cell.fDy);
    });
}

void CGGameRotateMatchLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                            CGSndManager* sound, bool createResources) {
    // The version word is read and discarded; every record is read with the current layout.
    r.ReadInt32(); // any version reads
    ReadGameNamesHead(r, *this, {&m_strSndRotateMtrxFilename, &m_strSndFixTileFilename});
    m_nMatrixSize = r.ReadInt32();
    m_vTileSize = r.ReadVec2();
    m_nMinGroup = r.ReadInt32();
    m_nHoverDirection = r.ReadInt32();
    m_fDropSpeed = r.ReadFloat();
    m_fBoardAngle = r.ReadFloat();
    m_nState = r.ReadInt32();
    m_fDropAccel = r.ReadFloat();
    m_fRotateTime = r.ReadFloat();
    m_fTurnTime = r.ReadFloat();
    m_fRotateFactorGear_1 = r.ReadFloat();
    m_fRotateFactorGear_2 = r.ReadFloat();
    m_vPosGear_1 = r.ReadVec2();
    m_vPosGear_2 = r.ReadVec2();
    const int64_t grid = static_cast<int64_t>(m_nMatrixSize) * m_nMatrixSize;
    // A size check here fails the reader before the cell count is compared against N x N. The same
    // limit holds as in SetMatrixSize.
    if (r.Ok() && (m_nMatrixSize < 0 || grid > kMaxCells)) r.Fail(u"matrix size out of range");
    if (!state) {
        ReadGeometrySlots(r, GeometrySlots(), renderer, createResources, u"geometry");
        if (r.Ok())
            ReadGameAnimation(r, &m_pAnimCursorLeft, renderer, sound, createResources, u"cursor animation");
        if (r.Ok())
            ReadGameAnimation(r, &m_pAnimCursorRight, renderer, sound, createResources, u"cursor animation");
    }
    const int32_t cells = r.ReadListCount(12);
    // A count of zero is accepted, and a board of N x N empty cells is then built below. Any other
    // count must be exactly N x N.
    if (r.Ok() && cells > 0 && cells != grid) r.Fail(u"cell count other than N x N");
    ReadGridCells(r, cells, m_arrCells, [&](SCell& cell) {
        cell.nType = r.ReadByte();
        cell.nInitType = r.ReadByte();
        cell.nTrueType = r.ReadByte();
        cell.nVisited = r.ReadByte();
        cell.fDx = r.ReadFloat();
        cell.fDy = r.ReadFloat();
    });
    // After a failed read, no board is built and no sounds are loaded.
    if (!r.Ok()) return;
    // An empty store after a successful read means the record held no cells, so the board is
    // rebuilt empty at the size that was read.
    if (m_arrCells.empty()) ResizeBoard();
    LoadSounds();
}

bool CGGameRotateMatchLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGGeometryGameLevelObject::SaveState(main, second)) return false;
    // The base state goes to the main file first. The second stream then carries the two cursor
    // animations, in the order LoadState reads them.
    return WriteStateStream(second, RecordNames().szSaveState, [&](CGRecordWriter& s) {
        WriteGameAnimation(s, m_pAnimCursorLeft, u"cursor animation");
        WriteGameAnimation(s, m_pAnimCursorRight, u"cursor animation");
    });
}

bool CGGameRotateMatchLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                             CGSndManager* sound, int32_t flag) {
    if (!CGGeometryGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    return ReadStateStream(second, RecordNames().szLoadState, [&](CGRecordReader& s) {
        // The right cursor is read only after the left one has read cleanly. A non-zero flag lets
        // the animations create their resources as they load.
        ReadGameAnimation(s, &m_pAnimCursorLeft, renderer, sound, flag != 0, u"cursor animation");
        if (s.Ok())
            ReadGameAnimation(s, &m_pAnimCursorRight, renderer, sound, flag != 0, u"cursor animation");
    });
}

// ---- Properties ----

namespace {

using Game = CGGameRotateMatchLevelObject;

// A new size empties the whole board; a size whose board would be too large is refused.
bool SetMatrixSize(CEditParams* self, const void* value) {
    auto* game = static_cast<Game*>(self);
    const int32_t n = *static_cast<const int32_t*>(value);
    // The product is taken in 64 bits, so a very large size cannot wrap past the limit. At most
    // 256 x 256 cells are allowed, and a negative size is refused before anything changes.
    if (n < 0 || static_cast<int64_t>(n) * n > Game::kMaxCells) {
        WriteLog(u"CGGameRotateMatchLevelObject::SetParam: matrix size %d refused", n);
        return false;
    }
    game->m_nMatrixSize = n;
    // The new size empties every cell in all three layouts. The edited start and solved layouts
    // have to be saved again.
    return game->ResizeBoard();
}

} // namespace

// Each row exposes one member or command to the editor by name. The command rows run
// SaveInitState, SaveTrueState, Restart and Skip on the object.
constinit const CGParamRow CGGameRotateMatchLevelObject::s_paramRows[] = {
    ParamSection(u"Game Mtrx Rotate"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&Game::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&Game::m_rcGame>(),
    ParamRow(u"m_nMatrixSize", EPT_INT, u"Matrix Dimension")
        .Member<&Game::m_nMatrixSize>()
        .Set(&SetMatrixSize),
    ParamRow(u"m_vTileSize", EPT_VEC2, u"Tile size").Member<&Game::m_vTileSize>(),
    ParamRow(u"m_fRotateTime", EPT_FLOAT, u"Rotate Time").Member<&Game::m_fRotateTime>(),
    ParamRow(u"m_fDropAccel", EPT_FLOAT, u"Drop Accel").Member<&Game::m_fDropAccel>(),
    MiniGameSoundRow<&Game::m_strSndRotateMtrxFilename>(u"m_strSndRotateMtrxFilename", u"Snd Rotate"),
    MiniGameSoundRow<&Game::m_strSndFixTileFilename>(u"m_strSndFixTileFilename", u"Snd FixTile"),
    ParamRow(u"m_fRotateFactorGear_1", EPT_FLOAT, u"Rotate factor Gear 1")
        .Member<&Game::m_fRotateFactorGear_1>(),
    ParamRow(u"m_fRotateFactorGear_2", EPT_FLOAT, u"Rotate factor Gear 2")
        .Member<&Game::m_fRotateFactorGear_2>(),
    ParamRow(u"m_vPosGear_1", EPT_VEC2, u"Pos Gear 1").Member<&Game::m_vPosGear_1>(),
    ParamRow(u"m_vPosGear_2", EPT_VEC2, u"Pos Gear 2 ").Member<&Game::m_vPosGear_2>(),
    GameGeometryRow<&Game::m_pGeomCellStatic>(u"m_pGeomCellStatic", u"Geometry Static"),
    GameGeometryRow<&Game::m_pGeomCellMovable>(u"m_pGeomCellMovable", u"Geometry Movable"),
    GameGeometryRow<&Game::m_pGeomMtrxBase>(u"m_pGeomMtrxBase", u"Geometry Matrix"),
    GameGeometryRow<&Game::m_pGeomGear_1>(u"m_pGeomGear_1", u"Geometry Gear 1"),
    GameGeometryRow<&Game::m_pGeomGear_2>(u"m_pGeomGear_2", u"Geometry Gear 2"),
    GameGeometryRow<&Game::m_pGeomArrowLeft>(u"m_pGeomArrowLeft", u"Geometry Arrow Left"),
    GameGeometryRow<&Game::m_pGeomArrowRight>(u"m_pGeomArrowRight", u"Geometry Arrow Right"),
    GameAnimationRow<&Game::m_pAnimCursorLeft>(u"m_pAnimCursorLeft", u"Anim Cursor Left"),
    GameAnimationRow<&Game::m_pAnimCursorRight>(u"m_pAnimCursorRight", u"Anim Cursor Right"),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"Edit mode").Member<&Game::m_blEditMode>(),
    MiniGameCommandRow<&Game::SaveInitState>(u"m_btnSaveInitState", u"Save Init state"),
    MiniGameCommandRow<&Game::SaveTrueState>(u"m_btnSaveTrueState", u"Save True state"),
    MiniGameCommandRow<&Game::Restart>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&Game::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__Game Mtrx Rotate"),
};
// The table is built on CGLevelObject's parameter table, which ParamTable takes together with
// these rows.
constinit const CGParamTable CGGameRotateMatchLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

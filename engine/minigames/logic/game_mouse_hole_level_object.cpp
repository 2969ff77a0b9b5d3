// The mouse-hole maze.
#include "engine/minigames/logic/game_mouse_hole_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/effects/sprite_animation.h"
#include "engine/events/event_array.h"
#include "engine/events/scene_api.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_sprite_slot.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/objects/event_array_record.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cmath>
#include <cstdlib>

namespace DI20 {

namespace {

constexpr int32_t kMouseHoleVersion = 1;
// Rotation angles in radians, in quarter turns, indexed by m_nDirection: 0 (a step to the lower
// column) draws unrotated, 2 (higher column) half a turn, 1 (a row up) and 3 (a row down) a
// quarter and three quarters.
constexpr float kDirectionAngles[4] = {0.0f, 1.5707964f, 3.1415927f, 4.712389f};

// c + d, or -1 outside the index range.
int32_t Offset(int32_t c, int32_t d) {
    // The sum is taken in 64 bits so it cannot wrap; a negative sum, or one past the int32
    // maximum, gives -1, which GetCell and the path search treat as no cell.
    const int64_t v = static_cast<int64_t>(c) + d;
    return v >= 0 && v <= 0x7FFFFFFF ? static_cast<int32_t>(v) : -1;
}

} // namespace

CGGameMouseHoleLevelObject::CGGameMouseHoleLevelObject() : TGameResourceHost(u"mouse_hole_") {
    m_nCLSID = kClassID;
    // Only the tick flags are on at first; fade and done flags may be raised later. The lose event
    // array exists from construction.
    m_nFlags = kMiniGameTickOnlyFlags;
    m_nAvailableFlags = kMiniGameTickOnlyFlags | kMiniGameFadeFlags | kMiniGameDoneFlags;
    m_pOnLoseEvents = TRefPtr<CGEventArray>::Adopt(new CGEventArray);
}

CGGameMouseHoleLevelObject::~CGGameMouseHoleLevelObject() {
    // The call is qualified, so it runs this class's CleanUp without virtual dispatch.
    CGGameMouseHoleLevelObject::CleanUp();
}

void CGGameMouseHoleLevelObject::CleanUp() {
    CGMiniGameLevelObject::CleanUp();
    // After cleanup the flags become the ticked set, and the done flags are no longer among the
    // available ones.
    m_nFlags = kMiniGameTickedFlags;
    m_nAvailableFlags = kMiniGameTickedFlags | kMiniGameFadeFlags;
    m_strID.Empty();
    m_vPos = CGVec3{};
    m_pCheeseGeometry = nullptr;
    // Each animation is cleared through ClearSpriteAnimation before its reference is dropped; an
    // empty slot skips the clear.
    for (TRefPtr<CGSpriteAnimation>* slot : {&m_pMouseRunAnim, &m_pMouseStandAnim}) {
        if (*slot) ClearSpriteAnimation(*slot);
        *slot = nullptr;
    }
    ReleaseGameSound(m_pWrongSnd);
    ReleaseGameSound(m_pEatenSnd);
    DropEventArray(m_pOnLoseEvents);
    // Cells and home path are freed; the search buffers m_arrFront and m_arrNext are left as they
    // are.
    m_arrCells.FreeBuffer();
    m_arrHomePath.FreeBuffer();
}

bool CGGameMouseHoleLevelObject::LoadSounds() {
    // Both sounds are loaded even when the first fails; the result is true only when both loads
    // succeed.
    const bool wrong = LoadGameSound(m_pWrongSnd, m_strWrongSndFilename);
    return LoadGameSound(m_pEatenSnd, m_strCheeseEatenSndFilename) && wrong;
}

// ---- The grid ----

void CGGameMouseHoleLevelObject::ResizeGrid() {
    // The old cells are freed first, so rows or columns of zero or less, or a product over
    // kMaxCells, leave an empty grid; the 64-bit product keeps 70000 x 70000 from wrapping.
    m_arrCells.FreeBuffer();
    const int64_t n = static_cast<int64_t>(m_nRows) * m_nCols;
    if (m_nRows <= 0 || m_nCols <= 0 || n > kMaxCells) return;
    m_arrCells.Reserve(static_cast<uint32_t>(n));
    // Every cell starts closed with distance 0.
    for (int64_t i = 0; i < n; ++i)
        m_arrCells.Add(SMouseHoleCell{0, 0});
}

SMouseHoleCell* CGGameMouseHoleLevelObject::GetCell(int32_t index) {
    // Negative indexes, including the -1 of Offset and CellAt, give null without reaching the
    // array.
    return index < 0 ? nullptr : m_arrCells.GetItemPtr(static_cast<uint32_t>(index));
}

bool CGGameMouseHoleLevelObject::IsCellOpen(int32_t index) const {
    const SMouseHoleCell* cell = index < 0 ? nullptr : m_arrCells.GetItemPtr(static_cast<uint32_t>(index));
    return cell && cell->nOpen != 0;
}

void CGGameMouseHoleLevelObject::SetCellOpen(int32_t row, int32_t column, bool open) {
    if (SMouseHoleCell* cell = GetCell(Index(row, column))) cell->nOpen = open ? 1 : 0;
}

// The grid is centred on m_vPos, so x is shifted by half the grid width before the division by the
// tile width. Example: 4 columns 10 wide at m_vPos.x 0 give (20 + 5) / 10 = 2.5, column 2, for x
// 5.
int32_t CGGameMouseHoleLevelObject::CellAt(float x, float y) const {
    // Zero tile sizes give no cell instead of a division by zero.
    if (m_fTileWidth == 0.0f || m_fTileHeight == 0.0f) return -1;
    const float column =
        std::trunc((static_cast<float>(m_nCols) * m_fTileWidth * 0.5f + x - m_vPos.x) / m_fTileWidth);
    const float row =
        std::trunc((static_cast<float>(m_nRows) * m_fTileHeight * 0.5f + y - m_vPos.y) / m_fTileHeight);
    // Results of 1e6 or more in size, or NaN, give no cell, so the int conversion stays defined.
    if (!(std::fabs(column) < 1e6f) || !(std::fabs(row) < 1e6f)) return -1;
    return Index(static_cast<int32_t>(row), static_cast<int32_t>(column));
}

// Breadth-first search from s over open cells: each cell's nDistance gets the layer at which it
// was reached, until a layer touches t. Returns the number of layers, the steps from s to t, or
// -1. limit of 0 or more caps the layers searched (0 finds nothing), -1 leaves them uncapped, and
// limit above 0 also rejects pairs whose row plus column difference exceeds it. With path, the
// cells from t's neighbour back to s are filled in.
int32_t CGGameMouseHoleLevelObject::FindPath(int32_t s, int32_t t, int32_t limit,
                                             TValueArray<int32_t>* path) {
    if (path) path->ResetValues();
    // Without columns there is no path, and the divisions below would divide by zero.
    if (m_nCols <= 0) return -1;
    // Distances of an earlier search are wiped, since NextCellToward reads them after the search.
    for (uint32_t i = 0; i < m_arrCells.GetCount(); ++i)
        m_arrCells.GetItemPtr(i)->nDistance = -1;
    if (limit > 0 && std::abs(s / m_nCols - t / m_nCols) + std::abs(s % m_nCols - t % m_nCols) > limit)
        return -1;
    m_arrFront.ResetValues();
    m_arrFront.Add(s);
    // The start gets distance 0 only when open; a closed start is still searched from, but the
    // walk back then stops one cell short of it.
    if (SMouseHoleCell* start = GetCell(s); start && start->nOpen) start->nDistance = 0;
    bool found = false;
    int32_t layer = 1;
    for (;; ++layer) {
        if (limit >= 0 && layer - 1 >= limit) return -1;
        m_arrNext.ResetValues();
        for (uint32_t f = 0; f < m_arrFront.GetCount(); ++f) {
            const int32_t c = m_arrFront.GetAt(f);
            const int32_t row = c / m_nCols, column = c % m_nCols;
            // Each neighbour is -1 where the grid ends, so columns do not wrap across the ends of
            // rows.
            const int32_t neighbours[4] = {column + 1 < m_nCols ? c + 1 : -1, column > 0 ? c - 1 : -1,
                                           row + 1 < m_nRows ? Offset(c, m_nCols) : -1,
                                           row > 0 ? Offset(c, -m_nCols) : -1};
            for (int32_t n : neighbours) {
                SMouseHoleCell* cell = GetCell(n);
                if (!cell) continue;
                // t counts as found whenever it is reached as a neighbour, even when closed, while
                // only open cells not reached before join the next layer.
                if (n == t) found = true;
                if (cell->nOpen && cell->nDistance == -1) {
                    cell->nDistance = layer;
                    m_arrNext.Add(n);
                }
            }
        }
        // The whole layer is finished before stopping, so every cell at that distance has its
        // distance; the search ends when t is found or a layer adds no cells.
        if (m_arrNext.GetCount() == 0 || found) break;
        m_arrFront.ResetValues();
        for (uint32_t i = 0; i < m_arrNext.GetCount(); ++i)
            m_arrFront.Add(m_arrNext.GetAt(i));
    }
    if (!found) return -1;
    if (path) {
        // The walk from t follows neighbours at distances layer-1 down to 0. Example: s and t two
        // cells apart in a row give layer 2, and the path is the middle cell, then s.
        for (int32_t d = layer - 1, c = t; d >= 0; --d) {
            c = NextCellToward(c, d);
            if (c < 0) break;
            path->Add(c);
        }
    }
    return layer;
}

// The first neighbour whose nDistance equals distance is returned, checked up, down, left, right;
// this order decides between equally near cells, and -1 means none.
int32_t CGGameMouseHoleLevelObject::NextCellToward(int32_t c, int32_t distance) const {
    if (m_nCols <= 0 || c < 0) return -1;
    const int32_t row = c / m_nCols, column = c % m_nCols;
    const int32_t neighbours[4] = {row > 0 ? Offset(c, -m_nCols) : -1,
                                   row + 1 < m_nRows ? Offset(c, m_nCols) : -1, column > 0 ? c - 1 : -1,
                                   column + 1 < m_nCols ? c + 1 : -1};
    for (int32_t n : neighbours) {
        const SMouseHoleCell* cell = n < 0 ? nullptr : m_arrCells.GetItemPtr(static_cast<uint32_t>(n));
        if (cell && cell->nDistance == distance) return n;
    }
    return -1;
}

// ---- The mouse ----

void CGGameMouseHoleLevelObject::MoveMouseTo(int32_t index) {
    // Needs m_nCols above zero. m_vSlide is the offset from the new cell back to the old one in
    // world units. Example: from column 3 to 4 with tiles 32 wide gives slide.x -32.
    const int32_t row = index / m_nCols, column = index % m_nCols;
    m_vSlide = CGVec2{static_cast<float>(m_nMouseCol - column) * m_fTileWidth,
                      static_cast<float>(m_nMouseRow - row) * m_fTileHeight};
    m_nMouseRow = row;
    m_nMouseCol = column;
}

bool CGGameMouseHoleLevelObject::StepMouse(int32_t next) {
    // A mouse without a speed does not move (a step would last for ever).
    if (!(m_fMouseSpeed > 0.0f)) return false;
    const int32_t c = Index(m_nMouseRow, m_nMouseCol);
    // A next cell that is none of the four neighbours keeps the old direction.
    if (next == c - 1) m_nDirection = 0;
    if (next == c + 1) m_nDirection = 2;
    if (next == Offset(c, m_nCols)) m_nDirection = 3;
    if (next == Offset(c, -m_nCols)) m_nDirection = 1;
    // A step lasts 1/m_fMouseSpeed seconds: speed 2 gives 0.5 s per cell.
    m_fTimer = 1.0f / m_fMouseSpeed;
    MoveMouseTo(next);
    return true;
}

bool CGGameMouseHoleLevelObject::StepTowardCheese() {
    // The slide is cleared first, so a refused step leaves the mouse drawn on its own cell.
    m_vSlide = CGVec2{};
    // Distances are measured from the cheese, so the mouse's neighbour at distance n-1 is one cell
    // nearer. Example: cheese three steps away gives n 3 and a step to the neighbour at distance
    // 2. m_nNorm limits the search: 0 never finds the cheese, a negative value never limits it.
    const int32_t n =
        FindPath(Index(m_nCheeseRow, m_nCheeseCol), Index(m_nMouseRow, m_nMouseCol), m_nNorm, nullptr);
    if (n < 0) return false;
    const int32_t next = NextCellToward(Index(m_nMouseRow, m_nMouseCol), n - 1);
    if (next < 0 || !(m_fMouseSpeed > 0.0f)) return false;
    m_nAction = Action_Chase;
    StepMouse(next);
    // Reaching the cheese's cell only sets m_blEnteringCheese, which stops the player moving the
    // cheese away; the eating happens in CheckCheeseEaten when the step's time is up.
    if (m_nMouseRow == m_nCheeseRow && m_nMouseCol == m_nCheeseCol) m_blEnteringCheese = true;
    return true;
}

// Stand waits m_fMouseStandDelay; Chase takes one step toward the cheese or stands; any other
// action walks home. The first home call finds the path from the start cell to the mouse, later
// calls while already walking home advance one cell along it, and a mouse already at the start or
// without a path stands.
void CGGameMouseHoleLevelObject::SetMouseAction(int32_t action) {
    if (action == Action_Stand) {
        m_fTimer = m_fMouseStandDelay;
        m_vSlide = CGVec2{};
        m_nAction = Action_Stand;
        return;
    }
    if (action == Action_Chase) {
        if (!StepTowardCheese()) SetMouseAction(Action_Stand);
        return;
    }
    if (m_nAction == Action_Home) {
        // Already walking home: move on to the next path cell.
        ++m_nPathIndex;
    } else {
        m_vSlide = CGVec2{};
        if (m_nMouseRow == m_nStartMouseRow && m_nMouseCol == m_nStartMouseCol) {
            SetMouseAction(Action_Stand);
            return;
        }
        if (FindPath(Index(m_nStartMouseRow, m_nStartMouseCol), Index(m_nMouseRow, m_nMouseCol), -1,
                     &m_arrHomePath) < 0) {
            SetMouseAction(Action_Stand);
            return;
        }
        m_nPathIndex = 0;
        m_nAction = Action_Home;
    }
    // Past the path's end, the start cell reached, or with a step refused for want of speed, the
    // mouse stands.
    if (m_nPathIndex < 0 || m_nPathIndex >= static_cast<int32_t>(m_arrHomePath.GetCount()) ||
        !StepMouse(m_arrHomePath.GetAt(static_cast<uint32_t>(m_nPathIndex))))
        SetMouseAction(Action_Stand);
}

bool CGGameMouseHoleLevelObject::CheckCheeseEaten() {
    // The cheese is eaten only once, when mouse and cheese share a cell and it is still there.
    if (m_nMouseRow != m_nCheeseRow || m_nMouseCol != m_nCheeseCol || m_blCheeseGone) return false;
    m_blCheeseGone = true;
    SetMouseAction(Action_Stand);
    PlayGameSound(m_pEatenSnd);
    // Lose events are sent only when there are any and the object has a frame; GetLogicVM's
    // reference is adopted, and the array is held by a local reference while the events go out.
    if (m_pOnLoseEvents && m_pOnLoseEvents->GetCount() > 0 && m_pFrame) {
        TRefPtr<IGLogicVM> vm = TRefPtr<IGLogicVM>::Adopt(GetLogicVM());
        TRefPtr<CGEventArray> events(m_pOnLoseEvents);
        if (vm) events->SendEvents(vm.Get(), m_pFrame.Get());
    }
    return true;
}

int32_t CGGameMouseHoleLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t result = CGMiniGameLevelObject::OnTimeUpdate(tickId, dt);
    // Holds a reference to the object itself until the update returns, whatever the sent events
    // do.
    TRefPtr<CGGameMouseHoleLevelObject> hold(this);
    // The run animation advances by dt times the speed, so its frames keep pace with the cells
    // crossed; without speed it stays still.
    if (m_pMouseRunAnim)
        UpdateSpriteAnimation(m_pMouseRunAnim, m_fMouseSpeed > 0.0f ? dt * m_fMouseSpeed : 0.0f, nullptr,
                              nullptr);
    if (m_pMouseStandAnim) UpdateSpriteAnimation(m_pMouseStandAnim, dt, nullptr, nullptr);
    switch (m_nAction) {
        // When a step's time is up: on the finish cell the game is done and won; otherwise the
        // cheese is eaten if reached, or another step is taken, or the mouse stands.
        case Action_Chase:
            m_fTimer -= dt;
            if (m_fTimer > 0.0f) break;
            if (m_nMouseRow == m_nFinishRow && m_nMouseCol == m_nFinishCol) {
                ChangeFlags(kMiniGameDoneFlags, 0);
                SetMouseAction(Action_Stand);
                m_blWon = m_blCheeseGone = true;
            } else if (!CheckCheeseEaten() && !StepTowardCheese()) {
                SetMouseAction(Action_Stand);
            }
            break;
        // Each finished home step first tries to chase again, so the mouse turns back as soon as
        // the cheese is within reach; otherwise it takes the next home cell.
        case Action_Home:
            m_fTimer -= dt;
            if (m_fTimer > 0.0f) break;
            if (!StepTowardCheese()) SetMouseAction(Action_Home);
            break;
        // Standing: once won or eaten the mouse stays; otherwise after the stand delay it tries to
        // chase, and walks home when the cheese is out of reach, standing again if it is already
        // at the start.
        default:
            if (m_blWon || m_blCheeseGone) break;
            m_fTimer -= dt;
            if (m_fTimer > 0.0f) break;
            if (!StepTowardCheese()) SetMouseAction(Action_Home);
            break;
    }
    return result;
}

void CGGameMouseHoleLevelObject::Start() {
    // Zero rows or columns leave the game as it was.
    if (static_cast<int64_t>(m_nRows) * m_nCols == 0) return;
    m_nMouseRow = m_nStartMouseRow;
    m_nMouseCol = m_nStartMouseCol;
    m_nCheeseRow = m_nStartCheeseRow;
    m_nCheeseCol = m_nStartCheeseCol;
    m_blWon = m_blCheeseGone = m_blEnteringCheese = false;
    // The mouse waits m_fMouseStandDelay before its first chase.
    SetMouseAction(Action_Stand);
}

void CGGameMouseHoleLevelObject::Skip() {
    // Mouse and cheese are put on the finish cell and the game is marked won before CompleteGame.
    m_nMouseRow = m_nCheeseRow = m_nFinishRow;
    m_nMouseCol = m_nCheeseCol = m_nFinishCol;
    m_blWon = true;
    SetMouseAction(Action_Stand);
    CompleteGame();
}

// ---- Input ----

bool CGGameMouseHoleLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // Clicks act only in editing mode, where they toggle the clicked cell; any value other than 1
    // counts as closed and becomes 1.
    if (!m_blEditingMode) return false;
    if (SMouseHoleCell* cell = GetCell(CellAt(x, y))) cell->nOpen = cell->nOpen == 1 ? 0 : 1;
    return true;
}

bool CGGameMouseHoleLevelObject::OnCommandString(const CGString& command) {
    struct SMove {
        const char16_t* word;
        int32_t dRow, dCol;
    };
    static constexpr SMove kMoves[] = {{u"left", 0, -1}, {u"right", 0, 1}, {u"up", -1, 0}, {u"down", 1, 0}};
    const SMove* move = nullptr;
    for (const SMove& m : kMoves)
        if (!move && command.Compare(m.word) == 0) move = &m;
    // Words other than the four moves go to the base first; then reset restarts the game and
    // anything else is unhandled.
    if (!move) {
        if (CGMiniGameLevelObject::OnCommandString(command)) return true;
        if (command.Compare(u"reset") != 0) return false;
        Start();
        return true;
    }
    const int32_t row = m_nCheeseRow + move->dRow, column = m_nCheeseCol + move->dCol;
    const bool inside = row >= 0 && row < m_nRows && column >= 0 && column < m_nCols;
    SMouseHoleCell* cell = GetCell(Index(row, column));
    // Every move word counts as handled, even when the move is refused: off the grid, after a win,
    // after the cheese is eaten, or with no cell.
    if (inside && !m_blWon && !m_blCheeseGone && cell) {
        // A closed cell plays the wrong sound; an open one moves the cheese unless the mouse is
        // already stepping onto it, and a move onto the mouse's cell eats it at once.
        if (!cell->nOpen) {
            if (m_pWrongSnd) m_pWrongSnd->Play(true);
        } else if (!m_blEnteringCheese) {
            m_nCheeseRow = row;
            m_nCheeseCol = column;
            CheckCheeseEaten();
        }
    }
    return true;
}

// ---- Placing and drawing ----

bool CGGameMouseHoleLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    // The grid centred on m_vPos, or on its world position when world is set, half the grid's size
    // each way.
    CGVec3 at = m_vPos;
    if (world) GetWorldPos(at);
    const float hw = static_cast<float>(m_nCols) * m_fTileWidth * 0.5f;
    const float hh = static_cast<float>(m_nRows) * m_fTileHeight * 0.5f;
    *out = CGRect{at.x - hw, at.y - hh, at.x + hw, at.y + hh, at.z};
    return true;
}

bool CGGameMouseHoleLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const float w = m_fTileWidth, h = m_fTileHeight;
    CGVec3 corner{m_vPos.x - static_cast<float>(m_nCols) * w / 2.0f,
                  m_vPos.y - static_cast<float>(m_nRows) * h / 2.0f, m_vPos.z};
    // While m_fVibroTime is positive the corner gets a fresh random offset in x and y on every
    // draw.
    if (m_fVibroTime > 0.0f) {
        corner.x += static_cast<float>(RandomValue()) / 32768.0f * 2.0f - 1.0f;
        corner.y += static_cast<float>(RandomValue()) / 32768.0f * 2.0f - 1.0f;
    }
    // Everything below is drawn relative to the grid's top-left corner, so cell (r, c) spans
    // c*w..(c+1)*w and r*h..(r+1)*h.
    CGMatrix place;
    place.SetTranslation(corner.x, corner.y, corner.z);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(place);
    // Editing mode draws only the grid lines (at most 4097 each way) and a fill over every cell
    // whose nOpen is exactly 1; cheese and mouse are left out, and the matrix is popped before
    // returning.
    if (m_blEditingMode) {
        renderer->ApplyFixedFunctionTransforms();
        const float right = static_cast<float>(m_nCols) * w, bottom = static_cast<float>(m_nRows) * h;
        for (int32_t r = 0; r <= m_nRows && r <= 4096; ++r)
            renderer->DrawLine(CGVec3{0.0f, static_cast<float>(r) * h, 0.0f},
                               CGVec3{right, static_cast<float>(r) * h, 0.0f}, 0xFF00FF00u);
        for (int32_t c = 0; c <= m_nCols && c <= 4096; ++c)
            renderer->DrawLine(CGVec3{static_cast<float>(c) * w, 0.0f, 0.0f},
                               CGVec3{static_cast<float>(c) * w, bottom, 0.0f}, 0xFF00FF00u);
        for (int32_t i = 0; i < GetCellCount() && m_nCols > 0; ++i) {
            if (m_arrCells.GetItemPtr(static_cast<uint32_t>(i))->nOpen != 1) continue;
            const float x = static_cast<float>(i % m_nCols) * w, y = static_cast<float>(i / m_nCols) * h;
            renderer->DrawTexturedRect(nullptr, CGRect{x, y, x + w, y + h, 0.0f}, 0x96FF0000u, 0.0f, 0.0f,
                                       1.0f, 1.0f);
        }
        renderer->PopWorldMatrix();
        return true;
    }
    const bool moving = m_nAction == Action_Chase || m_nAction == Action_Home;
    // Only a moving mouse turns to its direction; a standing one is drawn unrotated.
    const float angle =
        moving && m_nDirection >= 0 && m_nDirection < 4 ? kDirectionAngles[m_nDirection] : 0.0f;
    if (!m_blCheeseGone && m_pCheeseGeometry) {
        CGMatrix cheese;
        cheese.SetTranslation(static_cast<float>(m_nCheeseCol) * w + w / 2.0f,
                              static_cast<float>(m_nCheeseRow) * h + h / 2.0f, 0.0f);
        renderer->PushWorldMatrix();
        renderer->MultiplyWorldMatrix(cheese);
        m_pCheeseGeometry->Render(renderer);
        renderer->PopWorldMatrix();
    }
    // s runs from 1 at the start of a step down to 0, so the mouse is drawn at its old cell first
    // and arrives at the new one as the timer ends; Stand clears the slide, so the timer then
    // moves nothing. Example: speed 2 and timer 0.25 give s 0.5, halfway.
    const float s = m_fTimer * m_fMouseSpeed;
    CGMatrix mouse;
    mouse.SetScaleRotateTranslate(CGVec3{1.0f, 1.0f, 1.0f}, CGVec3{0.0f, 0.0f, angle},
                                  CGVec3{static_cast<float>(m_nMouseCol) * w + w / 2.0f + m_vSlide.x * s,
                                         static_cast<float>(m_nMouseRow) * h + h / 2.0f + m_vSlide.y * s,
                                         0.0f});
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(mouse);
    // The run animation while moving, the standing one otherwise; an empty slot draws nothing.
    if (CGSpriteAnimation* animation = moving ? m_pMouseRunAnim : m_pMouseStandAnim)
        DrawSpriteAnimation(animation, renderer);
    renderer->PopWorldMatrix();
    // This second pop matches the push for the grid corner.
    renderer->PopWorldMatrix();
    return true;
}

void CGGameMouseHoleLevelObject::PassResources(CGERenderer* renderer, int32_t kind, EGameResourceStep step) {
    // The base's resources pass first, then both animations', with the same kind and step.
    TGameResourceHost::PassResources(renderer, kind, step);
    PassSpriteAnimResources({m_pMouseRunAnim, m_pMouseStandAnim}, renderer, kind, step);
}

CGLevelObject* CGGameMouseHoleLevelObject::Clone() {
    // Settings, sound names (then loaded), the cheese geometry, cloned animations, a copy of the
    // lose events and the cells go to the clone before CopyFrom.
    auto* clone = new CGGameMouseHoleLevelObject();
    clone->m_strID.Assign(m_strID);
    clone->m_vPos = m_vPos;
    clone->SetServices(m_pRenderer, m_pSndManager);
    clone->m_strWrongSndFilename.Assign(m_strWrongSndFilename);
    clone->m_strCheeseEatenSndFilename.Assign(m_strCheeseEatenSndFilename);
    clone->LoadSounds();
    clone->m_pCheeseGeometry.Reset(m_pCheeseGeometry);
    if (m_pMouseRunAnim)
        clone->m_pMouseRunAnim = TRefPtr<CGSpriteAnimation>::Adopt(CloneSpriteAnimation(m_pMouseRunAnim));
    if (m_pMouseStandAnim)
        clone->m_pMouseStandAnim = TRefPtr<CGSpriteAnimation>::Adopt(CloneSpriteAnimation(m_pMouseStandAnim));
    clone->m_fTileWidth = m_fTileWidth;
    clone->m_fTileHeight = m_fTileHeight;
    clone->m_nRows = m_nRows;
    clone->m_nCols = m_nCols;
    clone->m_nStartCheeseRow = m_nStartCheeseRow;
    clone->m_nStartCheeseCol = m_nStartCheeseCol;
    clone->m_nStartMouseRow = m_nStartMouseRow;
    clone->m_nStartMouseCol = m_nStartMouseCol;
    clone->m_fMouseSpeed = m_fMouseSpeed;
    clone->m_fMouseStandDelay = m_fMouseStandDelay;
    clone->m_nFinishRow = m_nFinishRow;
    clone->m_nFinishCol = m_nFinishCol;
    clone->m_nNorm = m_nNorm;
    // The clone's own array from its constructor is released before the copy of this one is
    // adopted.
    clone->m_pOnLoseEvents = nullptr;
    clone->m_pOnLoseEvents = TRefPtr<CGEventArray>::Adopt(CGEventArray::CreateCopy(m_pOnLoseEvents));
    clone->m_arrCells.Reserve(m_arrCells.GetCount());
    for (uint32_t i = 0; i < m_arrCells.GetCount(); ++i)
        clone->m_arrCells.Add(m_arrCells.GetAt(i));
    clone->CopyFrom(this);
    return clone;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameMouseHoleLevelObject)

void CGGameMouseHoleLevelObject::WriteMedia(CGRecordWriter& w) {
    // The order here must match ReadMedia.
    WriteGameGeometry(w, m_pCheeseGeometry, u"cheese geometry");
    WriteGameAnimation(w, m_pMouseRunAnim, u"running animation");
    WriteGameAnimation(w, m_pMouseStandAnim, u"standing animation");
}

void CGGameMouseHoleLevelObject::ReadMedia(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound,
                                           bool build) {
    ReadGameGeometry(r, &m_pCheeseGeometry, renderer, build, u"cheese geometry");
    ReadGameAnimation(r, &m_pMouseRunAnim, renderer, sound, build, u"running animation");
    ReadGameAnimation(r, &m_pMouseStandAnim, renderer, sound, build, u"standing animation");
}

void CGGameMouseHoleLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteGameHead(w, state, kMouseHoleVersion);
    w.WriteString(m_strWrongSndFilename);
    w.WriteString(m_strCheeseEatenSndFilename);
    w.WriteFloat(m_fTileWidth);
    w.WriteFloat(m_fTileHeight);
    // Thirteen ints in a fixed order that ReadGame repeats.
    for (int32_t v : {m_nRows, m_nCols, m_nStartCheeseRow, m_nStartCheeseCol, m_nCheeseRow, m_nCheeseCol,
                      m_nStartMouseRow, m_nStartMouseCol, m_nMouseRow, m_nMouseCol, m_nFinishRow,
                      m_nFinishCol, m_nAction})
        w.WriteInt32(v);
    w.WriteFloat(m_fMouseSpeed);
    w.WriteFloat(m_fMouseStandDelay);
    w.WriteInt32(m_nNorm);
    w.WriteBool8(m_blWon);
    // The state record keeps the geometry and the animations in its second stream.
    if (!state) WriteMedia(w);
    // The count, then nOpen and nDistance of each cell.
    w.WriteInt32(GetCellCount());
    for (uint32_t i = 0; i < m_arrCells.GetCount(); ++i) {
        w.WriteInt32(m_arrCells.GetAt(i).nOpen);
        w.WriteInt32(m_arrCells.GetAt(i).nDistance);
    }
    // The lose events need the writer's file; without one the writer is failed.
    if (CGFile* file = w.GetFile()) {
        WriteEventArrayRecord(w, *file, m_pOnLoseEvents);
    } else {
        w.Fail(u"lose events");
    }
}

void CGGameMouseHoleLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                          CGSndManager* sound, bool createResources) {
    // The version is read but does not change what follows.
    ReadGameHead(r, state, kMouseHoleVersion);
    r.ReadString(m_strWrongSndFilename);
    r.ReadString(m_strCheeseEatenSndFilename);
    m_fTileWidth = r.ReadFloat();
    m_fTileHeight = r.ReadFloat();
    for (int32_t* v : {&m_nRows, &m_nCols, &m_nStartCheeseRow, &m_nStartCheeseCol, &m_nCheeseRow,
                       &m_nCheeseCol, &m_nStartMouseRow, &m_nStartMouseCol, &m_nMouseRow, &m_nMouseCol,
                       &m_nFinishRow, &m_nFinishCol, &m_nAction})
        *v = r.ReadInt32();
    m_fMouseSpeed = r.ReadFloat();
    m_fMouseStandDelay = r.ReadFloat();
    m_nNorm = r.ReadInt32();
    m_blWon = r.ReadBool8();
    if (!state) ReadMedia(r, renderer, sound, createResources);
    // The saved cells replace the grid, read only while the reader stays Ok; rows times columns
    // are not compared with their count.
    m_arrCells.FreeBuffer();
    const int32_t cells = r.ReadListCount(8);
    if (cells > 0) m_arrCells.Reserve(static_cast<uint32_t>(cells));
    for (int32_t i = 0; i < cells && r.Ok(); ++i) {
        const int32_t open = r.ReadInt32();
        const int32_t distance = r.ReadInt32();
        m_arrCells.Add(SMouseHoleCell{open, distance});
    }
    CGFile* file = r.GetFile();
    if (!file) {
        r.Fail(u"lose events");
        return;
    }
    ReadEventArrayRecord(r, *file, m_pOnLoseEvents);
    if (!r.Ok()) return;
    // A saved game's mouse acts at its first update.
    m_fTimer = 0.0f;
    // Slide, entering flag and home path are not saved, so they are reset; a restored walk home,
    // with no path, ends in Stand at its first update unless the cheese is within reach.
    m_vSlide = CGVec2{};
    m_blEnteringCheese = false;
    m_arrHomePath.ResetValues();
    SetServices(renderer, sound);
    LoadSounds();
}

bool CGGameMouseHoleLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    // The geometry and animations that the state record leaves out are written to the second file.
    return WriteStateStream(second, RecordNames().szSaveState, [&](CGRecordWriter& w) { WriteMedia(w); });
}

bool CGGameMouseHoleLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                           CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    // Reads the geometry and animations from the second file, building them only when flag is
    // non-zero.
    return ReadStateStream(second, RecordNames().szLoadState,
                           [&](CGRecordReader& r) { ReadMedia(r, renderer, sound, flag != 0); });
}

// ---- Properties ----

namespace {

// Rows and columns above 0 rebuild the grid; others are ignored.
template <int32_t CGGameMouseHoleLevelObject::*M>
constexpr CGParamRow GridSizeRow(const char16_t* name, const char16_t* caption) {
    // Values of zero or less are accepted but ignored; any other value rebuilds the grid, so every
    // cell starts closed again.
    return ParamRow(name, EPT_INT, caption).Member<M>().Set([](CEditParams* self, const void* value) -> bool {
        const int32_t v = *static_cast<const int32_t*>(value);
        if (v <= 0) return true;
        auto* game = static_cast<CGGameMouseHoleLevelObject*>(self);
        game->*M = v;
        game->ResizeGrid();
        return true;
    });
}

// Only sprite animation objects, or null to empty the slot, are taken; Get hands out the raw
// pointer.
template <TRefPtr<CGSpriteAnimation> CGGameMouseHoleLevelObject::*M>
constexpr CGParamRow AnimationRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(CGSpriteAnimation::kClassID)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<CGGameMouseHoleLevelObject*>(self)->*M;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            if (object && object->GetClassID() != CGSpriteAnimation::kClassID) return false;
            (static_cast<CGGameMouseHoleLevelObject*>(self)->*M)
                .Reset(static_cast<CGSpriteAnimation*>(object));
            return true;
        });
}

template <int32_t CGGameMouseHoleLevelObject::*M>
constexpr CGParamRow IntRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_INT, caption).Member<M>();
}

} // namespace

// Start and Skip are offered as editor commands; the lose events row can be read but its setter
// always refuses.
constinit const CGParamRow CGGameMouseHoleLevelObject::s_paramRows[] = {
    ParamSection(u"GameMouseHole"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameMouseHoleLevelObject::m_vPos>(),
    ParamRow(u"m_blEditingMode", EPT_BOOL, u"Editing Mode")
        .Member<&CGGameMouseHoleLevelObject::m_blEditingMode>(),
    ParamRow(u"m_fTileWidth", EPT_FLOAT, u"Tile Width").Member<&CGGameMouseHoleLevelObject::m_fTileWidth>(),
    ParamRow(u"m_fTileHeight", EPT_FLOAT, u"Tile Height")
        .Member<&CGGameMouseHoleLevelObject::m_fTileHeight>(),
    GridSizeRow<&CGGameMouseHoleLevelObject::m_nRows>(u"m_nRows", u"Rows"),
    GridSizeRow<&CGGameMouseHoleLevelObject::m_nCols>(u"m_nCols", u"Cols"),
    GameGeometryRow<&CGGameMouseHoleLevelObject::m_pCheeseGeometry>(u"m_pCheeseGeometry", u"CheeseGeometry"),
    IntRow<&CGGameMouseHoleLevelObject::m_nStartCheeseRow>(u"m_nStartCheeseRow", u"StartCheeseRow"),
    IntRow<&CGGameMouseHoleLevelObject::m_nStartCheeseCol>(u"m_nStartCheeseCol", u"StartCheeseCols"),
    AnimationRow<&CGGameMouseHoleLevelObject::m_pMouseRunAnim>(u"m_pMouseRunAnim", u"MouseRunAnim"),
    AnimationRow<&CGGameMouseHoleLevelObject::m_pMouseStandAnim>(u"m_pMouseStandAnim", u"MouseStandAnim"),
    IntRow<&CGGameMouseHoleLevelObject::m_nStartMouseRow>(u"m_nStartMouseRow", u"StartMouseRow"),
    IntRow<&CGGameMouseHoleLevelObject::m_nStartMouseCol>(u"m_nStartMouseCol", u"StartMouseCol"),
    ParamRow(u"m_fMouseSpeed", EPT_FLOAT, u"MouseSpeed(Cell/s)")
        .Member<&CGGameMouseHoleLevelObject::m_fMouseSpeed>(),
    ParamRow(u"m_fMouseStandDelay", EPT_FLOAT, u"MouseStandDelay")
        .Member<&CGGameMouseHoleLevelObject::m_fMouseStandDelay>(),
    IntRow<&CGGameMouseHoleLevelObject::m_nFinishRow>(u"m_nFinishRow", u"FinishRow"),
    IntRow<&CGGameMouseHoleLevelObject::m_nFinishCol>(u"m_nFinishCol", u"FinishCol"),
    IntRow<&CGGameMouseHoleLevelObject::m_nNorm>(u"m_nNorm", u"Norm"),
    MiniGameSoundRow<&CGGameMouseHoleLevelObject::m_strWrongSndFilename>(u"m_strWrongSndFilename",
                                                                         u"WrongSndFilename"),
    MiniGameSoundRow<&CGGameMouseHoleLevelObject::m_strCheeseEatenSndFilename>(u"m_strCheeseEatenSndFilename",
                                                                               u"CheeseEatenSndFilename"),
    ParamRow(u"m_pOnLoseEvents", EPT_OBJECT, u"OnLoseEvents")
        .ObjectClass(1075)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) =
                static_cast<CGGameMouseHoleLevelObject*>(self)->m_pOnLoseEvents;
        })
        .Set([](CEditParams*, const void*) -> bool { return false; }),
    ParamRow(u"str_object_help", EPT_HELP_TEXT, u"Help").Get([](CEditParams*, void* out) {
        static_cast<CGString*>(out)->Assign(
            u"Миниигра МЫШИНАЯ НОРА. Нужны геометрия фона с картинкой лабиринта, геометрия сыра и две "
            u"анимации мыши (бег влево, сидит). Лабиринт - сетка клеток, для каждой задаётся, можно ли на "
            u"неё ступать (режим редактирования). Команды-строки: left, right, up, down, reset и "
            u"стандартная skip_btn.");
    }),
    MiniGameCommandRow<&CGGameMouseHoleLevelObject::Start>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&CGGameMouseHoleLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__GameMouseHole"),
};
// The second argument links CGLevelObject's table as this table's parent.
constinit const CGParamTable CGGameMouseHoleLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

// The sliding-blocks puzzle with arrow buttons around the grid.
#include "engine/minigames/grid_buttons/game_move_blocks_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/engine_log.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/events/event_kinds.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/env_geometry.h"
#include "engine/minigames/common/geometry_button.h"
#include "engine/minigames/common/level_record_parts.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_grid.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// Written as the first word of the game part by WriteGame; ReadGame reads that word and accepts
// any value.
constexpr int32_t kMoveBlocksVersion = 1;

} // namespace

CGGameMoveBlocksLevelObject::CGGameMoveBlocksLevelObject()
    : CGGridGameLevelObject(u"mg_move_blocks_", Button_Count, 1.0f) {
    // The game rect defaults to -300 to 300 on both axes around the position; SetGameFlagWords
    // gets a mask that includes kMiniGameDoneFlags here, while CleanUp passes it without them.
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameInputFlags,
                     kMiniGameInputFlags | kMiniGameAlphaFadeFlags | kMiniGameDoneFlags);
    m_rcGame = CGRect{-300.0f, -300.0f, 300.0f, 300.0f, 0.0f};
}

CGGameMoveBlocksLevelObject::~CGGameMoveBlocksLevelObject() {
    // Qualified, so this class's own CleanUp runs.
    CGGameMoveBlocksLevelObject::CleanUp();
}

void CGGameMoveBlocksLevelObject::CleanUp() {
    SetGameFlagWords(*this, kMiniGameInputFlags, kMiniGameInputFlags | kMiniGameAlphaFadeFlags);
    ClearAndReleaseButtons();
    // GeometrySlots names both cell geometries, so both references are dropped here.
    for (TRefPtr<CGExpSimpleGeometryR>* slot : GeometrySlots())
        *slot = nullptr;
    ReleaseGameSound(m_pMoveSound);
    m_pSndManager = nullptr;
    // An empty grid afterwards makes a later ReadGame that reads no cells call ResetCells.
    m_arrCells.clear();
    ReleaseArrows();
}

std::vector<TRefPtr<CGExpSimpleGeometryR>*> CGGameMoveBlocksLevelObject::GeometrySlots() {
    // Record order as well: WriteGame, ReadGame and CleanUp all walk these slots, static first,
    // then movable.
    return {&m_pGeomCellStatic, &m_pGeomCellMovable};
}

bool CGGameMoveBlocksLevelObject::LoadSounds() {
    return LoadGameSound(m_pMoveSound, m_strSndMoveFilename);
}

// ---- The grid ----

CGGameMoveBlocksLevelObject::SCell* CGGameMoveBlocksLevelObject::CellAt(int32_t row, int32_t column) {
    // Grid().At does the bounds checks and returns null outside the grid or past the stored cells.
    return Grid().At(m_arrCells, row, column);
}

void CGGameMoveBlocksLevelObject::ResetCells() {
    m_arrCells.clear();
    // A negative count means the rows x columns size was refused, and the grid stays empty; the
    // arrows are still rebuilt for the current sides.
    const int64_t cells = AllowedCellCount(u"CGGameMoveBlocksLevelObject::ResetCells", u"grid");
    if (cells >= 0) m_arrCells.assign(static_cast<size_t>(cells), SCell{0, 0, 0});
    BuildArrowButtons();
}

void CGGameMoveBlocksLevelObject::SaveInitState() {
    for (SCell& cell : m_arrCells)
        cell.nInitial = cell.nCurrent;
}

void CGGameMoveBlocksLevelObject::SaveTrueState() {
    for (SCell& cell : m_arrCells)
        cell.nTarget = cell.nCurrent;
}

void CGGameMoveBlocksLevelObject::ReleaseArrows() {
    for (std::vector<TRefPtr<CGButton>>& group : m_arrArrows)
        group.clear();
}

// Drops the old clones first, so calling this again never duplicates arrows.
void CGGameMoveBlocksLevelObject::BuildArrowButtons() {
    ReleaseArrows();
    for (int32_t g = 0; g < Group_Count; ++g) {
        // A group whose template button is missing gets no arrows.
        if (!m_pButtons[g]) continue;
        const bool rows = g == Group_Left || g == Group_Right;
        // Left and right arrows serve rows, up and down arrows serve columns, and
        // kMaxArrowsPerSide caps each group.
        const int32_t count = rows ? m_nRows : m_nCols;
        for (int32_t k = 0; k < count && k < kMaxArrowsPerSide; ++k) {
            CGVec2 at;
            switch (g) {
                case Group_Left:
                    // The push-left arrow sits one column past the last, at column m_nCols; the
                    // push-right arrow sits at column -1. In a 5 x 5 grid, row 2 gets
                    // CellCentre(2, 5) and CellCentre(2, -1).
                    at = CellCentre(k, m_nCols);
                    break;
                case Group_Right:
                    at = CellCentre(k, -1);
                    break;
                case Group_Up:
                    // Push-up arrows take row m_nRows and push-down arrows take row -1, just
                    // outside the grid.
                    at = CellCentre(m_nRows, k);
                    break;
                default:
                    at = CellCentre(-1, k);
                    break;
            }
            auto button = TRefPtr<CGButton>::Adopt(m_pButtons[g]->CloneButton());
            // A clone that fails is skipped, and the arrows after it move up one index in the
            // group.
            if (!button) continue;
            // Relative to the game position, matching the shifted mouse coordinates and the
            // position matrix Render pushes.
            button->m_vPos = CGVec3{at.x, at.y, 0.0f};
            m_arrArrows[g].push_back(std::move(button));
        }
    }
}

// ---- Pushes ----

bool CGGameMoveBlocksLevelObject::PushLine(const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    // Pairs run front first, so a block that moves frees its cell for the block behind it in the
    // same pass. Pushing [0,2,2,0] towards the start: (0,1) gives [2,0,2,0], (1,2) gives
    // [2,2,0,0], and the train has moved one cell.
    bool marked = false;
    for (const auto& [ahead, behind] : pairs) {
        const int32_t a = ahead, b = behind;
        SCell* cellA = a >= 0 && a < GetCellCount() ? &m_arrCells[static_cast<size_t>(a)] : nullptr;
        SCell* cellB = b >= 0 && b < GetCellCount() ? &m_arrCells[static_cast<size_t>(b)] : nullptr;
        // A pair with either index outside the stored cells is skipped.
        if (!cellA || !cellB) continue;
        // Static cells never move. Any behind value other than static is moved into a free cell
        // ahead.
        if (cellA->nCurrent == Cell_Empty && cellB->nCurrent != Cell_Static) {
            cellA->nCurrent = cellB->nCurrent;
            cellB->nCurrent = Cell_Empty;
            marked = true;
        }
    }
    // The sound plays once per push when any pair passed the test; the result is always true.
    if (marked) PlayGameSound(m_pMoveSound);
    return true;
}

namespace {

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// The (ahead, behind) pairs of a line of n cells whose cell i has index first + i x stride, pushed
// towards its start (or its end).
Pairs LinePairs(int32_t n, int64_t first, int64_t stride, bool towardsStart) {
    Pairs pairs;
    // The product is taken in 64 bits before the cast to a 32-bit index.
    auto at = [&](int32_t i) { return static_cast<int32_t>(first + i * stride); };
    if (towardsStart) {
        // Lines of fewer than two cells produce no pairs.
        for (int32_t i = 1; i < n; ++i)
            pairs.emplace_back(at(i - 1), at(i));
    } else {
        // Towards the end the front is the last cell, so pairs start at (n-1, n-2) and run back to
        // (1, 0).
        for (int32_t i = n - 1; i >= 1; --i)
            pairs.emplace_back(at(i), at(i - 1));
    }
    return pairs;
}

} // namespace

bool CGGameMoveBlocksLevelObject::ShiftRowLeft(int32_t row) {
    if (row < 0 || row >= m_nRows) return false;
    // A row starts at row x columns with stride 1; row 3 of a 5-column grid covers cells 15 to 19.
    return PushLine(LinePairs(m_nCols, static_cast<int64_t>(row) * m_nCols, 1, true));
}

bool CGGameMoveBlocksLevelObject::ShiftRowRight(int32_t row) {
    if (row < 0 || row >= m_nRows) return false;
    return PushLine(LinePairs(m_nCols, static_cast<int64_t>(row) * m_nCols, 1, false));
}

bool CGGameMoveBlocksLevelObject::ShiftColumnUp(int32_t column) {
    if (column < 0 || column >= m_nCols) return false;
    // A column starts at its own index with stride m_nCols; column 1 of a 5-column grid covers 1,
    // 6, 11, ...
    return PushLine(LinePairs(m_nRows, column, m_nCols, true));
}

bool CGGameMoveBlocksLevelObject::ShiftColumnDown(int32_t column) {
    if (column < 0 || column >= m_nCols) return false;
    return PushLine(LinePairs(m_nRows, column, m_nCols, false));
}

// ---- Completion ----

bool CGGameMoveBlocksLevelObject::CompleteNow() {
    // Always reports true.
    CompleteGame();
    m_blSolved = true;
    return true;
}

void CGGameMoveBlocksLevelObject::CheckSolved() {
    if (m_blSolved) return;
    // An empty grid passes this loop and completes at once.
    for (const SCell& cell : m_arrCells)
        if (cell.nCurrent != cell.nTarget) return;
    CompleteNow();
}

void CGGameMoveBlocksLevelObject::Skip() {
    if (m_blSolved) return;
    // Every stored cell takes its target value, then the game completes; a solved game is left as
    // it is.
    for (SCell& cell : m_arrCells)
        cell.nCurrent = cell.nTarget;
    CompleteNow();
}

void CGGameMoveBlocksLevelObject::Init() {
    m_blSolved = false;
    for (SCell& cell : m_arrCells)
        cell.nCurrent = cell.nInitial;
    // After the flag and the layout, so a restart leaves nothing of the last completion.
    ClearCompletion();
}

// ---- Input ----

namespace {
using ButtonHandler = bool (CGButton::*)(float, float, uint32_t);

// Passes a mouse event at (x, y) relative to the game's position to every arrow button.
void PassToArrows(std::vector<TRefPtr<CGButton>> (&groups)[CGGameMoveBlocksLevelObject::Group_Count],
                  ButtonHandler handler, float x, float y, uint32_t flags) {
    // The handlers' results are ignored; each arrow updates its own state.
    for (std::vector<TRefPtr<CGButton>>& group : groups)
        for (CGButton* button : group)
            (button->*handler)(x, y, flags);
}
} // namespace

bool CGGameMoveBlocksLevelObject::OnMouseLeave(float x, float y, uint32_t flags) {
    // No solved check, so arrows can drop their hover even after completion.
    PassToArrows(m_arrArrows, &CGButton::OnMouseLeave, x - m_vPos.x, y - m_vPos.y, flags);
    return true;
}

bool CGGameMoveBlocksLevelObject::OnMouseOver(float x, float y, uint32_t flags) {
    if (m_blSolved) return true;
    PassToArrows(m_arrArrows, &CGButton::OnMouseOver, x - m_vPos.x, y - m_vPos.y, flags);
    return true;
}

bool CGGameMoveBlocksLevelObject::OnMouseLBtnDown(float x, float y, uint32_t flags) {
    if (m_blSolved) return true;
    PassToArrows(m_arrArrows, &CGButton::OnMouseLBtnDown, x - m_vPos.x, y - m_vPos.y, flags);
    int32_t row = 0, column = 0;
    // Arrows get the press first; in edit mode the cell under the unshifted level point is also
    // changed.
    SCell* cell = m_blEditMode && GridCellUnder(x, y, row, column) ? CellAt(row, column) : nullptr;
    // Empty becomes static, static becomes movable, and any other value, movable included, becomes
    // empty.
    if (cell)
        cell->nCurrent = cell->nCurrent == Cell_Empty    ? Cell_Static
                         : cell->nCurrent == Cell_Static ? Cell_Movable
                                                         : Cell_Empty;
    return true;
}

bool CGGameMoveBlocksLevelObject::OnMouseLBtnUp(float x, float y, uint32_t flags) {
    if (m_blSolved) return true;
    const float lx = x - m_vPos.x, ly = y - m_vPos.y;
    for (int32_t g = 0; g < Group_Count; ++g) {
        int32_t clicked = -1;
        // Indexes, not iterators: a push never changes the groups.
        for (size_t k = 0; k < m_arrArrows[g].size(); ++k)
            if (m_arrArrows[g][k]->OnMouseLBtnUp(lx, ly, flags) && clicked < 0)
                clicked = static_cast<int32_t>(k);
        // At most one push per group, in the order left, right, up, down, and the arrow's index in
        // its group is the line pushed.
        if (clicked < 0) continue;
        switch (g) {
            case Group_Left:
                ShiftRowLeft(clicked);
                break;
            case Group_Right:
                ShiftRowRight(clicked);
                break;
            case Group_Up:
                ShiftColumnUp(clicked);
                break;
            default:
                ShiftColumnDown(clicked);
                break;
        }
    }
    // Runs on every release, even when nothing was pushed.
    CheckSolved();
    return true;
}

// ---- Drawing and resources ----

bool CGGameMoveBlocksLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // Paired with PopWorldMatrix below; cells and arrows are drawn in coordinates relative to the
    // game position.
    PushPositionMatrix(renderer);
    const float alpha = GetAlpha();
    for (int32_t r = 0; r < m_nRows; ++r) {
        for (int32_t c = 0; c < m_nCols; ++c) {
            const SCell* cell = CellAt(r, c);
            if (!cell) continue;
            // Empty cells and any value other than static or movable get no geometry.
            CGExpSimpleGeometryR* g = cell->nCurrent == Cell_Static    ? m_pGeomCellStatic
                                      : cell->nCurrent == Cell_Movable ? m_pGeomCellMovable
                                                                       : nullptr;
            const CGVec2 at = CellCentre(r, c);
            RenderGeometryAt(renderer, g, CGVec3{at.x, at.y, 0.0f}, alpha);
        }
    }
    // Arrows are drawn after the cells, over them.
    for (std::vector<TRefPtr<CGButton>>& group : m_arrArrows)
        for (CGButton* button : group)
            button->Render(renderer, alpha);
    renderer->PopWorldMatrix();
    return true;
}

void CGGameMoveBlocksLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGButtonGameLevelObject::OnRecreateResources(renderer, kind);
    // The arrows are clones of the template buttons, so they are rebuilt after the base call and
    // dropped when resources are freed.
    BuildArrowButtons();
}

void CGGameMoveBlocksLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGButtonGameLevelObject::OnFreeResources(renderer, kind);
    ReleaseArrows();
}

void CGGameMoveBlocksLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGButtonGameLevelObject::PrecacheResources(renderer, sound);
    BuildArrowButtons();
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameMoveBlocksLevelObject)

void CGGameMoveBlocksLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteVersion(w, state, kMoveBlocksVersion);
    // Field order here must match ReadGame: version, grid head with the move sound name and solved
    // flag, geometries, buttons, then three int32 per cell (current, initial, target).
    WriteGridHead(w, m_strSndMoveFilename, m_blSolved);
    WriteLevelGeometries(w, state, GeometrySlots());
    WriteButtons(w, state);
    WriteGridCells(w, m_arrCells, [&](const SCell& cell) {
        w.WriteInt32(cell.nCurrent);
        w.WriteInt32(cell.nInitial);
        w.WriteInt32(cell.nTarget);
    });
}

void CGGameMoveBlocksLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                           CGSndManager*, bool createResources) {
    r.ReadInt32(); // any version reads
    ReadGridHead(r, m_strSndMoveFilename, m_blSolved, false);
    ReadLevelGeometries(r, state, GeometrySlots(), renderer, createResources);
    ReadButtons(r, state, renderer, createResources);
    // The error text marks a cell count other than rows x columns as refused.
    const int32_t cells = ReadGridCellCount(r, 12, m_nRows, m_nCols, u"cell count other than rows x columns");
    ReadGridCells(r, cells, m_arrCells, [&](SCell& cell) {
        cell.nCurrent = r.ReadInt32();
        cell.nInitial = r.ReadInt32();
        cell.nTarget = r.ReadInt32();
    });
    // A failed read stops before any reset, sound load or arrow build.
    if (!r.Ok()) return;
    // A record without cells gets an empty grid of the read size, and arrows with it.
    if (m_arrCells.empty()) ResetCells();
    // Only a level read loads the sound and builds arrows here; a state read leaves that to
    // LoadState when the second file is open.
    if (!state) {
        LoadSounds();
        BuildArrowButtons();
    }
}

bool CGGameMoveBlocksLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                            CGSndManager* sound, int32_t flag) {
    // A failed base load returns false with nothing loaded here.
    if (!CGButtonGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    if (second && second->IsOpen()) {
        LoadSounds();
        BuildArrowButtons();
    }
    return true;
}

// ---- Properties ----

namespace {
using MB = CGGameMoveBlocksLevelObject;
} // namespace

constinit const CGParamRow CGGameMoveBlocksLevelObject::s_paramRows[] = {
    ParamSection(u"Game Move Blocks"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&MB::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&MB::m_rcGame>(),
    MiniGameGridSideRow<&MB::m_nRows, &MB::m_nCols, &MB::ResetCells, MB::kMaxCells>(u"m_nRows",
                                                                                    u"Rows Count"),
    MiniGameGridSideRow<&MB::m_nCols, &MB::m_nRows, &MB::ResetCells, MB::kMaxCells>(u"m_nCols",
                                                                                    u"Columns Count"),
    ParamRow(u"m_vTileSize", EPT_VEC2, u"Tile size").Member<&MB::m_vTileSize>(),
    GameGeometryRow<&MB::m_pGeomCellStatic>(u"m_pGeomCellStatic", u"Geometry Static"),
    GameGeometryRow<&MB::m_pGeomCellMovable>(u"m_pGeomCellMovable", u"Geometry Movable"),
    GameButtonRow<MB::Button_Left>(u"m_pBtnLeft", u"Button Left"),
    GameButtonRow<MB::Button_Right>(u"m_pBtnRight", u"Button Right"),
    GameButtonRow<MB::Button_Up>(u"m_pBtnUp", u"Button Up"),
    GameButtonRow<MB::Button_Down>(u"m_pBtnDown", u"Button Down"),
    MiniGameSoundRow<&MB::m_strSndMoveFilename>(u"m_strSndMoveFilename", u"Snd Filename"),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"Edit mode").Member<&MB::m_blEditMode>(),
    MiniGameCommandRow<&MB::SaveInitState>(u"m_btnSaveInitState", u"Save Init state"),
    MiniGameCommandRow<&MB::SaveTrueState>(u"m_btnSaveTrueState", u"Save True state"),
    MiniGameCommandRow<&MB::Init>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&MB::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__Game Move Blocks"),
};
constinit const CGParamTable CGGameMoveBlocksLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

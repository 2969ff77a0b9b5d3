// The digit-jump puzzle.
#include "engine/minigames/grid_buttons/game_digital_jump_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/env_geometry.h"
#include "engine/minigames/common/geometry_button.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cstdlib>

namespace DI20 {

namespace {
// ReadGame reads the click-sound name only for versions above 1.
constexpr int32_t kDigitalJumpVersion = 2;
} // namespace

CGGameDigitalJumpLevelObject::CGGameDigitalJumpLevelObject()
    : CGGridGameLevelObject(u"mg_djump_", Look_Count, 1.0f) {
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameInputFlags,
                     kMiniGameInputFlags | kMiniGameAlphaFadeFlags | kMiniGameDoneFlags);
    // A 600 by 600 game rect centred on the position.
    m_rcGame = CGRect{-300.0f, -300.0f, 300.0f, 300.0f, 0.0f};
}

CGGameDigitalJumpLevelObject::~CGGameDigitalJumpLevelObject() {
    // The qualified call runs this class's CleanUp and not an override.
    CGGameDigitalJumpLevelObject::CleanUp();
}

void CGGameDigitalJumpLevelObject::CleanUp() {
    SetGameFlagWords(*this, kMiniGameInputFlags, kMiniGameInputFlags | kMiniGameAlphaFadeFlags);
    ClearAndReleaseButtons();
    ReleaseGameSound(m_pMoveSound);
    ReleaseGameSound(m_pClickSound);
    m_pSndManager = nullptr;
    // The cells are dropped as well, so the board has to be rebuilt by ResizeGrid or by a record.
    m_arrCells.clear();
}

bool CGGameDigitalJumpLevelObject::LoadSounds() {
    // Both loads run before the results are combined, so a failing move sound never skips the
    // click sound. The result is true when either sound loads.
    const bool move = LoadGameSound(m_pMoveSound, m_strSndMoveFilename);
    const bool click = LoadGameSound(m_pClickSound, m_strSndClickFilename);
    return move || click;
}

// ---- The board ----

CGGameDigitalJumpLevelObject::SCell* CGGameDigitalJumpLevelObject::GetCell(int32_t row, int32_t column) {
    // Callers check for null, since Grid().At can return none.
    return Grid().At(m_arrCells, row, column);
}

bool CGGameDigitalJumpLevelObject::CellAt(float x, float y, int32_t& row, int32_t& column) const {
    // A board without rows, columns or a tile size takes no clicks.
    return GridCellUnder(x, y, row, column);
}

bool CGGameDigitalJumpLevelObject::HasSelection() const {
    // The selection is valid only inside the current board, so a stale selection from a larger
    // board counts as none.
    return m_nSelRow >= 0 && m_nSelCol >= 0 && m_nSelRow < m_nRows && m_nSelCol < m_nCols;
}

void CGGameDigitalJumpLevelObject::ClearTargets() {
    for (SCell& cell : m_arrCells)
        cell.nFlags &= ~Cell_Target;
}

// A target is an empty cell, not done, exactly d cells away along the row, the column or a
// diagonal. For digit 2 at (3, 3), the candidates are (1,1), (1,3), (1,5), (3,1), (3,5), (5,1),
// (5,3) and (5,5). Old targets are cleared first; the count returned decides whether the selection
// stays.
int32_t CGGameDigitalJumpLevelObject::MarkTargets() {
    ClearTargets();
    const SCell* piece = HasSelection() ? GetCell(m_nSelRow, m_nSelCol) : nullptr;
    if (!piece) return 0;
    const int64_t d = piece->nDigit;
    int32_t marked = 0;
    for (int32_t i = 0; i < m_nRows; ++i) {
        for (int32_t j = 0; j < m_nCols; ++j) {
            SCell* cell = GetCell(i, j);
            if (!cell || cell->nDigit != 0 || (cell->nFlags & Cell_Done) != 0) continue;
            // The distances are computed in 64 bits before llabs, so the subtraction cannot
            // overflow.
            const int64_t a = std::llabs(static_cast<int64_t>(m_nSelRow) - i);
            const int64_t b = std::llabs(static_cast<int64_t>(m_nSelCol) - j);
            if ((a == d && b == d) || (a == 0 && b == d) || (a == d && b == 0)) {
                cell->nFlags |= Cell_Target;
                ++marked;
            }
        }
    }
    return marked;
}

void CGGameDigitalJumpLevelObject::ResizeGrid() {
    m_arrCells.clear();
    const int64_t cells = AllowedCellCount(u"CGGameDigitalJumpLevelObject::ResizeGrid", u"board");
    // When the allowed count is negative, the board stays empty rather than taking a bad size.
    if (cells < 0) return;
    m_arrCells.assign(static_cast<size_t>(cells), SCell{0, 0, 0});
}

// The current digits become what ResetGame restores.
void CGGameDigitalJumpLevelObject::SaveInitState() {
    for (SCell& cell : m_arrCells)
        cell.nInitial = cell.nDigit;
}

// ---- Completion ----

void CGGameDigitalJumpLevelObject::CheckSolved() {
    // The game is solved once every cell holding a digit is done; empty cells never block.
    // CompleteGame runs before the flag is set.
    if (m_blSolved) return;
    for (const SCell& cell : m_arrCells)
        if (cell.nDigit != 0 && (cell.nFlags & Cell_Done) == 0) return;
    CompleteGame();
    m_blSolved = true;
}

void CGGameDigitalJumpLevelObject::SkipGame() {
    if (m_blSolved) return;
    // Every cell is made done, which also wipes the target marks; the digits stay where they are.
    for (SCell& cell : m_arrCells)
        cell.nFlags = Cell_Done;
    CompleteGame();
    m_blSolved = true;
}

// Digits go back to their saved initial values and all flags are cleared, so a solved board is
// playable again.
void CGGameDigitalJumpLevelObject::ResetGame() {
    m_blSolved = false;
    for (SCell& cell : m_arrCells) {
        cell.nDigit = cell.nInitial;
        cell.nFlags = 0;
    }
    ClearCompletion();
}

// ---- Input ----

bool CGGameDigitalJumpLevelObject::OnMouseLeave(float, float, uint32_t) {
    ClearHover();
    return true;
}

// Hover is cleared first, so a solved game or a point off the board shows none.
bool CGGameDigitalJumpLevelObject::OnMouseOver(float x, float y, uint32_t) {
    ClearHover();
    int32_t row = 0, column = 0;
    SCell* k = !m_blSolved && CellAt(x, y, row, column) ? GetCell(row, column) : nullptr;
    if (!k) return true;
    const bool done = (k->nFlags & Cell_Done) != 0;
    bool hover = true;
    // In edit mode any cell hovers. In play, with a selection only undone targets hover; without
    // one, only undone digits do.
    if (!m_blEditMode)
        hover = HasSelection() ? (k->nFlags & Cell_Target) != 0 && !done : k->nDigit != 0 && !done;
    if (hover) {
        m_nHoverRow = row;
        m_nHoverCol = column;
    }
    return true;
}

// A piece with no reachable target is not kept selected, and no click sound plays.
void CGGameDigitalJumpLevelObject::SelectPiece(int32_t row, int32_t column) {
    m_nSelRow = row;
    m_nSelCol = column;
    if (MarkTargets() > 0)
        PlayGameSound(m_pClickSound);
    else
        ClearSelection();
}

bool CGGameDigitalJumpLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    ClearHover();
    if (m_blSolved) return true;
    int32_t row = 0, column = 0;
    if (!CellAt(x, y, row, column)) return true;
    m_nHoverRow = row;
    m_nHoverCol = column;
    SCell* k = GetCell(row, column);
    if (m_blEditMode) {
        if (k) {
            m_nSelRow = row;
            m_nSelCol = column;
            // In edit mode a click steps the digit 0, 1, 2, 3, 4 and back to 0; any value of 4 or
            // more becomes 0.
            k->nDigit = k->nDigit >= 4 ? 0 : k->nDigit + 1;
        }
        return true;
    }
    if (!k) return true;
    const bool done = (k->nFlags & Cell_Done) != 0;
    if (HasSelection()) {
        SCell* piece = GetCell(m_nSelRow, m_nSelCol);
        if ((k->nFlags & Cell_Target) != 0 && !done && piece) {
            // Targets are always empty cells, so the swap leaves the piece's old cell at 0 and
            // moves its digit to the target.
            std::swap(piece->nDigit, k->nDigit);
            // Assigning the flag word also removes the target mark from the landing cell.
            k->nFlags = Cell_Done;
            ClearSelection();
            ClearTargets();
            CheckSolved();
            PlayGameSound(m_pMoveSound);
        } else if (k->nDigit == 0 || done) {
            ClearTargets();
            ClearSelection();
        } else {
            SelectPiece(row, column);
        }
        return true;
    }
    if (k->nDigit != 0 && !done) SelectPiece(row, column);
    return true;
}

// ---- Drawing ----

CGExpSimpleGeometryR* CGGameDigitalJumpLevelObject::CellGeometry(int32_t row, int32_t column) {
    const SCell* cell = GetCell(row, column);
    if (!cell) return nullptr;
    const bool hovered = row == m_nHoverRow && column == m_nHoverCol;
    // A digit cell's state goes by priority: done, then selected, then hovered, then normal.
    if (cell->nDigit >= 1 && cell->nDigit <= 4) {
        CGButton* look = m_pButtons[Look_Digit1 + cell->nDigit - 1];
        const bool selected = row == m_nSelRow && column == m_nSelCol;
        const int32_t state = (cell->nFlags & Cell_Done) != 0 ? CGButton::State_Disable
                              : selected                      ? CGButton::State_Click
                              : hovered                       ? CGButton::State_Over
                                                              : CGButton::State_Normal;
        return look ? look->GetGeometry(state) : nullptr;
    }
    // An empty cell draws the place look only while it is a target; every other cell draws
    // nothing.
    if (cell->nDigit == 0 && (cell->nFlags & Cell_Target) != 0 && m_pButtons[Look_Place])
        return m_pButtons[Look_Place]->GetGeometry(hovered ? CGButton::State_Over : CGButton::State_Normal);
    return nullptr;
}

bool CGGameDigitalJumpLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // The world matrix pushed here is popped after all cells are drawn, so the cells are placed
    // relative to the game's position.
    PushPositionMatrix(renderer);
    for (int32_t r = 0; r < m_nRows; ++r) {
        for (int32_t c = 0; c < m_nCols; ++c) {
            const auto g = TRefPtr<CGExpSimpleGeometryR>::Adopt(CellGeometry(r, c));
            const CGVec2 at = CellCentre(r, c);
            RenderGeometryAt(renderer, g, CGVec3{at.x, at.y, 0.0f}, -1.0f);
        }
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameDigitalJumpLevelObject)

void CGGameDigitalJumpLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // ReadGame reads the fields back in this exact order, with the click-sound name last.
    WriteVersion(w, state, kDigitalJumpVersion);
    WriteGridHead(w, m_strSndMoveFilename, m_blSolved);
    WriteButtons(w, state);
    WriteGridCells(w, m_arrCells, [&](const SCell& cell) {
        w.WriteInt32(cell.nDigit);
        w.WriteInt32(cell.nInitial);
        w.WriteInt32(cell.nFlags);
    });
    w.WriteString(m_strSndClickFilename);
}

void CGGameDigitalJumpLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                            CGSndManager*, bool createResources) {
    int32_t version = r.ReadInt32();
    // A state record is read as the current version, so it always carries the click-sound name.
    if (state) version = kDigitalJumpVersion;
    ReadGridHead(r, m_strSndMoveFilename, m_blSolved, true);
    ReadButtons(r, state, renderer, createResources);
    ReadGridCells(r, r.ReadListCount(12), m_arrCells, [&](SCell& cell) {
        cell.nDigit = r.ReadInt32();
        cell.nInitial = r.ReadInt32();
        cell.nFlags = r.ReadInt32();
    });
    if (version > 1) r.ReadString(m_strSndClickFilename);
    // After a failed read the game is left as read, without the follow-up. After a good read, the
    // stale selection and hover are cleared, the sounds reload, and an empty cell list gets a
    // freshly sized board.
    if (!r.Ok()) return;
    ClearSelection();
    ClearHover();
    LoadSounds();
    if (m_arrCells.empty()) ResizeGrid();
}

// ---- Properties ----

namespace {
using DJ = CGGameDigitalJumpLevelObject;
} // namespace

// Changing the row or column count calls ResizeGrid, which clears the board. The command rows let
// the editor save the current digits as the start, restore them, or skip to the solved state.
constinit const CGParamRow CGGameDigitalJumpLevelObject::s_paramRows[] = {
    ParamSection(u"Game Digital Jump"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&DJ::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&DJ::m_rcGame>(),
    MiniGameGridSideRow<&DJ::m_nRows, &DJ::m_nCols, &DJ::ResizeGrid, DJ::kMaxCells, false>(u"m_nRows",
                                                                                           u"Rows Count"),
    MiniGameGridSideRow<&DJ::m_nCols, &DJ::m_nRows, &DJ::ResizeGrid, DJ::kMaxCells, false>(u"m_nCols",
                                                                                           u"Columns Count"),
    ParamRow(u"m_vTileSize", EPT_VEC2, u"Tile size").Member<&DJ::m_vTileSize>(),
    GameButtonRow<0>(u"m_pBtn_1", u"Button 1").ObjectClass(CGExpSimpleGeometryR::kClassID),
    GameButtonRow<1>(u"m_pBtn_2", u"Button 2").ObjectClass(CGExpSimpleGeometryR::kClassID),
    GameButtonRow<2>(u"m_pBtn_3", u"Button 3").ObjectClass(CGExpSimpleGeometryR::kClassID),
    GameButtonRow<3>(u"m_pBtn_4", u"Button 4").ObjectClass(CGExpSimpleGeometryR::kClassID),
    GameButtonRow<DJ::Look_Place>(u"m_pBtn_place", u"Button cursor")
        .ObjectClass(CGExpSimpleGeometryR::kClassID),
    MiniGameSoundRow<&DJ::m_strSndMoveFilename>(u"m_strSndMoveFilename", u"Snd MOVE"),
    MiniGameSoundRow<&DJ::m_strSndClickFilename>(u"m_strSndClickFilename", u"Snd CLICK"),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"Edit mode").Member<&DJ::m_blEditMode>(),
    MiniGameCommandRow<&DJ::SaveInitState>(u"m_btnSaveInitState", u"Save Init state"),
    MiniGameCommandRow<&DJ::ResetGame>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&DJ::SkipGame>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__Game Digital Jump"),
};
constinit const CGParamTable CGGameDigitalJumpLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

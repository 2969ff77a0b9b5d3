// The black-and-white crossword.
#include "engine/minigames/number_fill/game_jpn_mtrx_bw_level_object.h"

#include "engine/core/cg_math.h"
#include "engine/core/param_rows.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/env_geometry.h"
#include "engine/minigames/common/game_command_words.h"
#include "engine/minigames/common/game_font.h"
#include "engine/minigames/common/level_record_parts.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/rect_grid_placement.h"
#include "engine/minigames/number_fill/game_font_rows.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {
// The version written at the head of each record by WriteGame and passed to ReadVersion by
// ReadGame.
constexpr int32_t kRecordVersion = 1;
// Upper bound on (rows + 1) x (columns + 1). For example, 255 x 255 gives 256 x 256 = 65536 and is
// allowed, while 256 x 255 gives 257 x 256 = 65792 and is refused.
constexpr int64_t kMaxCells = 1 << 16;
// The bytes one stored cell takes: two 32-bit words, current then target. ReadListCount is given
// this size per entry.
constexpr uint32_t kCellBytes = 8;

// The matrix size for the counts, or -1 when they are negative or too large.
int64_t MatrixSize(int32_t rows, int32_t cols) {
    if (rows < 0 || cols < 0) return -1;
    // The product is formed in 64 bits, so two int32 counts cannot overflow before the cap is
    // checked. For example, 10 x 10 gives 11 x 11 = 121 cells, with the extra row and column
    // holding the clues.
    const int64_t n = (static_cast<int64_t>(rows) + 1) * (static_cast<int64_t>(cols) + 1);
    return n > kMaxCells ? -1 : n;
}
} // namespace

CGGameJpnMtrxBWLevelObject::CGGameJpnMtrxBWLevelObject() : CGGeometryGameLevelObject(u"mg_jpn_mtrx_bw_") {
    SetCLSID(kClassID);
    // CleanUp applies the same input flags with a mask that leaves out the done flags.
    SetGameFlagWords(*this, kMiniGameInputFlags,
                     kMiniGameInputFlags | kMiniGameAlphaFadeFlags | kMiniGameDoneFlags);
    // Default game rect: 600 x 600 centred on the origin.
    m_rcGame = CGRect{-300.0f, -300.0f, 300.0f, 300.0f, 0.0f};
}

CGGameJpnMtrxBWLevelObject::~CGGameJpnMtrxBWLevelObject() {
    ReleaseAll();
}

void CGGameJpnMtrxBWLevelObject::ReleaseAll() {
    ReleaseGeometries();
    ReleaseGameSound(m_pSound);
    m_pFont = nullptr;
    m_arrMatrix.clear();
}

// Own geometries, sound, font and matrix go first, then the base clean-up, then the flag words are
// set again.
void CGGameJpnMtrxBWLevelObject::CleanUp() {
    ReleaseAll();
    CGMiniGameLevelObject::CleanUp();
    SetGameFlagWords(*this, kMiniGameInputFlags, kMiniGameInputFlags | kMiniGameAlphaFadeFlags);
}

std::vector<TRefPtr<CGExpSimpleGeometryR>*> CGGameJpnMtrxBWLevelObject::GeometrySlots() {
    return {&m_pGeomCellOver, &m_pGeomCell,       &m_pGeomCellFullOver,
            &m_pGeomCellFull, &m_pGeomMarkerTrue, &m_pGeomMarkerFalse};
}

void CGGameJpnMtrxBWLevelObject::ReloadFont() {
    ReloadGameFont(m_pFrame.Get(), m_pFont, m_strFontName);
}

bool CGGameJpnMtrxBWLevelObject::ReloadSound() {
    return LoadGameSound(m_pSound, m_strSndMoveFilename);
}

// ---- The matrix ----

void CGGameJpnMtrxBWLevelObject::ResetMatrix() {
    // The matrix is cleared before the resize, so every cell comes back zeroed; resize alone would
    // keep the old values of the surviving cells.
    m_arrMatrix.clear();
    const int64_t n = MatrixSize(m_nRows, m_nCols);
    // For non-negative counts n is at least 1, so only the -1 refusal leaves the matrix empty.
    if (n > 0) m_arrMatrix.resize(static_cast<size_t>(n));
}

CGGameJpnMtrxBWLevelObject::MatrixCell* CGGameJpnMtrxBWLevelObject::GetCell(int32_t row, int32_t col) {
    // row == m_nRows and col == m_nCols are allowed because those places hold the clues.
    if (row < 0 || col < 0 || row > m_nRows || col > m_nCols) return nullptr;
    // Row-major with m_nCols + 1 cells per row. For example, with 10 columns the clue of row 2 at
    // (2, 10) is index 2 x 11 + 10 = 32.
    const int64_t i = static_cast<int64_t>(row) * (static_cast<int64_t>(m_nCols) + 1) + col;
    // The matrix may be empty (after a refused count or a failed read), so the index is checked
    // against the stored size as well.
    return i < static_cast<int64_t>(m_arrMatrix.size()) ? &m_arrMatrix[static_cast<size_t>(i)] : nullptr;
}

void CGGameJpnMtrxBWLevelObject::HitTestCell(float x, float y, int32_t& row, int32_t& col) const {
    const float w = static_cast<float>(m_nCols) * m_vTileSize.x,
                h = static_cast<float>(m_nRows) * m_vTileSize.y;
    // The point is moved so the grid's top-left corner is 0, then divided by the tile size. For
    // example, with 10 columns of 50, x == m_vPos.x gives 250 / 50 = column 5.
    col = TruncToInt32((w / 2.0f + x - m_vPos.x) / m_vTileSize.x);
    row = TruncToInt32((h / 2.0f + y - m_vPos.y) / m_vTileSize.y);
}

void CGGameJpnMtrxBWLevelObject::GetCellCentre(int32_t row, int32_t col, float& x, float& y) const {
    const float w = static_cast<float>(m_nCols) * m_vTileSize.x,
                h = static_cast<float>(m_nRows) * m_vTileSize.y;
    // Col -1 gives a place half a tile left of the grid, where a row's clue number is drawn. For
    // example, with 10 columns of 50, column 0 lies at 25 - 250 = -225.
    x = (static_cast<float>(col) + 0.5f) * m_vTileSize.x - w / 2.0f;
    y = (static_cast<float>(row) + 0.5f) * m_vTileSize.y - h / 2.0f;
}

void CGGameJpnMtrxBWLevelObject::CountCells() {
    // The filled tiles of count tiles from (row, col), a step of (dRow, dCol) apart.
    const auto filled = [this](int32_t row, int32_t col, int32_t dRow, int32_t dCol, int32_t count) {
        int32_t full = 0;
        for (int32_t i = 0; i < count; ++i) {
            const MatrixCell* cell = GetCell(row + i * dRow, col + i * dCol);
            // A tile missing from the matrix counts as empty.
            full += cell && cell->nCurrent != 0 ? 1 : 0;
        }
        return full;
    };
    // Row clues live in column m_nCols and count along the row; column clues live in row m_nRows
    // and count down the column.
    for (int32_t r = 0; r < m_nRows; ++r)
        if (MatrixCell* clue = GetCell(r, m_nCols)) clue->nCurrent = filled(r, 0, 0, 1, m_nCols);
    for (int32_t c = 0; c < m_nCols; ++c)
        if (MatrixCell* clue = GetCell(m_nRows, c)) clue->nCurrent = filled(0, c, 1, 0, m_nRows);
}

bool CGGameJpnMtrxBWLevelObject::ClueAgrees(int32_t row, int32_t col) {
    const MatrixCell* clue = GetCell(row, col);
    // A clue missing from the matrix counts as agreeing.
    return !clue || clue->nCurrent == clue->nTarget;
}

// ---- Play ----

bool CGGameJpnMtrxBWLevelObject::OnMouseLeave(float, float, uint32_t) {
    // With no hover, Render draws no over geometry.
    m_nHoverRow = m_nHoverCol = -1;
    return true;
}

bool CGGameJpnMtrxBWLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // The hover is cleared first, so a locked game or a point off the grid leaves none. The check
    // below admits only grid tiles, never clue places.
    m_nHoverRow = m_nHoverCol = -1;
    if (m_blLocked) return true;
    int32_t row = 0, col = 0;
    HitTestCell(x, y, row, col);
    if (row >= 0 && row < m_nRows && col >= 0 && col < m_nCols) {
        m_nHoverRow = row;
        m_nHoverCol = col;
    }
    return true;
}

bool CGGameJpnMtrxBWLevelObject::OnMouseLBtnDown(float x, float y, uint32_t flags) {
    // The press acts on the tile it hovers (none while locked or off the matrix).
    CGGameJpnMtrxBWLevelObject::OnMouseOver(x, y, flags);
    // A negative hover row means no tile is under the point or the game is locked.
    if (m_nHoverRow < 0) return true;
    MatrixCell* cell = GetCell(m_nHoverRow, m_nHoverCol);
    // A tile missing from a short stored matrix changes nothing and makes no sound.
    if (!cell) return true;
    // Any non-zero value counts as full and toggles to 0.
    cell->nCurrent = cell->nCurrent == 0 ? 1 : 0;
    // Edit mode paints without sound and without checking completion, so the solution can be laid
    // out freely.
    if (m_blEditMode) return true;
    PlayGameSound(m_pSound);
    CheckSolved();
    return true;
}

void CGGameJpnMtrxBWLevelObject::CheckSolved() {
    // A locked game is already complete, so CompleteGame is not reached twice.
    if (m_blLocked) return;
    // The clues' current counts must be fresh before they are compared with their targets.
    CountCells();
    for (int32_t c = 0; c < m_nCols; ++c)
        if (!ClueAgrees(m_nRows, c)) return;
    for (int32_t r = 0; r < m_nRows; ++r)
        if (!ClueAgrees(r, m_nCols)) return;
    // The game is locked before completion, so later clicks and a reset are refused.
    m_blLocked = true;
    CompleteGame();
}

void CGGameJpnMtrxBWLevelObject::SaveTrueState() {
    // Counting first means each clue's fresh count becomes its target, alongside every tile's
    // painted state.
    CountCells();
    for (MatrixCell& cell : m_arrMatrix)
        cell.nTarget = cell.nCurrent;
}

void CGGameJpnMtrxBWLevelObject::ResetGame() {
    m_blLocked = false;
    // Clue cells are zeroed too, so their markers show disagreement until the next count, except
    // where the target is 0.
    for (MatrixCell& cell : m_arrMatrix)
        cell.nCurrent = 0;
    ClearCompletion();
}

void CGGameJpnMtrxBWLevelObject::SolveAtOnce() {
    if (m_blLocked) return;
    // Clue cells also get their targets, so every marker agrees without a recount.
    for (MatrixCell& cell : m_arrMatrix)
        cell.nCurrent = cell.nTarget;
    m_blLocked = true;
    CompleteGame();
}

bool CGGameJpnMtrxBWLevelObject::OnCommandString(const CGString& command) {
    switch (MatchSkipOrReset(command)) {
        case EGameCommandWord::Skip:
            SolveAtOnce();
            return true;
        case EGameCommandWord::Reset:
            // Refused while solved.
            if (!m_blLocked) ResetGame();
            return true;
        default:
            // Any other command is left unhandled for the caller.
            return false;
    }
}

// ---- Drawing ----

bool CGGameJpnMtrxBWLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // Paired with PopWorldMatrix at the end; every drawing call in between is relative to m_vPos.
    PushPositionMatrix(renderer);
    const float alpha = GetAlpha();
    float x = 0.0f, y = 0.0f;
    for (int32_t r = 0; r < m_nRows; ++r) {
        for (int32_t c = 0; c < m_nCols; ++c) {
            const MatrixCell* cell = GetCell(r, c);
            if (!cell) continue;
            const bool over = r == m_nHoverRow && c == m_nHoverCol, full = cell->nCurrent != 0;
            // The geometry is chosen from two bits, full and hovered: four geometries for grid
            // tiles only.
            CGExpSimpleGeometryR* geometry = full ? (over ? m_pGeomCellFullOver : m_pGeomCellFull)
                                                  : (over ? m_pGeomCellOver : m_pGeomCell);
            GetCellCentre(r, c, x, y);
            RenderGeometryAt(renderer, geometry, CGVec3{x, y, 0.0f}, alpha);
        }
    }
    // Alpha is folded into the font colour once for all clue numbers.
    const uint32_t colour = MultiplyColorAlpha(m_dwFontColor, alpha);
    // A clue: its marker at the marker place and its number at the number place.
    const auto drawClue = [&](int32_t row, int32_t col, int32_t numberRow, int32_t numberCol) {
        const MatrixCell* clue = GetCell(row, col);
        const bool agrees = !clue || clue->nCurrent == clue->nTarget;
        GetCellCentre(row, col, x, y);
        RenderGeometryAt(renderer, agrees ? m_pGeomMarkerTrue : m_pGeomMarkerFalse, CGVec3{x, y, 0.0f},
                         alpha);
        // Without a font, markers are still drawn but numbers are not.
        if (!m_pFont) return;
        CGString number;
        // A missing clue is shown as 0.
        number.AppendInt(clue ? clue->nTarget : 0);
        GetCellCentre(numberRow, numberCol, x, y);
        DrawGameText(renderer, m_pFont, number.GetText(), x, y, 0.0f, colour, m_dwFontTextParams);
    };
    for (int32_t c = 0; c < m_nCols; ++c)
        drawClue(m_nRows, c, -1, c);
    for (int32_t r = 0; r < m_nRows; ++r)
        drawClue(r, m_nCols, r, -1);
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameJpnMtrxBWLevelObject)

void CGGameJpnMtrxBWLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // ReadGame reads the same fields in the same order; any change here must be mirrored there.
    WriteVersion(w, state, kRecordVersion);
    w.WriteString(m_strID);
    w.WriteString(m_strSndMoveFilename);
    WriteRectGridPlacement(w, m_vPos, m_rcGame, m_nRows, m_nCols, m_vTileSize);
    w.WriteBool8(m_blLocked);
    w.WriteString(m_strFontName);
    w.WriteUInt32(m_dwFontColor);
    w.WriteInt32(m_dwFontTextParams);
    // The state record keeps the geometries in its second stream.
    WriteLevelGeometries(w, state, GeometrySlots());
    // The count comes before the pairs; ReadGame accepts only 0 or (rows + 1) x (columns + 1).
    w.WriteInt32(static_cast<int32_t>(m_arrMatrix.size()));
    for (const MatrixCell& cell : m_arrMatrix) {
        w.WriteInt32(cell.nCurrent);
        w.WriteInt32(cell.nTarget);
    }
}

void CGGameJpnMtrxBWLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager*,
                                          bool createResources) {
    ReadVersion(r, state, kRecordVersion);
    r.ReadString(m_strID);
    r.ReadString(m_strSndMoveFilename);
    ReadRectGridPlacement(r, m_vPos, m_rcGame, m_nRows, m_nCols, m_vTileSize);
    m_blLocked = r.ReadBool8();
    r.ReadString(m_strFontName);
    m_dwFontColor = r.ReadUInt32();
    m_dwFontTextParams = r.ReadInt32();
    // The size is computed from the counts just read; a refusal is recorded only if the reader has
    // not already failed.
    const int64_t size = MatrixSize(m_nRows, m_nCols);
    if (r.Ok() && size < 0) r.Fail(u"row or column count");
    ReadLevelGeometries(r, state, GeometrySlots(), renderer, createResources);
    m_arrMatrix.clear();
    const int32_t count = r.ReadListCount(kCellBytes);
    // A count of 0 is accepted, and the matrix is then rebuilt empty by ResetMatrix below.
    if (r.Ok() && count != 0 && count != size) r.Fail(u"cell count other than (rows + 1) x (columns + 1)");
    // Nothing is reserved once the reader has failed.
    m_arrMatrix.reserve(static_cast<size_t>(r.Ok() ? count : 0));
    // The loop stops at the first failed read.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        MatrixCell cell;
        cell.nCurrent = r.ReadInt32();
        cell.nTarget = r.ReadInt32();
        m_arrMatrix.push_back(cell);
    }
    // On any failure the matrix and both counts are zeroed, so rendering and hit tests see an
    // empty grid.
    if (r.Failed()) {
        m_arrMatrix.clear();
        m_nRows = m_nCols = 0;
        return;
    }
    if (m_arrMatrix.empty()) ResetMatrix();
    ReloadFont();
    // Only the full record reloads the sound here.
    if (!state) ReloadSound();
}

// ---- Properties ----

namespace {

// A count row: a value below 0 is refused; any other is stored and empties the matrix.
template <int32_t CGGameJpnMtrxBWLevelObject::*M>
constexpr CGParamRow CountRow(const char16_t* name, const char16_t* caption) {
    // The new value is stored before the check so MatrixSize sees the new pair. For example, rows
    // 300 with 255 columns gives 301 x 256 = 77056, which is refused and the old value restored.
    return ParamRow(name, EPT_INT, caption).Member<M>().Set([](CEditParams* self, const void* value) -> bool {
        auto* game = static_cast<CGGameJpnMtrxBWLevelObject*>(self);
        const int32_t n = *static_cast<const int32_t*>(value);
        const int32_t kept = game->*M;
        game->*M = n;
        if (n < 0 || MatrixSize(game->m_nRows, game->m_nCols) < 0) {
            game->*M = kept;
            return false;
        }
        // Every accepted value, even an unchanged one, empties the matrix and so drops the saved
        // clues.
        game->ResetMatrix();
        return true;
    });
}

} // namespace

using CGJpnBW = CGGameJpnMtrxBWLevelObject;

constinit const CGParamRow CGGameJpnMtrxBWLevelObject::s_paramRows[] = {
    ParamSection(u"Game Japan Matrix BW"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGJpnBW::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGJpnBW::m_rcGame>(),
    CountRow<&CGJpnBW::m_nRows>(u"m_nRows", u"Rows Count"),
    CountRow<&CGJpnBW::m_nCols>(u"m_nCols", u"Columns Count"),
    ParamRow(u"m_vTileSize", EPT_VEC2, u"Tile size").Member<&CGJpnBW::m_vTileSize>(),
    GameGeometryRow<&CGJpnBW::m_pGeomCell>(u"m_pGeomCell", u"Geometry Cell"),
    GameGeometryRow<&CGJpnBW::m_pGeomCellOver>(u"m_pGeomCellOver", u"Geometry Cell Over"),
    GameGeometryRow<&CGJpnBW::m_pGeomCellFull>(u"m_pGeomCellFull", u"Geometry FullCell"),
    GameGeometryRow<&CGJpnBW::m_pGeomCellFullOver>(u"m_pGeomCellFullOver", u"Geometry FullCell Over"),
    GameGeometryRow<&CGJpnBW::m_pGeomMarkerTrue>(u"m_pGeomMarkerTrue", u"Geometry Marker True"),
    GameGeometryRow<&CGJpnBW::m_pGeomMarkerFalse>(u"m_pGeomMarkerFalse", u"Geometry Marker False"),
    MiniGameSoundRow<&CGJpnBW::m_strSndMoveFilename>(u"m_strSndMoveFilename", u"Snd Filename"),
    GameFontNameRow<&CGJpnBW::m_strFontName, &CGJpnBW::ReloadFont>(),
    ParamRow(u"m_dwFontColor", EPT_COLOR, u"Font color").Member<&CGJpnBW::m_dwFontColor>(),
    GameTextAnchorsRow<&CGJpnBW::m_dwFontTextParams>(),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"Edit mode").Member<&CGJpnBW::m_blEditMode>(),
    MiniGameCommandRow<&CGJpnBW::SaveTrueState>(u"m_btnSaveTrueState", u"Save True state"),
    MiniGameCommandRow<&CGJpnBW::ResetGame>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&CGJpnBW::SolveAtOnce>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__Game Japan Matrix BW"),
};
// The base level-object table is chained as the parent of this one.
constinit const CGParamTable CGGameJpnMtrxBWLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

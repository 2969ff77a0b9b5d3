// The triple-rect ring puzzle.
#include "engine/minigames/rotation/game_triple_rect_rotate_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry_list_records.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/minigames/common/rect_grid_placement.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <algorithm>

namespace DI20 {

namespace {

constexpr int32_t kRecordVersion = 1;
// Bytes per stored cell: three 4-byte ints (current, init and true) and the two-float offset, as
// WriteGame writes them.
constexpr uint32_t kCellBytes = 20;
// The eight cells around a pivot, clockwise on the screen from the top middle.
constexpr int32_t kRing[8][2] = {{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}};
// Bounds that keep an editor's value from building an endless grid or shuffle.
constexpr int64_t kMaxCells = 1 << 16;
// Shuffle stops after this many turns (65536); kMaxCells caps rows x columns for RebuildCells and
// the loader.
constexpr int32_t kMaxTurns = 1 << 16;

} // namespace

CGGameTripleRectRotateLevelObject::CGGameTripleRectRotateLevelObject()
    : TGameResourceHost(u"triple_rect_rotate_") {
    m_nCLSID = kClassID;
    SetGameFlagWords(*this, kMiniGameTickedFlags,
                     kMiniGameTickedFlags | kMiniGameAlphaFadeFlags | kMiniGameDoneFlags);
    // The default game rect is a 256-unit square centred on the position.
    m_rcGame = CGRect{-128.0f, -128.0f, 128.0f, 128.0f, 0.0f};
}

CGGameTripleRectRotateLevelObject::~CGGameTripleRectRotateLevelObject() {
    CGGameTripleRectRotateLevelObject::CleanUp();
}

// Drops the cursor geometry, every tile type and every cell; a later load or RebuildCells builds
// them again.
void CGGameTripleRectRotateLevelObject::CleanUp() {
    ReleaseGameSound(m_pSound);
    CleanUpGameWithFlags(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameFadeFlags);
    m_pGeomCursor = nullptr;
    m_arrCells.clear();
    m_arrTileTypes.Clear();
}

bool CGGameTripleRectRotateLevelObject::LoadSounds() {
    return LoadGameSound(m_pSound, m_strSndFilename);
}

GameGeometrySlots CGGameTripleRectRotateLevelObject::Geometries() {
    // The cursor's slot comes first, then each tile type's slot in order.
    GameGeometrySlots slots{&m_pGeomCursor};
    m_arrTileTypes.AppendSlots(slots);
    return slots;
}

// ---- The grid ----

CGGameTripleRectRotateLevelObject::SCell* CGGameTripleRectRotateLevelObject::CellRef(int32_t row,
                                                                                     int32_t col) {
    // Null for a point outside the grid or past the cell list's end. The second case occurs when
    // the list is empty for an oversized grid or was stored at another size.
    if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols) return nullptr;
    const int64_t i = static_cast<int64_t>(row) * m_nCols + col;
    return i < GetCellCount() ? &m_arrCells[static_cast<size_t>(i)] : nullptr;
}

const CGGameTripleRectRotateLevelObject::SCell*
CGGameTripleRectRotateLevelObject::PeekCell(int32_t row, int32_t col) const {
    // Reuses CellRef's checks through a const_cast, and hands the cell out read-only.
    return const_cast<CGGameTripleRectRotateLevelObject*>(this)->CellRef(row, col);
}

CGVec2 CGGameTripleRectRotateLevelObject::CellCentre(int32_t row, int32_t col) const {
    // Cell centres are relative to the position, with the grid centred on it. With 4 columns 64
    // wide, column 0 sits at 32 - 128 = -96 and column 3 at 96.
    const float w = m_vTileSize.x, h = m_vTileSize.y;
    return CGVec2{(static_cast<float>(col) + 0.5f) * w - static_cast<float>(m_nCols) * w / 2.0f,
                  (static_cast<float>(row) + 0.5f) * h - static_cast<float>(m_nRows) * h / 2.0f};
}

void CGGameTripleRectRotateLevelObject::CellAt(float x, float y, int32_t& row, int32_t& col) const {
    const float w = m_vTileSize.x, h = m_vTileSize.y;
    // The inverse of CellCentre, without clamping. The result may lie outside the grid, so callers
    // check it with PeekCell or CellRef, or clamp it to a pivot.
    col = TruncToInt32((x - m_vPos.x + static_cast<float>(m_nCols) * w / 2.0f) / w);
    row = TruncToInt32((y - m_vPos.y + static_cast<float>(m_nRows) * h / 2.0f) / h);
}

void CGGameTripleRectRotateLevelObject::ClampToPivot(int32_t& row, int32_t& col) const {
    // A pivot needs a full ring, so rows and columns run from 1 to count - 2. With 5 rows, row 0
    // becomes 1 and row 4 becomes 3. Callers check HasPivot first.
    row = std::max(1, std::min(row, m_nRows - 2));
    col = std::max(1, std::min(col, m_nCols - 2));
}

void CGGameTripleRectRotateLevelObject::ClearOffsets() {
    // Offsets only drive the drawn slide; clearing them draws every tile at rest.
    for (SCell& cell : m_arrCells)
        cell.vOffset = CGVec2{};
}

void CGGameTripleRectRotateLevelObject::RebuildCells() {
    m_arrCells.clear();
    const int64_t n = static_cast<int64_t>(m_nRows) * m_nCols;
    // Fresh cells replace all the old ones; a side of 0 or less, or more than kMaxCells cells,
    // leaves the list empty.
    if (m_nRows > 0 && m_nCols > 0 && n <= kMaxCells) m_arrCells.resize(static_cast<size_t>(n));
}

void CGGameTripleRectRotateLevelObject::SaveTrueState() {
    // The current arrangement becomes the solution that Shuffle starts from and that TestSolved
    // and Skip compare against.
    for (SCell& cell : m_arrCells)
        cell.nTrue = cell.nCur;
    ClearOffsets();
    m_fTurnTimer = 0.0f;
}

void CGGameTripleRectRotateLevelObject::SaveInitState() {
    // The current arrangement becomes the one Shuffle restores when the turn count is 0 or less.
    for (SCell& cell : m_arrCells)
        cell.nInit = cell.nCur;
    ClearOffsets();
    m_fTurnTimer = 0.0f;
}

void CGGameTripleRectRotateLevelObject::Turn(int32_t row, int32_t col, bool clockwise) {
    // Nothing turns on a grid without a pivot; any other row and column are clamped onto the
    // nearest pivot.
    if (!HasPivot()) return;
    ClampToPivot(row, col);
    // The ring's tiles and the cells they stand in before the turn.
    SCell* ring[8];
    int32_t types[8];
    // All eight cells are found before any change, so a ring with a missing cell is left whole.
    for (int32_t k = 0; k < 8; ++k) {
        ring[k] = CellRef(row + kRing[k][0], col + kRing[k][1]);
        if (!ring[k]) return;
        types[k] = ring[k]->nCur;
    }
    for (int32_t k = 0; k < 8; ++k) {
        // Clockwise, ring slot k takes the tile of slot k - 1, so every tile moves one slot
        // clockwise; counter-clockwise takes slot k + 1. The centre cell keeps its tile.
        const int32_t from = clockwise ? (k + 7) % 8 : (k + 1) % 8;
        ring[k]->nCur = types[from];
        const CGVec2 a = CellCentre(row + kRing[from][0], col + kRing[from][1]);
        const CGVec2 b = CellCentre(row + kRing[k][0], col + kRing[k][1]);
        // The offset points from the new cell back to the old one, and Render adds a shrinking
        // fraction of it. With 64-unit tiles, a clockwise turn gives the top middle the top-left
        // tile with offset (-64, 0).
        ring[k]->vOffset = CGVec2{a.x - b.x, a.y - b.y};
    }
}

// ---- Play ----

void CGGameTripleRectRotateLevelObject::Shuffle() {
    m_blSolved = false;
    m_fTurnTimer = 0.0f;
    // A turn count of 0 or less restores the init arrangement instead of a random one.
    if (m_nGenerateTurnCount <= 0) {
        for (SCell& cell : m_arrCells)
            cell.nCur = cell.nInit;
        ClearOffsets();
        return;
    }
    // Otherwise the shuffle starts from the saved solution.
    for (SCell& cell : m_arrCells)
        cell.nCur = cell.nTrue;
    // Without a pivot there is nothing to turn.
    for (int32_t i = 0; HasPivot() && i < std::min(m_nGenerateTurnCount, kMaxTurns); ++i) {
        // RandomUnit scaled by rows - 2, plus 1, picks a pivot row: with 5 rows, 0.5 gives
        // trunc(2.5) = 2. Turn clamps whatever comes out.
        const int32_t row = TruncToInt32(RandomUnit() * static_cast<float>(m_nRows - 2) + 1.0f);
        const int32_t col = TruncToInt32(RandomUnit() * static_cast<float>(m_nCols - 2) + 1.0f);
        // The turn is counter-clockwise, so each shuffle turn is undone by the player's clockwise
        // click at the same pivot.
        Turn(row, col, false);
    }
    // Shuffle turns are not animated.
    ClearOffsets();
}

void CGGameTripleRectRotateLevelObject::TestSolved() {
    // Completion fires once; once solved, later checks return at once.
    if (m_blSolved) return;
    for (const SCell& cell : m_arrCells)
        if (cell.nCur != cell.nTrue) return;
    m_blSolved = true;
    CompleteGame();
}

void CGGameTripleRectRotateLevelObject::Skip() {
    // Unlike TestSolved, this completes even when the game is already solved, with no sound and no
    // slide.
    for (SCell& cell : m_arrCells)
        cell.nCur = cell.nTrue;
    ClearOffsets();
    m_fTurnTimer = 0.0f;
    m_blSolved = true;
    CompleteGame();
}

bool CGGameTripleRectRotateLevelObject::OnMouseOver(float x, float y, uint32_t) {
    int32_t row = -1, col = -1;
    // No hover is kept while a slide runs or after solving.
    if (m_fTurnTimer <= 0.0f && !m_blSolved) {
        CellAt(x, y, row, col);
        if (!PeekCell(row, col)) {
            row = col = -1;
        } else if (!m_blEditMode && HasPivot()) {
            ClampToPivot(row, col);
        }
    }
    m_nHoverRow = row;
    m_nHoverCol = col;
    return true;
}

bool CGGameTripleRectRotateLevelObject::OnMouseLeave(float, float, uint32_t) {
    m_nHoverRow = m_nHoverCol = -1;
    return true;
}

bool CGGameTripleRectRotateLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // Clicks during a slide or after solving are swallowed and clear the hover.
    if (m_fTurnTimer > 0.0f || m_blSolved) {
        m_nHoverRow = m_nHoverCol = -1;
        return true;
    }
    CellAt(x, y, m_nHoverRow, m_nHoverCol);
    if (m_blEditMode) {
        // Edit clicks cycle the cell's tile type: with 3 types, type 2 becomes 0.
        if (SCell* cell = CellRef(m_nHoverRow, m_nHoverCol))
            if (++cell->nCur >= GetTileTypeCount()) cell->nCur = 0;
        return true;
    }
    // Without a pivot a click only hovers.
    if (!HasPivot()) return true;
    PlayGameSound(m_pSound);
    // Because of this clamp, a point beyond the grid still turns the nearest ring.
    ClampToPivot(m_nHoverRow, m_nHoverCol);
    // The ring turns at once and m_fTurnTimer only drives the slide; the check follows the turn so
    // the solving click completes the game.
    Turn(m_nHoverRow, m_nHoverCol, true);
    m_fTurnTimer = m_fRotateTime;
    TestSolved();
    return true;
}

int32_t CGGameTripleRectRotateLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t result = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (result != 0) return result;
    // When the slide ends, the offsets are cleared and the timer is set to exactly 0.
    if (m_fTurnTimer > 0.0f) {
        m_fTurnTimer -= dt;
        if (m_fTurnTimer <= 0.0f) {
            m_fTurnTimer = 0.0f;
            ClearOffsets();
        }
    }
    return 0;
}

bool CGGameTripleRectRotateLevelObject::OnCommandString(const CGString& command) {
    // A command without text matches both.
    if (command.CompareNoCase(u"skip_btn") == 0 || command.CompareNoCase(u"btn_skip") == 0) Skip();
    if (command.CompareNoCase(u"reset") == 0 || command.CompareNoCase(u"btn_reset") == 0) Shuffle();
    // Both tests always run, and every command is reported as handled.
    return true;
}

// ---- Drawing ----

void CGGameTripleRectRotateLevelObject::DrawAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry,
                                               const CGVec2& at, float alpha) {
    RenderGameGeometryAt(renderer, geometry, CGVec3{at.x, at.y, 0.0f}, alpha);
}

bool CGGameTripleRectRotateLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // Cell centres are relative to the position, which this matrix applies.
    PushPositionMatrix(renderer);
    const float alpha = GetAlpha();
    // An instant turn (no rotate time) has no slide.
    const float f = m_fRotateTime > 0.0f ? m_fTurnTimer / m_fRotateTime : 0.0f;
    for (int32_t row = 0; row < m_nRows; ++row) {
        for (int32_t col = 0; col < m_nCols; ++col) {
            // Cells past the list's end and tile types with no geometry are skipped.
            const SCell* cell = PeekCell(row, col);
            if (!cell) continue;
            CGExpSimpleGeometryR* type = m_arrTileTypes.Peek(cell->nCur);
            if (!type) continue;
            CGVec2 at = CellCentre(row, col);
            if (f > 0.0f) at = CGVec2{at.x + f * cell->vOffset.x, at.y + f * cell->vOffset.y};
            DrawAt(renderer, type, at, alpha);
        }
    }
    // The cursor marks the hover cell (the pivot, in play) only while idle.
    if (m_pGeomCursor && m_nHoverRow >= 0 && m_nHoverCol >= 0 && m_fTurnTimer <= 0.0f)
        DrawAt(renderer, m_pGeomCursor, CellCentre(m_nHoverRow, m_nHoverCol), alpha);
    renderer->PopWorldMatrix();
    return true;
}

// ---- The tile-type array ----

std::vector<SMiniGameArray> CGGameTripleRectRotateLevelObject::EditArrays() {
    // Hands the tile types to the editor's array editing.
    return {MiniGameArray(u"m_arrTileTypes", m_arrTileTypes)};
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameTripleRectRotateLevelObject)

void CGGameTripleRectRotateLevelObject::WriteGeometries(CGRecordWriter& w) {
    // Cursor first, then the tile-type list; ReadGeometries reads them in the same order.
    WriteGameGeometry(w, m_pGeomCursor, u"cursor geometry");
    WriteGameGeometryList(w, m_arrTileTypes, &WriteGameGeometry, u"tile geometry");
}

void CGGameTripleRectRotateLevelObject::ReadGeometries(CGRecordReader& r, CGERenderer* renderer, bool build) {
    ReadGameGeometry(r, &m_pGeomCursor, renderer, build, u"cursor geometry");
    // A type without geometry adds no element: later types move down.
    ReadGameGeometryList(r, m_arrTileTypes, &ReadGameGeometry, renderer, build, u"tile geometry");
}

void CGGameTripleRectRotateLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The field order must match ReadGame's reads; the cells go last, each with its three types
    // and its offset.
    WriteVersion(w, state, kRecordVersion);
    w.WriteString(m_strID);
    w.WriteString(m_strSndFilename);
    WriteRectGridPlacement(w, m_vPos, m_rcGame, m_nRows, m_nCols, m_vTileSize);
    w.WriteBool8(m_blSolved);
    w.WriteFloat(m_fRotateTime);
    w.WriteInt32(m_nGenerateTurnCount);
    // The state record keeps the geometries in its second stream.
    if (!state) WriteGeometries(w);
    w.WriteInt32(GetCellCount());
    for (const SCell& cell : m_arrCells) {
        w.WriteInt32(cell.nCur);
        w.WriteInt32(cell.nInit);
        w.WriteInt32(cell.nTrue);
        w.WriteVec2(cell.vOffset);
    }
}

void CGGameTripleRectRotateLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                                 CGSndManager* sound, bool createResources) {
    // The version word is read and not gated on.
    r.ReadInt32();
    r.ReadString(m_strID);
    r.ReadString(m_strSndFilename);
    ReadRectGridPlacement(r, m_vPos, m_rcGame, m_nRows, m_nCols, m_vTileSize);
    EmptyOversizedGrid(m_nRows, m_nCols, kMaxCells, u"CGGameTripleRectRotateLevelObject::Load");
    m_blSolved = r.ReadBool8();
    m_fRotateTime = r.ReadFloat();
    m_nGenerateTurnCount = r.ReadInt32();
    // A state record skips the geometries here, and LoadState reads them from the second stream.
    if (!state) ReadGeometries(r, renderer, createResources);
    m_arrCells.clear();
    // The loop also stops once the reader fails, keeping the cells read so far.
    const int32_t count = r.ReadListCount(kCellBytes);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        SCell cell;
        cell.nCur = r.ReadInt32();
        cell.nInit = r.ReadInt32();
        cell.nTrue = r.ReadInt32();
        cell.vOffset = r.ReadVec2();
        m_arrCells.push_back(cell);
    }
    // Hover and slide start idle after a load.
    m_nHoverRow = m_nHoverCol = -1;
    m_fTurnTimer = 0.0f;
    SetServices(renderer, sound);
    LoadSounds();
    // A record with no cells gets a fresh grid from the rows and columns. A list of another size
    // is kept as stored, and CellRef ignores positions past its end.
    if (m_arrCells.empty()) RebuildCells();
}

bool CGGameTripleRectRotateLevelObject::SaveState(CGFile* main, CGFile* second) {
    // The base state is written first; if it fails, no geometry stream is written.
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    return WriteStateStream(second, RecordNames().szSaveState,
                            [&](CGRecordWriter& w) { WriteGeometries(w); });
}

bool CGGameTripleRectRotateLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                                  CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    // A non-zero flag builds the geometries as they are read.
    return ReadStateStream(second, RecordNames().szLoadState,
                           [&](CGRecordReader& r) { ReadGeometries(r, renderer, flag != 0); });
}

// ---- Properties ----

namespace {} // namespace

// To set up a puzzle, set the tile types in edit mode, then press Save TRUE state (and Save Init
// State for a fixed start) before Init, since Shuffle starts from the saved solution. The grid
// side rows are tied to RebuildCells and kMaxCells.
constinit const CGParamRow CGGameTripleRectRotateLevelObject::s_paramRows[] = {
    ParamSection(u"GameTripleRectRotate Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameTripleRectRotateLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGameTripleRectRotateLevelObject::m_rcGame>(),
    MiniGameGridSideRow<&CGGameTripleRectRotateLevelObject::m_nRows,
                        &CGGameTripleRectRotateLevelObject::m_nCols,
                        &CGGameTripleRectRotateLevelObject::RebuildCells, kMaxCells>(u"m_nRows",
                                                                                     u"Rows Count"),
    MiniGameGridSideRow<&CGGameTripleRectRotateLevelObject::m_nCols,
                        &CGGameTripleRectRotateLevelObject::m_nRows,
                        &CGGameTripleRectRotateLevelObject::RebuildCells, kMaxCells>(u"m_nCols",
                                                                                     u"Columns Count"),
    ParamRow(u"m_vTileSize", EPT_VEC2, u"Tile size")
        .Member<&CGGameTripleRectRotateLevelObject::m_vTileSize>(),
    ParamRow(u"m_fRotateTime", EPT_FLOAT, u"Rotate time")
        .Member<&CGGameTripleRectRotateLevelObject::m_fRotateTime>(),
    ParamRow(u"m_nGenerateTurnCount", EPT_INT, u"GenerateTurn Count")
        .Member<&CGGameTripleRectRotateLevelObject::m_nGenerateTurnCount>(),
    GameGeometryRow<&CGGameTripleRectRotateLevelObject::m_pGeomCursor>(u"m_pGeomCursor", u"Select Cursor"),
    ParamRow(u"m_arrTileTypes", EPT_ARRAY, u"Tiles array").Editor(u"Array_Geometries"),
    MiniGameSoundRow<&CGGameTripleRectRotateLevelObject::m_strSndFilename>(u"m_strSndFilename",
                                                                           u"Snd Filename"),
    ParamRow(u"m_blEditMode", EPT_BOOL, u"Edit mode")
        .Member<&CGGameTripleRectRotateLevelObject::m_blEditMode>(),
    MiniGameCommandRow<&CGGameTripleRectRotateLevelObject::SaveTrueState>(u"m_btnSaveTrueState",
                                                                          u"Save TRUE state"),
    MiniGameCommandRow<&CGGameTripleRectRotateLevelObject::SaveInitState>(u"m_btnSaveInitState",
                                                                          u"Save Init State"),
    MiniGameCommandRow<&CGGameTripleRectRotateLevelObject::Shuffle>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&CGGameTripleRectRotateLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__GameTripleRectRotate Level Object"),
};
constinit const CGParamTable CGGameTripleRectRotateLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

// The sliding-tile puzzle.
#include "engine/minigames/sliding/game15_level_object.h"

#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_grid.h"
#include "engine/minigames/common/minigame_record_services.h"
#include "engine/minigames/common/minigame_value_lists.h"
#include "engine/render/texture.h"

#include <algorithm>

namespace DI20 {

namespace {
// The moves a shuffle makes at most over its rounds (a stored replacing count can be anything up
// to 2^31): 64 a cell, which mixes any board the walk of the empty cell can cover, with a floor for
// small boards and a ceiling for large ones.
constexpr int64_t kShuffleMovesPerCell = 64;
constexpr int64_t kMinShuffleMoves = 4096;
constexpr int64_t kMaxShuffleMoves = 1 << 20;
// Record version that WriteGame stamps. ReadGame still takes older records: the empty cell and
// unsolved count come from version 2, the sound name from 3, the tile list from 4, the empty row
// and column from 5, the replacing count from 6 and the show-empty flag from 7.
constexpr int32_t kRecordVersion = 7;
} // namespace

CGGame15LevelObject::CGGame15LevelObject()
    : CGSlidingTileGameLevelObject(u"game15_", kClassID, kMiniGameInputFlags,
                                   kMiniGameInputFlags | kMiniGameFadeFlags, CGVec3{100.0f, 100.0f, 100.0f}) {
}

// The qualified call runs this class's CleanUp. The sound is then released a second time after
// CleanUp has already released it.
CGGame15LevelObject::~CGGame15LevelObject() {
    CGGame15LevelObject::CleanUp();
    ReleaseGameSound(m_pSound);
}

// Sets the board to 0 x 0 with default 32 x 32 tiles and drops the arrangement and hover. The
// empty cell and the unsolved count are left as they are.
void CGGame15LevelObject::CleanUp() {
    ReleaseGameSound(m_pSound);
    CleanUpTiles(kMiniGameInputFlags, kMiniGameInputFlags | kMiniGameFadeFlags);
    m_nRows = 0;
    m_nCols = 0;
    m_fTileWidth = 32.0f;
    m_fTileHeight = 32.0f;
    m_arrTiles.FreeBuffer();
    m_nHoverCell = -1;
}

int32_t CGGame15LevelObject::GetCellCount() const {
    return BoardCellCount(m_nRows, m_nCols);
}

// ---- Rules ----

void CGGame15LevelObject::SetHome() {
    // Both Shuffle and Solve start from this home layout of every cell on the board.
    SetHomeArrangement(m_arrTiles, GetCellCount());
}

int32_t CGGame15LevelObject::CountUnsolved() const {
    // The empty tile's id is its home cell. For example, row 2, column 3 on a 4-column board gives
    // id 11. The empty tile is never counted, wherever it sits. On a 2 x 2 board with empty id 3,
    // the layout [0,1,3,2] counts only cell 3, so the result is 1.
    const int32_t emptyTile = m_nEmptyRow * m_nCols + m_nEmptyCol;
    int32_t unsolved = 0;
    for (int32_t i = 0, n = GetCellCount(); i < n; ++i) {
        const int32_t t = GetTileAt(i);
        if (t != i && t != emptyTile) ++unsolved;
    }
    return unsolved;
}

// Each step picks one of four directions at random: 0 is right, 1 is left, 2 is up and any other
// value is down. A step that would push the empty cell off the board is spent without a move, so
// count is only an upper bound. m_nEmptyCell must already be a valid cell.
void CGGame15LevelObject::RandomMoves(int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        const int32_t e = m_nEmptyCell;
        const int32_t col = e % m_nCols;
        const int32_t row = e / m_nCols;
        int32_t next = -1;
        switch (RandomValue() % 4) {
            case 0:
                if (col < m_nCols - 1) next = e + 1;
                break;
            case 1:
                if (col > 0) next = e - 1;
                break;
            case 2:
                if (row > 0) next = e - m_nCols;
                break;
            default:
                if (row < m_nRows - 1) next = e + m_nCols;
                break;
        }
        if (next < 0) continue;
        // The tile that is swapped in moves into the old empty cell, and the empty cell follows to
        // where that tile was.
        SwapTiles(m_arrTiles, e, next);
        m_nEmptyCell = next;
    }
}

void CGGame15LevelObject::Shuffle() {
    const int32_t n = GetCellCount();
    if (n == 0) return;
    SetHome();
    // The unsigned compare catches a negative row and a row that is too large in one test. With 4
    // rows, -1 becomes 0xFFFFFFFF > 3 and is clamped to 3. The clamped value is written back to
    // the property.
    if (static_cast<uint32_t>(m_nEmptyRow) > static_cast<uint32_t>(m_nRows - 1)) m_nEmptyRow = m_nRows - 1;
    if (static_cast<uint32_t>(m_nEmptyCol) > static_cast<uint32_t>(m_nCols - 1)) m_nEmptyCol = m_nCols - 1;
    // The walk starts from the home layout, with the empty tile in its own home cell.
    m_nEmptyCell = m_nEmptyRow * m_nCols + m_nEmptyCol;
    // Zero lets the first round run. The loop ends as soon as a round leaves any cell unsolved.
    m_nUnsolved = 0;
    // One cell or no moves: no shuffle can leave the solved board, which stays as it is.
    auto budget =
        static_cast<int32_t>(std::clamp(kShuffleMovesPerCell * n, kMinShuffleMoves, kMaxShuffleMoves));
    // A random walk can return to the solved layout. So rounds of min(replacing count, remaining
    // budget) moves repeat until the board is unsolved, the budget runs out or kMaxShuffleRounds
    // is reached. For example, a count of 20 with a budget of 4096 allows up to 204 full rounds.
    for (int32_t round = 0;
         n > 1 && m_nReplacingCount > 0 && round < kMaxShuffleRounds && budget > 0 && m_nUnsolved == 0;
         ++round) {
        const int32_t moves = m_nReplacingCount < budget ? m_nReplacingCount : budget;
        budget -= moves;
        RandomMoves(moves);
        m_nUnsolved = CountUnsolved();
    }
    // Cells have changed, so any earlier hover no longer applies.
    m_nHoverCell = -1;
}

void CGGame15LevelObject::Solve() {
    if (GetCellCount() == 0) return;
    SetHome();
    m_nHoverCell = -1;
    m_nUnsolved = 0;
    // -1 marks no cell as empty, so Render draws every tile, the empty one included. Otherwise the
    // empty home cell stays undrawn.
    m_nEmptyCell = m_blShowEmptyTile ? -1 : m_nEmptyRow * m_nCols + m_nEmptyCol;
    CompleteGame();
}

int32_t CGGame15LevelObject::CellAt(float x, float y) const {
    const int32_t n = GetCellCount();
    if (n == 0) return -1;
    const CGVec2 p = BoardPoint(x, y);
    const float w = m_rcGame.right - m_rcGame.left;
    const float h = m_rcGame.bottom - m_rcGame.top;
    // The condition is written in the negated form, so NaN coordinates also land here and give -1.
    if (!(p.x >= 0.0f && p.y >= 0.0f && p.x <= w && p.y <= h)) return -1;
    const CGVec2 cell = CellSize(m_nRows, m_nCols);
    int32_t col = TruncToInt32(p.x / cell.x);
    int32_t row = TruncToInt32(p.y / cell.y);
    // Truncation leaves a point at exactly x = w as col = m_nCols, which the clamp below folds
    // back.
    if (col < 0 || row < 0) return -1;
    // A point on the right or bottom edge belongs to the last column or row.
    if (col >= m_nCols) col = m_nCols - 1;
    if (row >= m_nRows) row = m_nRows - 1;
    return row * m_nCols + col;
}

bool CGGame15LevelObject::IsNextToEmpty(int32_t c) const {
    const int32_t n = GetCellCount();
    if (c < 0 || c >= n) return false;
    const int32_t e = m_nEmptyCell;
    const int32_t col = c % m_nCols;
    const int32_t row = c / m_nCols;
    // The column and row guards stop adjacency from wrapping around the board. On 4 columns, cell
    // 3 and cell 4 differ by 1, but col 3 is the last column, so the result is false. The same
    // guards mean an empty cell of -1 is never next to any cell.
    return (col != m_nCols - 1 && c + 1 == e) || (col != 0 && c - 1 == e) || (row != 0 && c - m_nCols == e) ||
           (row != m_nRows - 1 && c + m_nCols == e);
}

// ---- Input ----

bool CGGame15LevelObject::OnMouseOver(float x, float y, uint32_t) {
    // Nothing is hovered on a solved board. Only cells next to the empty cell become the hover,
    // and the one Render draws with the over texture.
    if (m_nUnsolved == 0) return false;
    const int32_t c = CellAt(x, y);
    m_nHoverCell = IsNextToEmpty(c) ? c : -1;
    return false;
}

bool CGGame15LevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    const int32_t n = GetCellCount();
    // A click counts only when OnMouseOver has already marked a hovered cell. The cell under the
    // click is then checked again, and the arrangement must cover the board.
    if (m_nUnsolved == 0 || m_nHoverCell < 0 || m_nHoverCell >= n) return false;
    const int32_t c = CellAt(x, y);
    if (!IsNextToEmpty(c) || static_cast<int32_t>(m_arrTiles.GetCount()) < n) return false;
    PlayGameSound(m_pSound);
    const int32_t t = GetTileAt(c);
    // The tile at c moves into the empty cell. If its id equals that cell, it arrives home and the
    // count drops by one. If it was already home at c, it leaves home and the count rises by one.
    // Otherwise it stays unsolved. For example, [0,1,3,2] with the empty tile at 2 and a click on
    // 3 gives t = 2, the count goes to 0, and the game completes.
    if (t == m_nEmptyCell) {
        --m_nUnsolved;
    } else if (t == c) {
        ++m_nUnsolved;
    }
    SwapTiles(m_arrTiles, c, m_nEmptyCell);
    m_nEmptyCell = c;
    m_nHoverCell = -1;
    if (m_nUnsolved == 0) {
        // -1 lets Render draw the empty tile too once the puzzle is finished.
        if (m_blShowEmptyTile) m_nEmptyCell = -1;
        CompleteGame();
    }
    return true;
}

// ---- Media ----

bool CGGame15LevelObject::CreateResources() {
    ReleaseTextures();
    return LoadTileTextures();
}

bool CGGame15LevelObject::LoadSounds() {
    return LoadGameSound(m_pSound, m_strSndFilename);
}

bool CGGame15LevelObject::Render(CGERenderer* renderer) {
    const int32_t n = GetCellCount();
    if (!renderer || n == 0) return true;
    const CGVec2 cell = CellSize(m_nRows, m_nCols);
    const CGVec2 origin = ShakenBoardOrigin();
    const uint32_t colour = QuadColour();
    for (int32_t i = 0; i < n; ++i) {
        // Cell i shows the picture of tile t. For example, with 4 columns, tile 6 sits at column
        // 2, row 1. With 32 x 32 tiles on a 128 x 128 texture, that gives UVs (0.5, 0.25) to
        // (0.75, 0.5).
        if (i == m_nEmptyCell) continue;
        CGERTexture* texture = i == m_nHoverCell ? m_pOverTex : m_pStateTex;
        if (!texture) continue;
        const int32_t t = GetTileAt(i);
        const float tu = static_cast<float>(t % m_nCols) * m_fTileWidth;
        const float tv = static_cast<float>(t / m_nCols) * m_fTileHeight;
        const CGRect quad = CellQuad(origin, static_cast<float>(i % m_nCols), static_cast<float>(i / m_nCols),
                                     cell.x, cell.y);
        DrawLevelQuad(renderer, texture, quad, colour, tu / m_fTexWidth, tv / m_fTexHeight,
                      (tu + m_fTileWidth) / m_fTexWidth, (tv + m_fTileHeight) / m_fTexHeight);
    }
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGame15LevelObject)

void CGGame15LevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The field order must match ReadGame exactly.
    WriteTileRecordHead(w, state, kRecordVersion);
    w.WriteInt32(m_nRows);
    w.WriteInt32(m_nCols);
    w.WriteFloat(m_fTileWidth);
    w.WriteFloat(m_fTileHeight);
    w.WriteString(m_strSndFilename);
    w.WriteInt32(m_nEmptyRow);
    w.WriteInt32(m_nEmptyCol);
    w.WriteInt32(m_nReplacingCount);
    w.WriteBool8(m_blShowEmptyTile);
    WriteInt32List(w, m_arrTiles);
    w.WriteInt32(m_nEmptyCell);
    w.WriteInt32(m_nUnsolved);
}

void CGGame15LevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager* sound,
                                   bool createResources) {
    const int32_t version = ReadTileRecordHead(r, state, kRecordVersion);
    m_nRows = r.ReadInt32();
    m_nCols = r.ReadInt32();
    m_fTileWidth = r.ReadFloat();
    m_fTileHeight = r.ReadFloat();
    // If taking the services fails, the rest of the record is left unread and those fields keep
    // their earlier values.
    if (!TakeGameServicesUnlessFailed(*this, r, renderer, sound, createResources)) return;
    if (version >= 3) {
        r.ReadString(m_strSndFilename);
        LoadSounds();
    }
    if (version >= 5) {
        m_nEmptyRow = r.ReadInt32();
        m_nEmptyCol = r.ReadInt32();
    }
    if (version >= 6) m_nReplacingCount = r.ReadInt32();
    if (version >= 7) m_blShowEmptyTile = r.ReadBool8();
    // The list is cleared first, so a record older than version 4 ends with no arrangement and is
    // dealt again below.
    m_arrTiles.ResetValues();
    // A board without cells keeps the arrangement it had before its size was cleared (a shuffle of
    // no cells changes nothing) and never reads it: its ids and empty cell load as they are.
    const int32_t n = GetCellCount();
    if (version >= 4) {
        const int32_t count = r.ReadListCount(4);
        m_arrTiles.Reserve(static_cast<uint32_t>(count));
        // Reading stops at the first reader failure. An out-of-range id fails the reader but is
        // still added.
        for (int32_t i = 0; i < count && r.Ok(); ++i) {
            const int32_t t = r.ReadInt32();
            if (n > 0 && (t < 0 || t >= n)) r.Fail(u"tile id outside the board");
            m_arrTiles.Add(t);
        }
    }
    if (version >= 2) {
        m_nEmptyCell = r.ReadInt32();
        m_nUnsolved = r.ReadInt32();
        // -1 is accepted: it is the finished board whose empty tile is drawn.
        if (n > 0 && (m_nEmptyCell < -1 || m_nEmptyCell >= n)) r.Fail(u"empty cell outside the board");
    }
    if (r.Ok() && n > 0 && static_cast<int32_t>(m_arrTiles.GetCount()) != n) {
        // An arrangement that does not cover the board (older records) is dealt again.
        Shuffle();
    }
}

// ---- Properties ----

constinit const CGParamRow CGGame15LevelObject::s_paramRows[] = {
    ParamSection(u"Game15 Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGame15LevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGame15LevelObject::m_rcGame>(),
    MiniGameTextureRow<&CGGame15LevelObject::m_strStateTexFilename>(u"m_strStateTexFilename",
                                                                    u"State Texture"),
    MiniGameTextureRow<&CGGame15LevelObject::m_strOverTexFilename>(u"m_strOverTexFilename", u"Over Texture"),
    MiniGameIntRow<&CGGame15LevelObject::m_nRows, &CGGame15LevelObject::Shuffle>(u"m_nRows", u"Rows Count"),
    MiniGameIntRow<&CGGame15LevelObject::m_nCols, &CGGame15LevelObject::Shuffle>(u"m_nCols",
                                                                                 u"Columns Count"),
    ParamRow(u"m_fTileWidth", EPT_FLOAT, u"Tile Width").Member<&CGGame15LevelObject::m_fTileWidth>(),
    ParamRow(u"m_fTileHeight", EPT_FLOAT, u"Tile Height").Member<&CGGame15LevelObject::m_fTileHeight>(),
    MiniGameSoundRow<&CGGame15LevelObject::m_strSndFilename>(u"m_strSndFilename", u"Effect sound"),
    MiniGameIntRow<&CGGame15LevelObject::m_nEmptyRow, &CGGame15LevelObject::Shuffle>(u"m_nEmptyRow",
                                                                                     u"Empty Row"),
    MiniGameIntRow<&CGGame15LevelObject::m_nEmptyCol, &CGGame15LevelObject::Shuffle>(u"m_nEmptyCol",
                                                                                     u"Empty Col"),
    ParamRow(u"m_blShowEmptyTile", EPT_BOOL, u"Show Empty Tile After Finish")
        .Member<&CGGame15LevelObject::m_blShowEmptyTile>(),
    ParamRow(u"m_nReplacingCount", EPT_INT, u"Replacing Count")
        .Member<&CGGame15LevelObject::m_nReplacingCount>(),
    MiniGameCommandRow<&CGGame15LevelObject::Shuffle>(u"m_btnReset", u"Init"),
    ParamSectionEnd(u"__Game15 Level Object"),
};
// The table chains to the CGLevelObject rows. The rows, columns and empty row and column rows
// carry Shuffle, so editing any of them deals a new board.
constinit const CGParamTable CGGame15LevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

// The rotate-rect picture puzzle.
#include "engine/minigames/rotation/game_rotate_rect_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_record_services.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

#include <algorithm>

namespace DI20 {

namespace {

// Written into each record's head by WriteGameHead; ReadGame does not check it.
constexpr int32_t kRecordVersion = 1;
// Length of a turn's slide in seconds. Render shifts the four turned tiles by 2 x the timer cells,
// so a fresh turn (0.5) starts a whole cell back and a timer of 0.25 shows them half way.
constexpr float kTurnTime = 0.5f;
// Bounds that keep an editor's value from building an endless shuffle.
constexpr int64_t kMaxTiles = 1 << 20;
// Shuffle clamps m_nGenerateTurnCount to this many turns (65536), and kMaxTiles bounds rows x
// columns.
constexpr int32_t kMaxTurns = 1 << 16;

} // namespace

CGGameRotateRectLevelObject::CGGameRotateRectLevelObject()
    : CGGameRotateRectLevelObject(u"rotaterect_", kClassID) {}

// Shared by the default constructor (class id 48) and derived games, which pass their own id
// prefix and class id; m_nCLSID keeps the id given here.
CGGameRotateRectLevelObject::CGGameRotateRectLevelObject(const char16_t* idPrefix, int32_t classId)
    : CGMiniGameLevelObject(idPrefix) {
    m_nCLSID = classId;
    SetGameFlagWords(*this, kMiniGameTickedFlags,
                     kMiniGameTickedFlags | kMiniGameFadeFlags | kMiniGameDoneFlags);
}

CGGameRotateRectLevelObject::~CGGameRotateRectLevelObject() {
    CGGameRotateRectLevelObject::CleanUp();
}

// Also empties the tile list and frees its storage, so GridFilled is false and nothing is played
// or drawn until the next Shuffle or load.
void CGGameRotateRectLevelObject::CleanUp() {
    ReleaseGameSound(m_pSound);
    CleanUpGameWithFlags(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameFadeFlags);
    m_strID.Empty();
    m_strGameTexFilename.Empty();
    m_strOverRectTexFilename.Empty();
    m_vPos = CGVec3{};
    m_arrTiles.clear();
    m_arrTiles.shrink_to_fit();
}

bool CGGameRotateRectLevelObject::LoadSounds() {
    return LoadGameSound(m_pSound, m_strSndFilename);
}

// Drops both old textures before loading so no stale one survives. The game texture's size feeds
// DrawTile's UV maths, and the result is true only when both textures loaded. Without an over
// texture, m_vOverUV keeps its previous value.
bool CGGameRotateRectLevelObject::CreateResources() {
    ReleaseTextures();
    m_pGameTexture = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strGameTexFilename));
    m_pOverTexture = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strOverRectTexFilename));
    ReadTextureSize(m_pGameTexture, m_fTexWidth, m_fTexHeight);
    if (m_pOverTexture) m_vOverUV = m_pOverTexture->GetUVScale();
    return m_pGameTexture && m_pOverTexture;
}

void CGGameRotateRectLevelObject::ReleaseTextures() {
    m_pGameTexture = nullptr;
    m_pOverTexture = nullptr;
}

// ---- The grid ----

void CGGameRotateRectLevelObject::ExchangeTiles(int32_t a, int32_t b) {
    // Either index outside the tile list makes this a no-op, which is how QuarterTurn leaves out
    // exchanges beyond the tiles.
    const int32_t n = GetTileCount();
    if (a < 0 || b < 0 || a >= n || b >= n) return;
    std::swap(m_arrTiles[static_cast<size_t>(a)], m_arrTiles[static_cast<size_t>(b)]);
}

// Three exchanges through cell k make one 4-cycle. With tiles A, B, C, D in the top-left,
// top-right, bottom-right and bottom-left cells of block k, the result is D, A, B, C, so each tile
// moves one cell clockwise. Render's slide offsets assume exactly this direction.
void CGGameRotateRectLevelObject::QuarterTurn(int32_t k) {
    ExchangeTiles(k, k + 1);
    ExchangeTiles(k, k + m_nCols + 1);
    ExchangeTiles(k, k + m_nCols);
}

// Counts cells whose tile id differs from the cell index; 0 means solved, and play stops there.
int32_t CGGameRotateRectLevelObject::CountMisplaced() const {
    int32_t misplaced = 0;
    for (int32_t i = 0; i < GetTileCount(); ++i)
        misplaced += m_arrTiles[static_cast<size_t>(i)] != i ? 1 : 0;
    return misplaced;
}

void CGGameRotateRectLevelObject::ScrambleTiles(int32_t turns) {
    // Collects the turn points: rows 0 to rows - 2, and in each row the columns of the row's
    // parity below cols - 1. A 4 x 4 grid gives cells 0, 2, 5, 8 and 10.
    std::vector<int32_t> points;
    for (int32_t r = 0; r <= m_nRows - 2; ++r)
        for (int32_t c = r % 2; c < m_nCols - 1; c += 2)
            points.push_back(r * m_nCols + c);
    // Without a turn point there is nothing to turn.
    if (points.empty()) return;
    // Each turn picks a point by the random value modulo the point count and turns it clockwise; a
    // count of 0 or less makes no turns.
    for (int32_t i = 0; i < turns; ++i)
        QuarterTurn(points[static_cast<size_t>(RandomValue()) % points.size()]);
}

void CGGameRotateRectLevelObject::Shuffle() {
    // The product is taken in 64 bits so large rows and columns cannot overflow. A size of 0 or
    // less, or above kMaxTiles, leaves the old tiles and the rest of the state untouched, so
    // GridFilled turns false.
    const int64_t n = static_cast<int64_t>(m_nRows) * m_nCols;
    if (n <= 0 || n > kMaxTiles) return;
    m_arrTiles.resize(static_cast<size_t>(n));
    // Starts from the solved order, with tile i in cell i, before the random turns.
    for (int32_t i = 0; i < static_cast<int32_t>(n); ++i)
        m_arrTiles[static_cast<size_t>(i)] = i;
    ScrambleTiles(std::min(m_nGenerateTurnCount, kMaxTurns));
    // Turns that cancel out, such as the same block four times, leave this at 0, which the input
    // handlers read as solved.
    m_nMisplaced = CountMisplaced();
    // Clears any hover and running slide left from the previous arrangement.
    m_nHover = -1;
    m_fTurnTimer = 0.0f;
}

void CGGameRotateRectLevelObject::CellAt(float x, float y, int32_t& row, int32_t& col, float& fx,
                                         float& fy) const {
    // Cell size in level units: the game rect's width over the columns and its height over the
    // rows.
    const float w = (m_rcGame.right - m_rcGame.left) / static_cast<float>(m_nCols);
    const float h = (m_rcGame.bottom - m_rcGame.top) / static_cast<float>(m_nRows);
    // The point relative to the grid's top-left corner, which is the object position plus the
    // rect's left and top.
    const float lx = x - m_vPos.x - m_rcGame.left, ly = y - m_vPos.y - m_rcGame.top;
    // Clamping maps points beyond the grid to its border cells, whose fx and fy then fall outside
    // 0 to 1. The max with 0 keeps the clamp's bounds ordered when a count is 0. Example: with
    // cells 32 wide, lx = 80 gives col 2 and fx = 0.5.
    col = std::clamp(TruncToInt32(lx / w), 0, std::max(m_nCols - 1, 0));
    row = std::clamp(TruncToInt32(ly / h), 0, std::max(m_nRows - 1, 0));
    fx = lx / w - static_cast<float>(col);
    fy = ly / h - static_cast<float>(row);
}

int32_t CGGameRotateRectLevelObject::TurnPointAt(float x, float y) const {
    int32_t r = 0, c = 0;
    float fx = 0.0f, fy = 0.0f;
    CellAt(x, y, r, c, fx, fy);
    const int32_t k = r * m_nCols + c;
    const bool oddRow = (r & 1) != 0, oddCol = (c & 1) != 0;
    // A border cell belongs to one block only: step back a row when the row is odd and a column
    // when the column is odd. On 4 x 4, cell (0, 3) gives 2 and cell (3, 3) gives 15 - 4 - 1 = 10.
    if (r == 0 || c == 0 || r == m_nRows - 1 || c == m_nCols - 1)
        return k - (oddRow ? m_nCols : 0) - (oddCol ? 1 : 0);
    // An inner cell with equal parities is the top-left cell of block k and the bottom-right cell
    // of block k - cols - 1. Its lower-right half picks k, its upper-left half picks the other
    // block, and a point on the diagonal goes by the row parity.
    if (oddRow == oddCol) {
        // The diagonal from the top-right to the bottom-left corner divides the cell.
        const float side = fx + fy;
        if (side > 1.0f) return k;
        if (side < 1.0f) return k - m_nCols - 1;
        return oddRow ? k - m_nCols - 1 : k;
    }
    // The diagonal from the top-left to the bottom-right corner divides the cell.
    if (fy > fx) return k - 1;
    // With mixed parities the cell is the top-right of block k - 1 and the bottom-left of block k
    // - cols. On 4 x 4, cell (1, 2) at fx 0.8, fy 0.3 lies above the diagonal and picks 6 - 4 = 2.
    if (fy < fx) return k - m_nCols;
    return oddRow ? k - m_nCols : k - 1;
}

bool CGGameRotateRectLevelObject::GridFilled() const {
    // Rows and columns must both be positive and their 64-bit product must equal the tile count. A
    // resize the shuffle refused, an empty list after CleanUp and a failed load all fail this
    // test.
    return m_nRows > 0 && m_nCols > 0 && static_cast<int64_t>(m_nRows) * m_nCols == GetTileCount();
}

int32_t CGGameRotateRectLevelObject::GridCount(int32_t value) const {
    // Odd values drop to the even number below, then anything under 4 becomes 4: 7 gives 6, 3
    // gives 4, and -5 (odd, since & 1 is 1 in two's complement) gives -6 and then 4.
    if ((value & 1) != 0) --value;
    return std::max(value, 4);
}

// ---- Play ----

bool CGGameRotateRectLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // Hover follows the mouse only while the game is unsolved, idle and on a filled grid. During a
    // slide it must stay on the turned block, because Render takes the sliding tiles from it.
    if (m_nMisplaced != 0 && m_fTurnTimer == 0.0f && GridFilled()) m_nHover = TurnPointAt(x, y);
    return true;
}

bool CGGameRotateRectLevelObject::OnMouseLeave(float, float, uint32_t) {
    // Leaving mid-slide drops the slide, because Render offsets tiles only while m_nHover is not
    // -1.
    m_nHover = -1;
    return true;
}

bool CGGameRotateRectLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // Returning false refuses the click while the game is solved, sliding or on an unfilled grid.
    if (m_nMisplaced == 0 || m_fTurnTimer != 0.0f || !GridFilled()) return false;
    m_nHover = TurnPointAt(x, y);
    // The arrangement changes at once; the timer set below only drives the drawn slide.
    QuarterTurn(m_nHover);
    PlayGameSound(m_pSound);
    m_fTurnTimer = kTurnTime;
    // Recounted after each turn, so completion fires on the click that brings the count to 0.
    m_nMisplaced = CountMisplaced();
    if (m_nMisplaced == 0) CompleteGame();
    return true;
}

void CGGameRotateRectLevelObject::Skip() {
    // Only a zero-size grid is refused; the tiles present are put in order whatever their count.
    if (static_cast<int64_t>(m_nRows) * m_nCols == 0) return;
    for (int32_t i = 0; i < GetTileCount(); ++i)
        m_arrTiles[static_cast<size_t>(i)] = i;
    CompleteGame();
    // Clearing hover stops any slide and the over-rect in Render, and m_nMisplaced at 0 blocks
    // further input; m_fTurnTimer is left to run down.
    m_nHover = -1;
    m_nMisplaced = 0;
}

int32_t CGGameRotateRectLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t result = CGLevelObject::OnTimeUpdate(tickId, dt);
    // A non-zero base result is returned at once, without advancing the slide.
    if (result != 0) return result;
    // Clamped to exactly 0 because input and the over-rect test m_fTurnTimer == 0.0f.
    if (m_fTurnTimer > 0.0f) m_fTurnTimer = std::max(m_fTurnTimer - dt, 0.0f);
    return 0;
}

// ---- Drawing ----

void CGGameRotateRectLevelObject::DrawTile(CGERenderer* renderer, int32_t cell, uint32_t colour, float dx,
                                           float dy) {
    const float w = (m_rcGame.right - m_rcGame.left) / static_cast<float>(m_nCols);
    const float h = (m_rcGame.bottom - m_rcGame.top) / static_cast<float>(m_nRows);
    const int32_t r = cell / m_nCols, c = cell % m_nCols;
    const int32_t t = m_arrTiles[static_cast<size_t>(cell)];
    // Tile t's picture comes from texture column t % texCols and row t / texCols, each tile
    // m_fTileWidth x m_fTileHeight pixels, turned into UVs by the texture size. With 4 columns,
    // 32-pixel tiles and a 256 texture, tile 6 spans u 0.25 to 0.375 and v 0.125 to 0.25.
    const float u = static_cast<float>(t % m_nTexCols) * m_fTileWidth / m_fTexWidth;
    const float v = static_cast<float>(t / m_nTexCols) * m_fTileHeight / m_fTexHeight;
    // Coordinates are relative to the game rect's top-left, which Render pushed as the matrix; dx
    // and dy carry the slide offset.
    const CGRect rc{static_cast<float>(c) * w + dx, static_cast<float>(r) * h + dy,
                    static_cast<float>(c + 1) * w + dx, static_cast<float>(r + 1) * h + dy, 0.0f};
    renderer->DrawTexturedRect(m_pGameTexture, rc, colour, u, v, u + m_fTileWidth / m_fTexWidth,
                               v + m_fTileHeight / m_fTexHeight);
}

bool CGGameRotateRectLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // Cells and the over-rect are then drawn from (0, 0) at the game rect's top-left.
    PushPositionMatrix(renderer, m_rcGame.left, m_rcGame.top);
    const uint32_t colour = QuadColour();
    const float w = (m_rcGame.right - m_rcGame.left) / static_cast<float>(m_nCols);
    const float h = (m_rcGame.bottom - m_rcGame.top) / static_cast<float>(m_nRows);
    // Cells are drawn only on a grid the tiles fill, with a picture grid to take them from.
    const bool grid = m_nTexCols > 0 && GridFilled();
    if (m_pGameTexture && grid) {
        // Each of the four tiles of block m_nHover is drawn shifted toward the cell it left: the
        // new top-left tile from below, top-right from the left, bottom-right from above and
        // bottom-left from the right. The shift is 2 x the timer cells, 1 just after a click and 0
        // at the end.
        const bool turning = m_fTurnTimer > 0.0f && m_nHover != -1;
        const float slide = 2.0f * m_fTurnTimer;
        for (int32_t i = 0; i < GetTileCount(); ++i) {
            float dx = 0.0f, dy = 0.0f;
            if (turning && i == m_nHover) {
                dy = slide * h;
            } else if (turning && i == m_nHover + 1) {
                dx = -slide * w;
            } else if (turning && i == m_nHover + m_nCols + 1) {
                dy = -slide * h;
            } else if (turning && i == m_nHover + m_nCols) {
                dx = slide * w;
            }
            DrawTile(renderer, i, colour, dx, dy);
        }
    }
    // The over-rect texture marks the 2 x 2 block under the hover only while the game is unsolved
    // and idle, with its UVs scaled by m_vOverUV.
    if (m_pOverTexture && grid && m_nMisplaced != 0 && m_nHover >= 0 && m_fTurnTimer == 0.0f) {
        const float x = static_cast<float>(m_nHover % m_nCols) * w,
                    y = static_cast<float>(m_nHover / m_nCols) * h;
        renderer->DrawTexturedRect(m_pOverTexture, CGRect{x, y, x + 2.0f * w, y + 2.0f * h, 0.0f}, colour,
                                   0.0f, 0.0f, m_vOverUV.x, m_vOverUV.y);
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameRotateRectLevelObject)

void CGGameRotateRectLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The field order here must match ReadGame's reads.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteString(m_strGameTexFilename);
    w.WriteString(m_strOverRectTexFilename);
    w.WriteString(m_strSndFilename);
    w.WriteInt32(m_nRows);
    w.WriteInt32(m_nCols);
    w.WriteInt32(m_nTexRows);
    w.WriteInt32(m_nTexCols);
    w.WriteFloat(m_fTileWidth);
    w.WriteFloat(m_fTileHeight);
    // The tile list is written as a count and then each tile id, whatever its size.
    w.WriteInt32(GetTileCount());
    for (int32_t t : m_arrTiles)
        w.WriteInt32(t);
    w.WriteInt32(m_nMisplaced);
    w.WriteInt32(m_nGenerateTurnCount);
}

void CGGameRotateRectLevelObject::ReadGame(CGRecordReader& r, bool, CGERenderer* renderer,
                                           CGSndManager* sound, bool createResources) {
    ReadFixedGameHead(r); // the version word is read and not gated on
    r.ReadString(m_strGameTexFilename);
    r.ReadString(m_strOverRectTexFilename);
    r.ReadString(m_strSndFilename);
    m_nRows = r.ReadInt32();
    m_nCols = r.ReadInt32();
    m_nTexRows = r.ReadInt32();
    m_nTexCols = r.ReadInt32();
    m_fTileWidth = r.ReadFloat();
    m_fTileHeight = r.ReadFloat();
    TakeGameServices(*this, renderer, sound, createResources);
    LoadSounds();
    m_arrTiles.clear();
    // The tiles of the last shuffle: none before the first, and an arrangement of another size once
    // the grid was set to a size the shuffle leaves alone. Play and drawing wait for a grid the
    // tiles fill.
    const int32_t count = r.ReadListCount(4);
    for (int32_t i = 0; i < count && r.Ok(); ++i)
        m_arrTiles.push_back(r.ReadInt32());
    m_nMisplaced = r.ReadInt32();
    m_nGenerateTurnCount = r.ReadInt32();
    // Hover and slide are not stored, so a load starts idle.
    m_nHover = -1;
    m_fTurnTimer = 0.0f;
    // A failed read drops the partial tiles, so GridFilled stays false until the next Shuffle.
    if (!r.Ok()) m_arrTiles.clear();
}

// ---- Properties ----

namespace {
// The member pointer picks rows or columns. The value goes through the virtual GridCount, so the
// simple variant stores it as given. The reshuffle then rebuilds the tiles for the new size, or
// leaves the old ones when the size is refused.
template <int32_t CGGameRotateRectLevelObject::*M>
bool SetGridCount(CEditParams* self, const void* value) {
    auto* game = static_cast<CGGameRotateRectLevelObject*>(self);
    game->*M = game->GridCount(*static_cast<const int32_t*>(value));
    game->Shuffle();
    return true;
}
} // namespace

// Rows and columns are set through SetGridCount and so reshuffle at once. The texture grid, tile
// size and turn count are stored directly and take effect at the next draw or shuffle; the Init
// row runs Shuffle.
constinit const CGParamRow CGGameRotateRectLevelObject::s_paramRows[] = {
    ParamSection(u"GameRotateRect Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameRotateRectLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGameRotateRectLevelObject::m_rcGame>(),
    MiniGameTextureRow<&CGGameRotateRectLevelObject::m_strGameTexFilename>(u"m_strGameTexFilename",
                                                                           u"Game Texture"),
    MiniGameTextureRow<&CGGameRotateRectLevelObject::m_strOverRectTexFilename>(u"m_strOverRectTexFilename",
                                                                               u"Over Rect Texture"),
    MiniGameSoundRow<&CGGameRotateRectLevelObject::m_strSndFilename>(u"m_strSndFilename", u"Snd Filename"),
    ParamRow(u"m_nRows", EPT_INT, u"Rows Count")
        .Member<&CGGameRotateRectLevelObject::m_nRows>()
        .Set(&SetGridCount<&CGGameRotateRectLevelObject::m_nRows>),
    ParamRow(u"m_nCols", EPT_INT, u"Columns Count")
        .Member<&CGGameRotateRectLevelObject::m_nCols>()
        .Set(&SetGridCount<&CGGameRotateRectLevelObject::m_nCols>),
    ParamRow(u"m_nTexRows", EPT_INT, u"Tex Rows Count").Member<&CGGameRotateRectLevelObject::m_nTexRows>(),
    ParamRow(u"m_nTexCols", EPT_INT, u"Tex Columns Count").Member<&CGGameRotateRectLevelObject::m_nTexCols>(),
    ParamRow(u"m_fTileWidth", EPT_FLOAT, u"Tile Width").Member<&CGGameRotateRectLevelObject::m_fTileWidth>(),
    ParamRow(u"m_fTileHeight", EPT_FLOAT, u"Tile Height")
        .Member<&CGGameRotateRectLevelObject::m_fTileHeight>(),
    ParamRow(u"m_nGenerateTurnCount", EPT_INT, u"GenerateTurn Count")
        .Member<&CGGameRotateRectLevelObject::m_nGenerateTurnCount>(),
    MiniGameCommandRow<&CGGameRotateRectLevelObject::Shuffle>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&CGGameRotateRectLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__GameRotateRect Level Object"),
};
constinit const CGParamTable CGGameRotateRectLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

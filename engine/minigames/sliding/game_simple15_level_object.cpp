// The swap puzzle over a picture.
#include "engine/minigames/sliding/game_simple15_level_object.h"

#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_grid.h"
#include "engine/minigames/common/minigame_record_services.h"
#include "engine/minigames/common/minigame_value_lists.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

namespace {
// Record version written by WriteGame. ReadGame reads the texture grid from version 2, the
// selection and slide state from 3, the cell list from 4 and the two sound names from 5.
constexpr int32_t kRecordVersion = 5;
// Length of a swap slide. Render scales the offset by twice the remaining time, so the factor runs
// from 1 down to 0 over these 0.5 seconds.
constexpr float kSlideSeconds = 0.5f;
} // namespace

CGGameSimple15LevelObject::CGGameSimple15LevelObject()
    : CGSlidingTileGameLevelObject(u"simple15_", kClassID, kMiniGameTickedFlags,
                                   kMiniGameTickedFlags | kMiniGameFadeFlags | kMiniGameDoneFlags,
                                   CGVec3{100.0f, 100.0f, 100.0f}) {}

// The qualified call runs this class's cleanup, which releases the sounds and tiles.
CGGameSimple15LevelObject::~CGGameSimple15LevelObject() {
    CGGameSimple15LevelObject::CleanUp();
}

// Leaves the board at 0 x 0 with no cells and no hover, and resets the tile size to its 32-texel
// default.
void CGGameSimple15LevelObject::CleanUp() {
    ReleaseGameSound(m_pSelectSnd);
    ReleaseGameSound(m_pMoveSnd);
    CleanUpTiles(kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameFadeFlags);
    m_nRows = 0;
    m_nCols = 0;
    m_arrCells.FreeBuffer();
    m_nHoverCell = -1;
    m_fTileWidth = 32.0f;
    m_fTileHeight = 32.0f;
}

int32_t CGGameSimple15LevelObject::GetCellCount() const {
    return BoardCellCount(m_nRows, m_nCols);
}

// ---- Rules ----

void CGGameSimple15LevelObject::DealOnce() {
    // Fisher–Yates over the home arrangement. Each pick j lies in [i, n-1]. Later steps never
    // touch cell i again, so checking cell i right after its swap counts the final misplaced
    // pieces. For n = 3 and i = 0, j is 0, 1 or 2.
    const int32_t n = GetCellCount();
    SetHomeArrangement(m_arrCells, n);
    m_nMisplaced = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = i + RandomValue() % (n - i);
        m_arrCells.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
        if (GetPiece(i) != i) ++m_nMisplaced;
    }
}

void CGGameSimple15LevelObject::Shuffle() {
    const int32_t n = GetCellCount();
    // With no cells nothing is dealt, and the selection and slide state are left as they are.
    if (n == 0) return;
    // A deal that leaves every piece at home is dealt again.
    DealOnce();
    // Round 1 is the deal above, so there are at most kMaxShuffleRounds deals in all. A one-cell
    // grid can never be misplaced, so it is not re-dealt.
    for (int32_t round = 1; n > 1 && m_nMisplaced == 0 && round < kMaxShuffleRounds; ++round)
        DealOnce();
    // A fresh deal drops the selection, the hover and any running slide.
    m_nHoverCell = -1;
    m_nSelected = -1;
    m_vSlideOffset = CGVec2{};
    m_nSlideFirst = -1;
    m_nSlideSecond = -1;
}

void CGGameSimple15LevelObject::Skip() {
    const int32_t n = GetCellCount();
    if (n == 0) return;
    // Puts every piece in its own cell. Selection and hover are cleared, but the slide fields are
    // not.
    SetHomeArrangement(m_arrCells, n);
    m_nHoverCell = -1;
    m_nSelected = -1;
    m_nMisplaced = 0;
    CompleteGame();
}

int32_t CGGameSimple15LevelObject::CellAt(float x, float y) const {
    // An empty grid has no cells, so every point maps to -1.
    if (GetCellCount() == 0) return -1;
    const CGVec2 cell = CellSize(m_nRows, m_nCols);
    const CGVec2 p = BoardPoint(x, y);
    const int32_t row = TruncToInt32(p.y / cell.y);
    int32_t col = TruncToInt32(p.x / cell.x);
    // A point on the right edge belongs to the last column; one past it to no cell.
    if (col >= m_nCols && p.x <= m_rcGame.right - m_rcGame.left) col = m_nCols - 1;
    // The row has no upper bound here. A row below the grid gives an index of n or more, which
    // OnMouseLBtnDown rejects.
    if (row < 0 || col < 0 || col >= m_nCols) return -1;
    // The product is formed in 64 bits before narrowing to the cell index.
    return static_cast<int32_t>(static_cast<int64_t>(m_nCols) * row + col);
}

// ---- Input ----

bool CGGameSimple15LevelObject::OnMouseOver(float x, float y, uint32_t) {
    // Hover only changes while the puzzle is unsolved. The selected cell never becomes the hover
    // cell, because it is already drawn with the select texture.
    if (m_nMisplaced != 0) {
        const int32_t c = CellAt(x, y);
        if (c != m_nSelected) m_nHoverCell = c;
    }
    return true;
}

bool CGGameSimple15LevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    const int32_t n = GetCellCount();
    // A solved board takes no clicks.
    if (m_nMisplaced == 0) return false;
    const int32_t c = CellAt(x, y);
    // The unsigned compare rejects -1 and any index of n or more in one test. Clicking the
    // selected cell again keeps it selected.
    if (c == m_nSelected || static_cast<uint32_t>(c) >= static_cast<uint32_t>(n)) return false;
    // The first click only selects a cell and plays the select sound.
    if (m_nSelected < 0) {
        m_nSelected = c;
        PlayGameSound(m_pSelectSnd);
        return true;
    }
    const int32_t s = m_nSelected;
    const uint32_t count = m_arrCells.GetCount();
    // Guards against a cell list shorter than the grid, for example one read from an older record.
    if (static_cast<uint32_t>(s) >= count || static_cast<uint32_t>(c) >= count) return false;
    // The misplaced count drops by the amount SwapTiles returns, and the completion check below
    // depends on it.
    m_nMisplaced -= SwapTiles(m_arrCells, c, s);
    PlayGameSound(m_pMoveSnd);
    const CGVec2 cell = CellSize(m_nRows, m_nCols);
    // The offset is the step from s to c in cells times the cell size. With 3 columns, s = 0 and c
    // = 5, it is (2 cw, 1 ch). Cell s is then drawn starting at c and eases back to s.
    m_vSlideOffset = CGVec2{static_cast<float>(c % m_nCols - s % m_nCols) * cell.x,
                            static_cast<float>(c / m_nCols - s / m_nCols) * cell.y};
    m_fSlideTime = kSlideSeconds;
    m_nSlideFirst = s;
    m_nSlideSecond = c;
    m_nSelected = -1;
    m_nHoverCell = -1;
    // Completion fires at once; the slide keeps playing afterwards.
    if (m_nMisplaced == 0) CompleteGame();
    return true;
}

// Clearing both slide cells makes Render draw them in the normal loop again.
void CGGameSimple15LevelObject::EndSlide() {
    m_fSlideTime = 0.0f;
    m_nSlideFirst = -1;
    m_nSlideSecond = -1;
    m_vSlideOffset = CGVec2{};
}

int32_t CGGameSimple15LevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t result = CGLevelObject::OnTimeUpdate(tickId, dt);
    // The countdown only runs while a slide is active. The base result is returned unchanged.
    if (m_nSlideFirst != -1 && m_fSlideTime > 0.0f) {
        m_fSlideTime -= dt;
        if (m_fSlideTime <= 0.0f) EndSlide();
    }
    return result;
}

// ---- Media ----

bool CGGameSimple15LevelObject::CreateResources() {
    // Old textures are released first, so a reload does not keep stale ones.
    ReleaseTextures();
    const bool tiles = LoadTileTextures();
    m_pSelectTex = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strSelectTexFilename));
    // Succeeds only when both the tile textures and the select texture load.
    return tiles && m_pSelectTex;
}

void CGGameSimple15LevelObject::ReleaseTextures() {
    CGSlidingTileGameLevelObject::ReleaseTextures();
    m_pSelectTex = nullptr;
}

bool CGGameSimple15LevelObject::LoadSounds() {
    // Both loads are attempted even if the first one fails.
    const bool select = LoadGameSound(m_pSelectSnd, m_strSelectSndFilename);
    const bool move = LoadGameSound(m_pMoveSnd, m_strMoveSndFilename);
    return select && move;
}

void CGGameSimple15LevelObject::DrawPiece(CGERenderer* renderer, CGERTexture* texture, int32_t cell, float dx,
                                          float dy, uint32_t colour) {
    const CGVec2 size = CellSize(m_nRows, m_nCols);
    const float cw = size.x, ch = size.y;
    const float col = static_cast<float>(cell % m_nCols), row = static_cast<float>(cell / m_nCols);
    const int32_t p = GetPiece(cell);
    // Falls back to 1 so a zero or negative texture column count cannot divide by zero.
    const int32_t texCols = m_nTexCols > 0 ? m_nTexCols : 1;
    // Example: m_nTexCols 3, piece 5, 32-texel tiles and a 128-texel texture give texture column 2
    // and row 1. That is u = 0.5 and v = 0.25, each tile spanning 0.25.
    const float u = static_cast<float>(p % texCols) * m_fTileWidth / m_fTexWidth;
    const float v = static_cast<float>(p / texCols) * m_fTileHeight / m_fTexHeight;
    // The quad is the board cell shifted by the slide offset, in game-rect coordinates.
    const CGRect quad{col * cw + dx, row * ch + dy, (col + 1.0f) * cw + dx, (row + 1.0f) * ch + dy, 0.0f};
    renderer->DrawTexturedRect(texture, quad, colour, u, v, u + m_fTileWidth / m_fTexWidth,
                               v + m_fTileHeight / m_fTexHeight);
}

bool CGGameSimple15LevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // Drawing is relative to the game rect's top-left corner; PopWorldMatrix below balances this
    // push.
    PushPositionMatrix(renderer, m_rcGame.left, m_rcGame.top);
    renderer->ApplyFixedFunctionTransforms();
    const uint32_t colour = QuadColour();
    const int32_t n = GetCellCount();
    // The smaller of the grid size and the list size, so a short cell list is never read past its
    // end.
    const int32_t cells =
        n < static_cast<int32_t>(m_arrCells.GetCount()) ? n : static_cast<int32_t>(m_arrCells.GetCount());
    for (int32_t c = 0; c < cells; ++c) {
        if (c == m_nSlideFirst || c == m_nSlideSecond) continue;
        // Priority is select, then hover, then normal. A missing texture skips the piece.
        CGERTexture* texture = c == m_nSelected ? m_pSelectTex : c == m_nHoverCell ? m_pOverTex : m_pStateTex;
        if (texture) DrawPiece(renderer, texture, c, 0.0f, 0.0f, colour);
    }
    // The two sliding pieces above the others.
    const float k = 2.0f * m_fSlideTime;
    if (m_nSlideFirst >= 0 && m_nSlideFirst < cells)
        DrawPiece(renderer, m_pStateTex, m_nSlideFirst, m_vSlideOffset.x * k, m_vSlideOffset.y * k, colour);
    if (m_nSlideSecond >= 0 && m_nSlideSecond < cells)
        DrawPiece(renderer, m_pStateTex, m_nSlideSecond, -m_vSlideOffset.x * k, -m_vSlideOffset.y * k,
                  colour);
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameSimple15LevelObject)

void CGGameSimple15LevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The field order here must match ReadGame exactly.
    WriteTileRecordHead(w, state, kRecordVersion);
    w.WriteString(m_strSelectTexFilename);
    w.WriteInt32(m_nRows);
    w.WriteInt32(m_nCols);
    w.WriteInt32(m_nTexRows);
    w.WriteInt32(m_nTexCols);
    w.WriteFloat(m_fTileWidth);
    w.WriteFloat(m_fTileHeight);
    WriteInt32List(w, m_arrCells);
    w.WriteInt32(m_nSelected);
    w.WriteInt32(m_nMisplaced);
    w.WriteFloat(m_fSlideTime);
    w.WriteVec2(m_vSlideOffset);
    w.WriteInt32(m_nSlideFirst);
    w.WriteInt32(m_nSlideSecond);
    w.WriteString(m_strSelectSndFilename);
    w.WriteString(m_strMoveSndFilename);
}

void CGGameSimple15LevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                         CGSndManager* sound, bool createResources) {
    const int32_t version = ReadTileRecordHead(r, state, kRecordVersion);
    r.ReadString(m_strSelectTexFilename);
    m_nRows = r.ReadInt32();
    m_nCols = r.ReadInt32();
    if (version >= 2) {
        m_nTexRows = r.ReadInt32();
        m_nTexCols = r.ReadInt32();
    }
    m_fTileWidth = r.ReadFloat();
    m_fTileHeight = r.ReadFloat();
    // If this fails, reading stops here and the cells and play state keep their previous values.
    if (!TakeGameServicesUnlessFailed(*this, r, renderer, sound, createResources)) return;
    // Records older than version 4 carry no cell list, so the current cells are kept.
    if (version >= 4) {
        // Emptied first so the read list replaces the old cells instead of adding to them.
        m_arrCells.ResetValues();
        ReadInt32List(r, m_arrCells);
    }
    if (version >= 3) {
        m_nSelected = r.ReadInt32();
        m_nMisplaced = r.ReadInt32();
        m_fSlideTime = r.ReadFloat();
        m_vSlideOffset = r.ReadVec2();
        m_nSlideFirst = r.ReadInt32();
        m_nSlideSecond = r.ReadInt32();
    }
    if (version >= 5) {
        r.ReadString(m_strSelectSndFilename);
        r.ReadString(m_strMoveSndFilename);
    }
    // Sounds are loaded only after a clean read.
    if (r.Ok()) LoadSounds();
}

// ---- Properties ----

constinit const CGParamRow CGGameSimple15LevelObject::s_paramRows[] = {
    ParamSection(u"GameSimple15 Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameSimple15LevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGameSimple15LevelObject::m_rcGame>(),
    MiniGameTextureRow<&CGGameSimple15LevelObject::m_strStateTexFilename>(u"m_strStateTexFilename",
                                                                          u"State Texture"),
    MiniGameTextureRow<&CGGameSimple15LevelObject::m_strOverTexFilename>(u"m_strOverTexFilename",
                                                                         u"Over Texture"),
    MiniGameTextureRow<&CGGameSimple15LevelObject::m_strSelectTexFilename>(u"m_strSelectTexFilename",
                                                                           u"Select Texture"),
    MiniGameIntRow<&CGGameSimple15LevelObject::m_nRows, &CGGameSimple15LevelObject::Shuffle>(u"m_nRows",
                                                                                             u"Rows Count"),
    MiniGameIntRow<&CGGameSimple15LevelObject::m_nCols, &CGGameSimple15LevelObject::Shuffle>(
        u"m_nCols", u"Columns Count"),
    ParamRow(u"m_nTexRows", EPT_INT, u"Tex Rows Count").Member<&CGGameSimple15LevelObject::m_nTexRows>(),
    ParamRow(u"m_nTexCols", EPT_INT, u"Tex Columns Count").Member<&CGGameSimple15LevelObject::m_nTexCols>(),
    ParamRow(u"m_fTileWidth", EPT_FLOAT, u"Tile Width").Member<&CGGameSimple15LevelObject::m_fTileWidth>(),
    ParamRow(u"m_fTileHeight", EPT_FLOAT, u"Tile Height").Member<&CGGameSimple15LevelObject::m_fTileHeight>(),
    MiniGameSoundRow<&CGGameSimple15LevelObject::m_strSelectSndFilename>(u"m_strSelectSndFilename",
                                                                         u"SelectSndFilename"),
    MiniGameSoundRow<&CGGameSimple15LevelObject::m_strMoveSndFilename>(u"m_strMoveSndFilename",
                                                                       u"MoveSndFilename"),
    MiniGameCommandRow<&CGGameSimple15LevelObject::Shuffle>(u"m_btnReset", u"Init"),
    MiniGameCommandRow<&CGGameSimple15LevelObject::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__GameSimple15 Level Object"),
};
// Chains this table to CGLevelObject's table as its parent.
constinit const CGParamTable CGGameSimple15LevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

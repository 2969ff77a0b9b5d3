// The find-the-right-items catalogue.
#include "engine/minigames/sliding/catalog_level_object.h"

#include "engine/core/param_rows.h"
#include "engine/events/event_kinds.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_grid.h"
#include "engine/minigames/common/minigame_record_services.h"
#include "engine/minigames/common/minigame_value_lists.h"
#include "engine/render/texture.h"

namespace DI20 {

namespace {
// The record version written by WriteGame; ReadGame reads sound names only from version 3, marks
// from version 4 and the remaining count from version 2.
constexpr int32_t kRecordVersion = 4;
} // namespace

// ---- Right tiles ----

const char16_t* CGCatalogLevelObject::CGRightTile::GetDisplayText() {
    // Builds " (row, col)" in the tile's own m_strDisplay, so row 2, column 3 gives " (2, 3)"; the
    // returned text is rebuilt by the next call.
    m_strDisplay.Assign(u" (");
    m_strDisplay.AppendInt(m_nRow);
    m_strDisplay.Append(u", ");
    m_strDisplay.AppendInt(m_nCol);
    m_strDisplay.Append(u")");
    return m_strDisplay.GetText();
}

// The rows an editor shows for each right tile: its cell position in the full catalogue and the
// logic variable set when it is found.
constinit const CGParamRow CGCatalogLevelObject::CGRightTile::s_paramRows[] = {
    ParamRow(u"m_nRow", EPT_INT, u"Row").Member<&CGRightTile::m_nRow>(),
    ParamRow(u"m_nCol", EPT_INT, u"Column").Member<&CGRightTile::m_nCol>(),
    ParamRow(u"m_strLogicVarName", EPT_STRING, u"Logic Var Name").Member<&CGRightTile::m_strLogicVarName>(),
};
// A right tile's table has no parent, so only these three rows appear.
constinit const CGParamTable CGCatalogLevelObject::CGRightTile::s_paramTable =
    ParamTable(s_paramRows, nullptr);

// ---- The game ----

CGCatalogLevelObject::CGCatalogLevelObject()
    : CGSlidingTileGameLevelObject(u"catalog_", kClassID, kMiniGameInputFlags,
                                   kMiniGameInputFlags | kMiniGameFadeFlags, CGVec3{100.0f, 100.0f, 0.0f}) {}

CGCatalogLevelObject::~CGCatalogLevelObject() {
    // Calls this class's CleanUp by name, so the sounds and tiles are released when the object is
    // destroyed.
    CGCatalogLevelObject::CleanUp();
}

void CGCatalogLevelObject::CleanUp() {
    ReleaseGameSound(m_pRightSnd);
    ReleaseGameSound(m_pWrongSnd);
    CleanUpTiles(kMiniGameInputFlags, kMiniGameInputFlags | kMiniGameFadeFlags);
    // With zero shown rows and columns, Render draws nothing until a record sets them again.
    m_nShowRows = 0;
    m_nShowCols = 0;
    m_arrRightTiles.ReleaseAll();
    // The texture tile size returns to 32 by 32, the size used for UVs until a record or the
    // editor changes it.
    m_fTexTileWidth = 32.0f;
    m_fTexTileHeight = 32.0f;
}

int32_t CGCatalogLevelObject::GetCellCount() const {
    // Counts the full real grid, not the shown window, so marks cover every catalogue cell.
    return BoardCellCount(m_nRealRows, m_nRealCols);
}

void CGCatalogLevelObject::AddRightTile(int32_t row, int32_t col, const char16_t* varName) {
    // The new tile is adopted by a ref pointer and then appended; the array holds its own
    // reference.
    const auto tile = TRefPtr<CGRightTile>::Adopt(new CGRightTile);
    tile->m_nRow = row;
    tile->m_nCol = col;
    tile->m_strLogicVarName.Assign(varName);
    m_arrRightTiles.AppendRef(tile);
}

// ---- Rules ----

void CGCatalogLevelObject::Reset() {
    // Reset gives one zero mark per cell (0 unmarked, 1 found, 2 wrong), sets the count to find to
    // the number of right-tile entries and scrolls back to the top-left corner.
    const int32_t n = GetCellCount();
    m_arrMarks.ResetValues();
    m_arrMarks.Reserve(static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i)
        m_arrMarks.Add(0);
    // Counts array entries, so every entry in m_arrRightTiles adds one to the number still to
    // find.
    m_nToFind = static_cast<int32_t>(m_arrRightTiles.GetCount());
    m_nFirstRow = 0;
    m_nFirstCol = 0;
}

int32_t CGCatalogLevelObject::CellAt(float x, float y) const {
    const CGVec2 p = BoardPoint(x, y);
    // Points before the board, and tile sizes of zero or less, give no cell, which also avoids
    // dividing by zero.
    if (!(p.x >= 0.0f && p.y >= 0.0f && m_fRealTileWidth > 0.0f && m_fRealTileHeight > 0.0f)) return -1;
    const int32_t col = TruncToInt32(p.x / m_fRealTileWidth);
    const int32_t row = TruncToInt32(p.y / m_fRealTileHeight);
    if (col < 0 || row < 0) return -1;
    // Only cells of the catalogue: a window reaching past its last column or row takes nothing there.
    const int64_t realRow = static_cast<int64_t>(row) + m_nFirstRow;
    // The window position is added in 64 bits so a large offset cannot overflow before the bounds
    // check; e.g. width 100 and point x 250 give column 2, plus first column 3 gives real column
    // 5.
    const int64_t realCol = static_cast<int64_t>(col) + m_nFirstCol;
    if (realRow < 0 || realCol < 0 || realRow >= m_nRealRows || realCol >= m_nRealCols) return -1;
    // Cells are numbered row-major across the real grid: real row 1, column 5 with 8 real columns
    // is cell 13.
    return static_cast<int32_t>(realRow * m_nRealCols + realCol);
}

CGCatalogLevelObject::CGRightTile* CGCatalogLevelObject::FindRightTile(int32_t cell) const {
    for (uint32_t i = 0; i < m_arrRightTiles.GetCount(); ++i) {
        CGRightTile* tile = m_arrRightTiles.GetAt(i);
        // Uses the same row-major numbering as CellAt, so tile (1, 5) with 8 columns matches cell
        // 13; the first matching tile wins.
        if (tile && static_cast<int64_t>(tile->m_nRow) * m_nRealCols + tile->m_nCol == cell) return tile;
    }
    return nullptr;
}

void CGCatalogLevelObject::ScrollLeft() {
    // Moves the window forward by m_nDeltaColScroll only if the new first column is still inside
    // the catalogue: first column 6, step 3 and 8 columns stay at 6.
    if (static_cast<int64_t>(m_nFirstCol) + m_nDeltaColScroll < m_nRealCols) m_nFirstCol += m_nDeltaColScroll;
}

void CGCatalogLevelObject::ScrollRight() {
    // Moves back only by a whole step: first column 2 with step 3 stays at 2 rather than stopping
    // at 0.
    if (m_nFirstCol >= m_nDeltaColScroll) m_nFirstCol -= m_nDeltaColScroll;
}

bool CGCatalogLevelObject::HandleEvent(CGEvent* event) {
    if (!event) return false;
    // Only command-string events are looked at; any other event goes straight to the base handler.
    if (event->GetEventID() == EGLEID_CmdStringEvent) {
        const CGString& command = static_cast<CGCmdStringEvent*>(event)->m_strCmdID;
        bool known = true;
        if (command.Compare(u"left") == 0) {
            ScrollLeft();
        } else if (command.Compare(u"right") == 0) {
            ScrollRight();
        } else {
            known = false;
        }
        // Only "left" and "right" are marked processed, and the event still reaches
        // CGLevelObject::HandleEvent, whose result is returned.
        if (known) event->SetProcessed(true);
    }
    return CGLevelObject::HandleEvent(event);
}

// ---- Input ----

bool CGCatalogLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // Once nothing is left to find, hovering stops updating, and input is not reported as handled.
    if (m_nToFind == 0) return false;
    const int32_t c = CellAt(x, y);
    // A point off the board keeps the last hovered cell rather than clearing it.
    if (c >= 0) m_nHoverCell = c;
    return false;
}

bool CGCatalogLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // After completion, clicks are left to other handlers.
    if (m_nToFind == 0) return false;
    const int32_t c = CellAt(x, y);
    if (c < 0) return false;
    // Only an unmarked cell changes; clicking a found or wrong cell again does nothing but still
    // counts as handled.
    if (c < static_cast<int32_t>(m_arrMarks.GetCount()) && GetMark(c) == 0) {
        int32_t* mark = m_arrMarks.GetItemPtr(static_cast<uint32_t>(c));
        if (CGRightTile* tile = FindRightTile(c)) {
            PlayGameSound(m_pRightSnd);
            *mark = 1;
            // A found tile plays the right sound, marks the cell 1 and sets its logic variable to
            // true when the frame has one by that name.
            --m_nToFind;
            if (m_pFrame) {
                const auto var = TRefPtr<IGLogicVariable>::Adopt(
                    m_pFrame->FindLogicVariable(tile->m_strLogicVarName.GetText()));
                if (var) var->SetValue(true);
            }
        } else {
            // Any other cell plays the wrong sound and is marked 2, which Render shows with the
            // second half of the check texture.
            PlayGameSound(m_pWrongSnd);
            *mark = 2;
        }
    }
    // Completion happens in the click that finds the last right tile.
    if (m_nToFind == 0) CompleteGame();
    return true;
}

// ---- Media ----

bool CGCatalogLevelObject::CreateResources() {
    // Old textures are dropped first, so a repeated call does not keep stale ones, and nothing is
    // loaded without a renderer.
    ReleaseTextures();
    if (!m_pRenderer) return false;
    const bool tiles = LoadTileTextures();
    m_pCheckTex = TRefPtr<CGERTexture>::Adopt(LoadGameTexture(m_strCheckTexFilename));
    // Without a check texture the UV scale falls back to (1, 1); the check texture is tried even
    // when the tile textures fail.
    m_vCheckUV = m_pCheckTex ? m_pCheckTex->GetUVScale() : CGVec2{1.0f, 1.0f};
    // Succeeds only when both the tile textures and the check texture loaded.
    return tiles && m_pCheckTex;
}

void CGCatalogLevelObject::ReleaseTextures() {
    CGSlidingTileGameLevelObject::ReleaseTextures();
    m_pCheckTex = nullptr;
}

bool CGCatalogLevelObject::LoadSounds() {
    LoadGameSound(m_pRightSnd, m_strRightSndFilename);
    LoadGameSound(m_pWrongSnd, m_strWrongSndFilename);
    // Reports only whether a sound manager is present, not whether either file loaded.
    return m_pSndManager != nullptr;
}

bool CGCatalogLevelObject::Render(CGERenderer* renderer) {
    // Nothing to draw is not a failure; Render always returns true.
    if (!renderer || m_nShowRows <= 0 || m_nShowCols <= 0) return true;
    const int64_t n = static_cast<int64_t>(m_nShowRows) * m_nShowCols;
    // The shown window is capped at kMaxCells so the 32-bit loop index cannot overflow.
    if (n > kMaxCells) return true;
    const CGVec2 origin = ShakenBoardOrigin();
    const uint32_t colour = QuadColour();
    const float w = m_fRealTileWidth, h = m_fRealTileHeight;
    for (int32_t i = 0; i < static_cast<int32_t>(n); ++i) {
        const int32_t r = i / m_nShowCols, k = i % m_nShowCols;
        const int64_t realRow = static_cast<int64_t>(m_nFirstRow) + r;
        const int64_t realCol = static_cast<int64_t>(m_nFirstCol) + k;
        // Window cells past the last real row or column are left blank.
        if (realRow >= m_nRealRows || realCol >= m_nRealCols) continue;
        const int32_t cell = static_cast<int32_t>(realRow * m_nRealCols + realCol);
        const CGRect quad = CellQuad(origin, static_cast<float>(k), static_cast<float>(r), w, h);
        // The hovered cell uses the over texture; if the chosen texture is missing, the cell and
        // its mark are skipped.
        CGERTexture* texture = cell == m_nHoverCell ? m_pOverTex : m_pStateTex;
        if (!texture) continue;
        // Each cell samples its own patch of the texture by real position: real column 2, 32-wide
        // tiles and a 256-wide texture give u from 0.25 to 0.375.
        const float u0 = static_cast<float>(realCol) * m_fTexTileWidth / m_fTexWidth;
        const float v0 = static_cast<float>(realRow) * m_fTexTileHeight / m_fTexHeight;
        const float u1 = static_cast<float>(realCol + 1) * m_fTexTileWidth / m_fTexWidth;
        const float v1 = static_cast<float>(realRow + 1) * m_fTexTileHeight / m_fTexHeight;
        DrawLevelQuad(renderer, texture, quad, colour, u0, v0, u1, v1);
        const int32_t mark = GetMark(cell);
        if (m_pCheckTex && (mark == 1 || mark == 2)) {
            // The check texture holds two marks side by side: with a UV width of 1, a found cell
            // uses u 0 to 0.5 and a wrong cell uses 0.5 to 1.
            const float half = m_vCheckUV.x * 0.5f;
            DrawLevelQuad(renderer, m_pCheckTex, quad, colour, mark == 1 ? 0.0f : half, 0.0f,
                          mark == 1 ? half : m_vCheckUV.x, m_vCheckUV.y);
        }
    }
    return true;
}

// ---- Array protocol ----

namespace {
bool IsRightTiles(const char16_t* name) {
    // Only the array named m_arrRightTiles is handled here; every other name goes to
    // CGMiniGameLevelObject.
    return ParamNamesEqual(name, u"m_arrRightTiles");
}
} // namespace

int32_t CGCatalogLevelObject::GetArrayElementType(const char16_t* name) {
    return IsRightTiles(name) ? EPT_OBJECT : CGMiniGameLevelObject::GetArrayElementType(name);
}

int32_t CGCatalogLevelObject::GetArraySize(const char16_t* name) {
    return IsRightTiles(name) ? static_cast<int32_t>(m_arrRightTiles.GetCount())
                              : CGMiniGameLevelObject::GetArraySize(name);
}

bool CGCatalogLevelObject::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!IsRightTiles(name)) return CGMiniGameLevelObject::GetArrayElement(name, index, value);
    // Both ends of the index are checked before it is used.
    if (index < 0 || static_cast<uint32_t>(index) >= m_arrRightTiles.GetCount()) return false;
    value.SetObject(m_arrRightTiles.GetAt(static_cast<uint32_t>(index)));
    return true;
}

int32_t CGCatalogLevelObject::AddArrayElement(const char16_t* name) {
    if (!IsRightTiles(name)) return CGMiniGameLevelObject::AddArrayElement(name);
    // A new entry starts at cell (0, 0) with an empty variable name, and its index is the last
    // one.
    AddRightTile(0, 0, u"");
    return static_cast<int32_t>(m_arrRightTiles.GetCount()) - 1;
}

bool CGCatalogLevelObject::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!IsRightTiles(name)) return CGMiniGameLevelObject::RemoveArrayElement(name, index);
    // A negative index is refused before the cast to unsigned; the upper bound is left to
    // RemoveRefAt.
    return index >= 0 && m_arrRightTiles.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGCatalogLevelObject::ClearArray(const char16_t* name) {
    if (!IsRightTiles(name)) return CGMiniGameLevelObject::ClearArray(name);
    m_arrRightTiles.ReleaseItems();
    return true;
}

bool CGCatalogLevelObject::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!IsRightTiles(name)) return CGMiniGameLevelObject::SwapArrayElements(name, i, j);
    // Negative indices are refused before the cast; other bounds are left to Swap.
    return i >= 0 && j >= 0 && m_arrRightTiles.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGCatalogLevelObject)

void CGCatalogLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // The field order here must match ReadGame exactly, since the record carries no field names.
    WriteTileRecordHead(w, state, kRecordVersion);
    w.WriteString(m_strCheckTexFilename);
    w.WriteInt32(m_nRealRows);
    w.WriteInt32(m_nRealCols);
    w.WriteInt32(m_nShowRows);
    w.WriteInt32(m_nShowCols);
    w.WriteInt32(m_nFirstRow);
    w.WriteInt32(m_nFirstCol);
    w.WriteFloat(m_fRealTileWidth);
    w.WriteFloat(m_fRealTileHeight);
    w.WriteFloat(m_fTexTileWidth);
    w.WriteFloat(m_fTexTileHeight);
    w.WriteInt32(m_nDeltaRowScroll);
    w.WriteInt32(m_nDeltaColScroll);
    w.WriteInt32(static_cast<int32_t>(m_arrRightTiles.GetCount()));
    for (uint32_t i = 0; i < m_arrRightTiles.GetCount(); ++i) {
        CGRightTile* tile = m_arrRightTiles.GetAt(i);
        // Each tile is written with a presence word of true, which ReadGame checks before reading
        // the tile.
        w.WriteBool32(true);
        w.WriteInt32(tile->m_nRow);
        w.WriteInt32(tile->m_nCol);
        w.WriteString(tile->m_strLogicVarName);
    }
    w.WriteString(m_strRightSndFilename);
    w.WriteString(m_strWrongSndFilename);
    // The marks come before the remaining count, matching the version 4 read order.
    WriteInt32List(w, m_arrMarks);
    w.WriteInt32(m_nToFind);
}

void CGCatalogLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer, CGSndManager* sound,
                                    bool createResources) {
    // The version from the head decides which of the later fields exist in older records.
    const int32_t version = ReadTileRecordHead(r, state, kRecordVersion);
    r.ReadString(m_strCheckTexFilename);
    m_nRealRows = r.ReadInt32();
    m_nRealCols = r.ReadInt32();
    m_nShowRows = r.ReadInt32();
    m_nShowCols = r.ReadInt32();
    m_nFirstRow = r.ReadInt32();
    m_nFirstCol = r.ReadInt32();
    m_fRealTileWidth = r.ReadFloat();
    m_fRealTileHeight = r.ReadFloat();
    m_fTexTileWidth = r.ReadFloat();
    m_fTexTileHeight = r.ReadFloat();
    m_nDeltaRowScroll = r.ReadInt32();
    m_nDeltaColScroll = r.ReadInt32();
    // A present tile is at least a presence word, two ints and an empty string.
    const int32_t tiles = r.ReadListCount(4);
    // Earlier tiles are released so a reload does not add to them; the loop stops as soon as the
    // reader fails.
    m_arrRightTiles.ReleaseItems();
    for (int32_t i = 0; i < tiles && r.Ok(); ++i) {
        // A tile whose presence word is false takes no further bytes and adds nothing.
        if (!r.ReadBool32()) continue;
        const auto tile = TRefPtr<CGRightTile>::Adopt(new CGRightTile);
        tile->m_nRow = r.ReadInt32();
        tile->m_nCol = r.ReadInt32();
        r.ReadString(tile->m_strLogicVarName);
        m_arrRightTiles.AppendRef(tile);
    }
    // If taking services fails, the sound names, marks and count are left unread.
    if (!TakeGameServicesUnlessFailed(*this, r, renderer, sound, createResources)) return;
    if (version >= 3) {
        r.ReadString(m_strRightSndFilename);
        r.ReadString(m_strWrongSndFilename);
        LoadSounds();
    }
    // Marks are cleared first, so records older than version 4 leave none, and clicks then mark no
    // cell until Reset runs.
    m_arrMarks.ResetValues();
    if (version >= 4) ReadInt32List(r, m_arrMarks);
    if (version >= 2) m_nToFind = r.ReadInt32();
}

// ---- Properties ----

constinit const CGParamRow CGCatalogLevelObject::s_paramRows[] = {
    ParamSection(u"Catalog Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGCatalogLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGCatalogLevelObject::m_rcGame>(),
    MiniGameTextureRow<&CGCatalogLevelObject::m_strStateTexFilename>(u"m_strStateTexFilename",
                                                                     u"State Texture"),
    MiniGameTextureRow<&CGCatalogLevelObject::m_strOverTexFilename>(u"m_strOverTexFilename", u"Over Texture"),
    MiniGameTextureRow<&CGCatalogLevelObject::m_strCheckTexFilename>(u"m_strCheckTexFilename",
                                                                     u"Check Texture"),
    ParamRow(u"m_fTexTileWidth", EPT_FLOAT, u"Tex Tile Width")
        .Member<&CGCatalogLevelObject::m_fTexTileWidth>(),
    ParamRow(u"m_fTexTileHeight", EPT_FLOAT, u"Tex Tile Height")
        .Member<&CGCatalogLevelObject::m_fTexTileHeight>(),
    MiniGameIntRow<&CGCatalogLevelObject::m_nRealRows, &CGCatalogLevelObject::Reset>(u"m_nRealRows",
                                                                                     u"Real Rows Count"),
    MiniGameIntRow<&CGCatalogLevelObject::m_nRealCols, &CGCatalogLevelObject::Reset>(u"m_nRealCols",
                                                                                     u"Real Columns Count"),
    ParamRow(u"m_fRealTileWidth", EPT_FLOAT, u"Real Tile Width")
        .Member<&CGCatalogLevelObject::m_fRealTileWidth>(),
    ParamRow(u"m_fRealTileHeight", EPT_FLOAT, u"Real Tile Height")
        .Member<&CGCatalogLevelObject::m_fRealTileHeight>(),
    ParamRow(u"m_nShowRows", EPT_INT, u"Show Rows").Member<&CGCatalogLevelObject::m_nShowRows>(),
    ParamRow(u"m_nShowCols", EPT_INT, u"Show Columns").Member<&CGCatalogLevelObject::m_nShowCols>(),
    ParamRow(u"m_nDeltaRowScroll", EPT_INT, u"Row Scroll").Member<&CGCatalogLevelObject::m_nDeltaRowScroll>(),
    ParamRow(u"m_nDeltaColScroll", EPT_INT, u"Column Scroll")
        .Member<&CGCatalogLevelObject::m_nDeltaColScroll>(),
    ParamRow(u"m_arrRightTiles", EPT_ARRAY, u"Array of Right Tiles"),
    MiniGameSoundRow<&CGCatalogLevelObject::m_strRightSndFilename>(u"m_strRightSndFilename",
                                                                   u"Right Effect sound"),
    MiniGameSoundRow<&CGCatalogLevelObject::m_strWrongSndFilename>(u"m_strWrongSndFilename",
                                                                   u"Wrong Effect sound"),
    MiniGameCommandRow<&CGCatalogLevelObject::Reset>(u"m_btnReset", u"Reset"),
    MiniGameCommandRow<&CGCatalogLevelObject::ScrollLeft>(u"m_btnLeft", u"Left"),
    MiniGameCommandRow<&CGCatalogLevelObject::ScrollRight>(u"m_btnRight", u"Right"),
    ParamSectionEnd(u"__Catalog Level Object"),
};
// Chains to CGLevelObject's table, so the base object's rows follow this section.
constinit const CGParamTable CGCatalogLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

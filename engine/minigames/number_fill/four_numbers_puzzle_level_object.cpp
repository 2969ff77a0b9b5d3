// The four numbers puzzle.
#include "engine/minigames/number_fill/four_numbers_puzzle_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/cg_math.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/effects/particle_system.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/game_font.h"
#include "engine/minigames/common/level_record_parts.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_particles.h"
#include "engine/minigames/number_fill/board_outline.h"
#include "engine/minigames/number_fill/game_font_rows.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"

#include <algorithm>

namespace DI20 {

namespace {
// Written by WriteGameHead and passed to ReadGameHead, so a saved record and the reader that loads
// it agree on the layout of every field WriteGame writes.
constexpr int32_t kRecordVersion = 1;
// Resize refuses a matrix with more cells than this (2^20). For example, 1024 x 1024 passes, but
// 1024 x 1025 returns false and leaves the old matrix in place.
constexpr int64_t kMaxCells = 1 << 20;
// A tile record: solution cell, position, placed, four glyphs, default place, drag.
constexpr uint32_t kTileBytes = 4 + 12 + 4 + 8 + 12 + 4;
// Draws of a glyph before a collision is accepted.
constexpr int32_t kGlyphDraws = 50;
// Exchanges per loose tile past which a shuffle mixes no better: a larger iteration count (up to
// 4294967295 from the editor or a record) stops there.
constexpr uint32_t kShuffleSwapsPerTile = 64;

// Writes the low byte first. For example, 0x1234 goes out as 0x34 then 0x12, which is the order
// ReadUInt16 puts back together.
void WriteUInt16(CGRecordWriter& w, uint16_t v) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
    w.WriteBytes(bytes, 2);
}
// The bytes start at zero, so a short read that leaves them untouched gives 0, the glyph value
// that DrawTile skips.
uint16_t ReadUInt16(CGRecordReader& r) {
    uint8_t bytes[2] = {0, 0};
    r.ReadBytes(bytes, 2);
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}
} // namespace

// ---- The tile ----

void CGFourNumbersPuzzleElement::Write(CGRecordWriter& w) const {
    // The field order here is the layout kTileBytes counts: 4 + 12 + 4 + 4 x 2 + 12 + 4 = 44
    // bytes. Read must follow the same order.
    w.WriteInt32(m_nSolutionCell);
    w.WriteVec3(m_vPosition);
    w.WriteBool32(m_blPlaced);
    for (uint16_t glyph : m_chGlyphs)
        WriteUInt16(w, glyph);
    w.WriteVec3(m_vDefaultPos);
    w.WriteBool32(m_blDrag);
}

// Mirrors Write field for field. A failure shows only in r's state, which the callers check after
// each tile.
void CGFourNumbersPuzzleElement::Read(CGRecordReader& r) {
    m_nSolutionCell = r.ReadInt32();
    m_vPosition = r.ReadVec3();
    m_blPlaced = r.ReadBool32();
    for (uint16_t& glyph : m_chGlyphs)
        glyph = ReadUInt16(r);
    m_vDefaultPos = r.ReadVec3();
    m_blDrag = r.ReadBool32();
}

// Edit rows for a single tile: its resting place and whether the player may drag it.
constinit const CGParamRow CGFourNumbersPuzzleElement::s_paramRows[] = {
    ParamRow(u"m_vDefaultPos", EPT_VEC3, u"Default Pos").Member<&CGFourNumbersPuzzleElement::m_vDefaultPos>(),
    ParamRow(u"m_blDrag", EPT_BOOL, u"Drag")
        .Member<&CGFourNumbersPuzzleElement::m_blDrag>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Clearing the drag flag also zeroes the default place, so a tile that cannot be
            // dragged keeps no resting spot from editing.
            auto* tile = static_cast<CGFourNumbersPuzzleElement*>(self);
            tile->m_blDrag = *static_cast<const bool*>(value);
            if (!tile->m_blDrag) tile->m_vDefaultPos = CGVec3{};
            return true;
        }),
};
// The tile table has no parent table, so only these two rows are shown for a tile.
constinit const CGParamTable CGFourNumbersPuzzleElement::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The puzzle ----

CGFourNumbersPuzzleLevelObject::CGFourNumbersPuzzleLevelObject() : CGArrayGameLevelObject(u"fournumbers_") {
    // The class id becomes the first word of the object's record, which lets the factory pick this
    // class when it loads.
    SetCLSID(kClassID);
    // Sets the game's flag words: the ticked flags at the start, and ticked plus done once the
    // game is completed.
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
}

// Drops every held resource and reference before the base destructor runs.
CGFourNumbersPuzzleLevelObject::~CGFourNumbersPuzzleLevelObject() {
    ReleaseAll();
}

// Clears the cells before the loose list, so every tile loses both of its references. The
// held-tile index is reset together with the held pointer so the two never disagree.
void CGFourNumbersPuzzleLevelObject::ReleaseAll() {
    m_arrCells.clear();
    ReleaseGameSound(m_pSound);
    m_pPSEffect = nullptr;
    m_pHeld.Reset();
    m_nHeldIndex = -1;
    m_pTileGeometry = nullptr;
    m_pFont = nullptr;
    m_arrPuzzle.ReleaseAll();
    m_arrEnvGeometry.ReleaseAll();
    m_psInstances.Clear();
}

// Returns the font colour and text anchors to their defaults after the release, then lets the base
// class clear its own state.
void CGFourNumbersPuzzleLevelObject::CleanUp() {
    ReleaseAll();
    m_dwFontColor = 0xFFFFFFFFu;
    m_dwFontTextParams = 3;
    CGMiniGameLevelObject::CleanUp();
}

// The sound is loaded only after the base class stores the services, because LoadGameSound needs
// the sound manager that was just set.
void CGFourNumbersPuzzleLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    CGMiniGameLevelObject::SetServices(renderer, sound);
    LoadSounds();
}

// Reloads the single effect sound from m_strSndFilename into m_pSound.
bool CGFourNumbersPuzzleLevelObject::LoadSounds() {
    return LoadGameSound(m_pSound, m_strSndFilename);
}

// Rebuilds m_pFont from m_strFontName using the frame. ReadGame calls it after each successful
// read.
void CGFourNumbersPuzzleLevelObject::ReloadFont() {
    ReloadGameFont(m_pFrame.Get(), m_pFont, m_strFontName);
}

// ---- The matrix ----

void CGFourNumbersPuzzleLevelObject::UpdateCellSizeX() {
    // The cell pitch is the rectangle width minus one horizontal margin, split evenly. For
    // example, width 304, margin 4 and 6 columns give (304 - 4) / 6 = 50. With 0 columns the old
    // pitch is kept.
    if (m_dwNumColumns > 0)
        m_fCellSizeX =
            (m_rcCellMatrix.right - m_rcCellMatrix.left - m_fMarginH) / static_cast<float>(m_dwNumColumns);
}

// Does the same for rows using the rectangle height and the vertical margin. With 0 rows the old
// pitch is kept.
void CGFourNumbersPuzzleLevelObject::UpdateCellSizeY() {
    if (m_dwNumRows > 0)
        m_fCellSizeY =
            (m_rcCellMatrix.bottom - m_rcCellMatrix.top - m_fMarginV) / static_cast<float>(m_dwNumRows);
}

// An unforced call with the same size keeps the matrix and its laid tiles. Any real or forced
// resize rebuilds the cells empty, so every tile reference held by a cell is dropped.
bool CGFourNumbersPuzzleLevelObject::Resize(uint32_t columns, uint32_t rows, bool force) {
    // The editor rows pass force = false, so setting an unchanged value does not clear the board.
    if (!force && columns == m_dwNumColumns && rows == m_dwNumRows) return true;
    // The product is taken in 64 bits so that large column and row counts cannot wrap before the
    // comparison.
    if (static_cast<uint64_t>(columns) * rows > static_cast<uint64_t>(kMaxCells)) return false;
    m_arrCells.clear();
    m_dwNumColumns = columns;
    m_dwNumRows = rows;
    m_arrCells.resize(static_cast<size_t>(columns) * rows);
    UpdateCellSizeX();
    UpdateCellSizeY();
    return true;
}

// With 0 columns a divisor of 1 is used, which avoids division by zero. The cell index is split
// into a column (remainder) and a row (quotient).
CGVec3 CGFourNumbersPuzzleLevelObject::CellCentre(int32_t cell) const {
    const uint32_t cols = m_dwNumColumns > 0 ? m_dwNumColumns : 1;
    const float c = static_cast<float>(static_cast<uint32_t>(cell) % cols),
                r = static_cast<float>(static_cast<uint32_t>(cell) / cols);
    // Margin, plus whole cells, plus half of the part of a cell left after its margin. For
    // example, left 100, margin 4, pitch 50 and column 2 give 100 + 4 + 100 + 23 = 227.
    return CGVec3{m_rcCellMatrix.left + m_fMarginH + c * m_fCellSizeX + (m_fCellSizeX - m_fMarginH) * 0.5f,
                  m_rcCellMatrix.top + m_fMarginV + r * m_fCellSizeY + (m_fCellSizeY - m_fMarginV) * 0.5f,
                  0.0f};
}

// Moves only x and y, so the tile keeps its z. The cell takes a reference to the tile, and the
// caller must remove the tile from the loose list itself.
void CGFourNumbersPuzzleLevelObject::LayInCell(Element* tile, int32_t cell) {
    const CGVec3 centre = CellCentre(cell);
    tile->m_vPosition.x = centre.x;
    tile->m_vPosition.y = centre.y;
    m_arrCells[static_cast<size_t>(cell)].Reset(tile);
}

// Every laid tile goes back to the end of the loose list, at its default place and unplaced, and
// every cell is left empty.
void CGFourNumbersPuzzleLevelObject::EmptyMatrix() {
    for (TRefPtr<Element>& cell : m_arrCells) {
        if (!cell) continue;
        cell->m_vPosition = cell->m_vDefaultPos;
        cell->m_blPlaced = false;
        m_arrPuzzle.AppendRef(cell.Get());
        cell.Reset();
    }
}

// ---- Init: glyphs, shuffle and the fixed tile ----

uint16_t CGFourNumbersPuzzleLevelObject::RandomGlyph(const Element& tile) const {
    // The symbol range is inclusive: a start of 10 and an end of 19 give a range of 10. The
    // callers must make sure the end is not below the start, as GenerateGlyphs does.
    const uint32_t range = static_cast<uint32_t>(m_chEndSymbol - m_chStartSymbol) + 1;
    uint16_t glyph = 0;
    // Draws until a glyph differs from the four already on the tile. After 50 draws, the last
    // glyph is kept even if it repeats one.
    for (int32_t draw = 0; draw < kGlyphDraws; ++draw) {
        glyph = static_cast<uint16_t>(m_chStartSymbol + RandomIndex(range));
        bool taken = false;
        // The comparison covers all four edges, including those still set to 0 or filled earlier
        // in this pass.
        for (uint16_t held : tile.m_chGlyphs)
            taken = taken || held == glyph;
        if (!taken) break;
    }
    return glyph;
}

// Does nothing for an inverted symbol range or an empty matrix. In that case the tiles keep their
// glyphs and solution cells.
void CGFourNumbersPuzzleLevelObject::GenerateGlyphs() {
    if (m_chEndSymbol < m_chStartSymbol || m_dwNumColumns == 0 || m_dwNumRows == 0) return;
    const int32_t n = GetLooseCount();
    // First clears every loose tile, so tiles beyond the matrix end up with no glyphs and a
    // solution cell of -1.
    for (int32_t i = 0; i < n; ++i) {
        Element* tile = PeekLoose(i);
        for (uint16_t& glyph : tile->m_chGlyphs)
            glyph = 0;
        tile->m_nSolutionCell = -1;
    }
    // The solution cell is the tile's index in the loose list at this moment, read row by row.
    // That is why Init runs this before Shuffle reorders the list.
    const int64_t cols = m_dwNumColumns;
    for (int32_t i = 0; i < n; ++i) {
        Element* tile = PeekLoose(i);
        const int64_t c = i % cols, r = i / cols;
        // With more tiles than cells, the surplus tiles stay cleared.
        if (r >= m_dwNumRows) continue;
        tile->m_nSolutionCell = i;
        uint16_t* g = tile->m_chGlyphs;
        // Shared edges are copied from neighbours filled earlier in this pass. For example, with 3
        // columns, tile 4 (column 1, row 1) takes its left glyph from tile 3's right glyph and its
        // top glyph from tile 1's bottom glyph. Edges on the border are random.
        g[Element::EdgeLeft] = c > 0 ? PeekLoose(i - 1)->m_chGlyphs[Element::EdgeRight] : RandomGlyph(*tile);
        g[Element::EdgeTop] = r > 0
                                  ? PeekLoose(static_cast<int32_t>(i - cols))->m_chGlyphs[Element::EdgeBottom]
                                  : RandomGlyph(*tile);
        // The right and bottom glyphs are always new draws, and the next tiles copy them to match.
        g[Element::EdgeRight] = RandomGlyph(*tile);
        g[Element::EdgeBottom] = RandomGlyph(*tile);
    }
}

// Mixes the loose tiles by swapping pairs: each swap exchanges the two tiles' resting places and
// their slots in the list, and moves both tiles to their new places.
void CGFourNumbersPuzzleLevelObject::Shuffle() {
    const uint32_t n = static_cast<uint32_t>(GetLooseCount());
    if (n == 0) return;
    // The swap count is capped at 64 per tile. For example, 1000 iterations with 3 tiles give
    // min(1000, 192) = 192 swaps.
    const uint64_t swaps = std::min<uint64_t>(m_dwNumShuffleIterations, uint64_t{kShuffleSwapsPerTile} * n);
    for (uint64_t k = 0; k < swaps; ++k) {
        // i and j may be equal, and that swap changes nothing.
        const uint32_t i = RandomIndex(n), j = RandomIndex(n);
        Element* a = PeekLoose(static_cast<int32_t>(i));
        Element* b = PeekLoose(static_cast<int32_t>(j));
        if (a && b) {
            std::swap(a->m_vDefaultPos, b->m_vDefaultPos);
            a->m_vPosition = a->m_vDefaultPos;
            b->m_vPosition = b->m_vDefaultPos;
        }
        m_arrPuzzle.Swap(i, j);
    }
}

// Does nothing unless kFixedCell lies inside the matrix, both as a cell index and as a row.
void CGFourNumbersPuzzleLevelObject::LayFixedTile() {
    if (static_cast<uint64_t>(m_dwNumColumns) * m_dwNumRows <= static_cast<uint64_t>(kFixedCell) ||
        static_cast<uint32_t>(kFixedCell) / std::max(m_dwNumColumns, 1u) >= m_dwNumRows)
        return;
    // Walks backward and stops at the first tile whose solution is kFixedCell. That tile is laid,
    // locked against dragging, and taken out of the loose list.
    for (int32_t i = GetLooseCount() - 1; i >= 0; --i) {
        Element* tile = PeekLoose(i);
        if (tile->m_nSolutionCell != kFixedCell) continue;
        tile->m_blPlaced = true;
        tile->m_blDrag = false;
        LayInCell(tile, kFixedCell);
        m_arrPuzzle.RemoveRefAt(static_cast<uint32_t>(i));
        return;
    }
}

// The order of these steps matters. The board is emptied first so every tile is loose, glyphs are
// generated from the list order, Shuffle then hides that order, and the fixed tile is laid last so
// it is not shuffled.
void CGFourNumbersPuzzleLevelObject::Init() {
    EmptyMatrix();
    // Only draggable tiles are reset to their default place here. EmptyMatrix has already moved
    // the laid tiles.
    for (int32_t i = 0; i < GetLooseCount(); ++i) {
        Element* tile = PeekLoose(i);
        if (!tile->m_blDrag) continue;
        tile->m_blPlaced = false;
        tile->m_vPosition = tile->m_vDefaultPos;
    }
    GenerateGlyphs();
    Shuffle();
    LayFixedTile();
}

// Editor command: puts every loose tile, and its default place, at the origin.
void CGFourNumbersPuzzleLevelObject::ZeroDefaultPlaces() {
    for (int32_t i = 0; i < GetLooseCount(); ++i) {
        Element* tile = PeekLoose(i);
        tile->m_vPosition = tile->m_vDefaultPos = CGVec3{};
    }
}

// ---- Play ----

void CGFourNumbersPuzzleLevelObject::LetGo() {
    // Clears the held tile and its index together, because Drop and the click handler rely on both
    // being set or both cleared.
    m_pHeld.Reset();
    m_nHeldIndex = -1;
}

// A position fits when each neighbour inside the board is empty or has a matching glyph on the
// shared edge. Positions off the board and empty neighbours never block.
bool CGFourNumbersPuzzleLevelObject::Fits(const Element& tile, int32_t col, int32_t row) const {
    const int32_t cols = static_cast<int32_t>(m_dwNumColumns), rows = static_cast<int32_t>(m_dwNumRows);
    struct SNeighbour {
        // dc and dr are the neighbour's offset. theirs is the neighbour's edge and mine is this
        // tile's edge that must equal it.
        int32_t dc, dr, theirs, mine;
    } static constexpr kNeighbours[] = {
        {-1, 0, Element::EdgeRight, Element::EdgeLeft},
        {0, -1, Element::EdgeBottom, Element::EdgeTop},
        {1, 0, Element::EdgeLeft, Element::EdgeRight},
        {0, 1, Element::EdgeTop, Element::EdgeBottom},
    };
    for (const SNeighbour& n : kNeighbours) {
        const int32_t c = col + n.dc, r = row + n.dr;
        if (c < 0 || r < 0 || c >= cols || r >= rows) continue;
        const Element* other = PeekCell(r * cols + c);
        if (other && other->m_chGlyphs[n.theirs] != tile.m_chGlyphs[n.mine]) return false;
    }
    return true;
}

// Callers must hold a tile, because this method dereferences m_pHeld without checking it.
void CGFourNumbersPuzzleLevelObject::Drop() {
    Element* tile = m_pHeld.Get();
    const CGVec3 p = tile->m_vPosition;
    const float dx = p.x - m_rcCellMatrix.left, dy = p.y - m_rcCellMatrix.top;
    bool laid = false;
    // Negative offsets are refused before truncation, so a point just left of or above the matrix
    // cannot round to column or row 0.
    if (!m_arrCells.empty() && dx >= 0.0f && dy >= 0.0f && m_fCellSizeX > 0.0f && m_fCellSizeY > 0.0f) {
        // For example, dx = 120 with a pitch of 50 gives column 2. The cell index is r x columns +
        // c.
        const int64_t c = TruncToInt32(dx / m_fCellSizeX), r = TruncToInt32(dy / m_fCellSizeY);
        if (c >= 0 && r >= 0 && c < m_dwNumColumns && r < m_dwNumRows) {
            const int32_t cell = static_cast<int32_t>(r * m_dwNumColumns + c);
            // A tile is laid only on an empty cell whose neighbours' shared edges match its own.
            if (!PeekCell(cell) && Fits(*tile, static_cast<int32_t>(c), static_cast<int32_t>(r))) {
                LayInCell(tile, cell);
                // m_nHeldIndex is the tile's slot in the loose list, recorded when it was picked
                // up.
                m_arrPuzzle.RemoveRefAt(static_cast<uint32_t>(m_nHeldIndex));
                PlayGameSound(m_pSound);
                if (m_pPSEffect) {
                    // Each placement spawns its own copy of the effect at the tile's position, so
                    // several bursts can run at once.
                    if (const auto copy = TRefPtr<CParticleSystem>::Adopt(m_pPSEffect->Clone()))
                        m_psInstances.Add(copy, tile->m_vPosition, nullptr, false);
                }
                laid = true;
                // The puzzle is solved when the loose list becomes empty, meaning every tile has
                // been laid in some cell.
                if (m_arrPuzzle.GetCount() == 0) {
                    m_blSolved = true;
                    CompleteGame();
                }
            }
        }
    }
    // A tile that was not laid returns to its resting place.
    if (!laid) tile->m_vPosition = tile->m_vDefaultPos;
    LetGo();
}

bool CGFourNumbersPuzzleLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // A solved puzzle ignores clicks and reports the click as not consumed.
    if (m_blSolved) return false;
    // In play, a click while holding a tile drops it. In editing mode the click is consumed, and
    // OnMouseLBtnUp lets go instead.
    if (m_pHeld) {
        if (!m_blEditingMode) Drop();
        return true;
    }
    m_vLastMouse = CGVec3{x, y, 0.0f};
    // Clicks are consumed even when nothing can be hit.
    if (!m_pTileGeometry) return true;
    // Converts the click into game space by removing the object's position and the game
    // rectangle's corner, because tiles are placed relative to that corner.
    const float lx = x - m_vPos.x - m_rcGame.left, ly = y - m_vPos.y - m_rcGame.top;
    const auto hit = [&](const Element* tile) {
        CGMatrix at;
        at.SetTranslationVec(tile->m_vPosition);
        float depth = 0.0f;
        return m_pTileGeometry->HitTestUnder(lx, ly, &depth, at);
    };
    // Loose tiles are tested from last to first, which is the reverse of drawing order, so the
    // tile drawn on top is picked. A hit on a tile that cannot be dragged stops the search without
    // picking anything.
    for (int32_t i = GetLooseCount() - 1; i >= 0; --i) {
        Element* tile = PeekLoose(i);
        if (!hit(tile)) continue;
        if (tile->m_blDrag) {
            m_pHeld.Reset(tile);
            m_nHeldIndex = i;
            tile->m_blPlaced = false;
        }
        return true;
    }
    // A draggable tile taken from a cell goes back to the end of the loose list, and its index
    // there becomes the held index that Drop removes.
    for (int32_t cell = 0; cell < GetCellCount(); ++cell) {
        Element* tile = PeekCell(cell);
        if (!tile || !hit(tile)) continue;
        if (tile->m_blDrag) {
            m_pHeld.Reset(tile);
            tile->m_blPlaced = false;
            m_arrPuzzle.AppendRef(tile);
            m_arrCells[static_cast<size_t>(cell)].Reset();
            m_nHeldIndex = GetLooseCount() - 1;
        }
        return true;
    }
    return true;
}

// The mouse delta is measured from the last press or move, so a held tile follows the pointer
// without jumping.
bool CGFourNumbersPuzzleLevelObject::OnMouseOver(float x, float y, uint32_t) {
    const CGVec3 delta{x - m_vLastMouse.x, y - m_vLastMouse.y, 0.0f};
    m_vLastMouse = CGVec3{x, y, 0.0f};
    if (Element* tile = m_pHeld.Get()) {
        // In editing mode the drag moves the resting place itself, which is how default places are
        // set.
        if (m_blEditingMode) {
            tile->m_vDefaultPos.x += delta.x;
            tile->m_vDefaultPos.y += delta.y;
            tile->m_vPosition = tile->m_vDefaultPos;
        } else {
            tile->m_vPosition.x += delta.x;
            tile->m_vPosition.y += delta.y;
        }
    }
    return true;
}

// Letting go happens only in editing mode. In play a tile stays held until the next click.
bool CGFourNumbersPuzzleLevelObject::OnMouseLBtnUp(float, float, uint32_t) {
    if (!m_blEditingMode) return false;
    LetGo();
    return true;
}

// Lays each tile at its solution cell. Tiles without a valid solution stay loose, and the puzzle
// is marked solved anyway.
void CGFourNumbersPuzzleLevelObject::Skip() {
    LetGo();
    if (m_dwNumColumns > 0 && m_dwNumRows > 0) {
        EmptyMatrix();
        // Walks backward so that removing tile i does not shift the indices still to be visited.
        for (int32_t i = GetLooseCount() - 1; i >= 0; --i) {
            Element* tile = PeekLoose(i);
            const int32_t s = tile->m_nSolutionCell;
            if (s < 0 || s >= GetCellCount()) continue;
            tile->m_blPlaced = true;
            LayInCell(tile, s);
            m_arrPuzzle.RemoveRefAt(static_cast<uint32_t>(i));
        }
        PlayGameSound(m_pSound);
    }
    m_blSolved = true;
    CompleteGame();
}

// Returns only draggable tiles to the loose list, so the fixed tile stays in its cell. A held tile
// goes back to its place first.
void CGFourNumbersPuzzleLevelObject::Reset() {
    if (m_blSolved) return;
    PlayGameSound(m_pSound);
    if (m_pHeld) m_pHeld->m_vPosition = m_pHeld->m_vDefaultPos;
    LetGo();
    for (TRefPtr<Element>& cell : m_arrCells) {
        if (!cell || !cell->m_blDrag) continue;
        cell->m_vPosition = cell->m_vDefaultPos;
        cell->m_blPlaced = false;
        m_arrPuzzle.AppendRef(cell.Get());
        cell.Reset();
    }
}

// The base class gets the first chance at a command. "reset" is handled here only if the base
// class does not handle it.
bool CGFourNumbersPuzzleLevelObject::OnCommandString(const CGString& command) {
    if (CGMiniGameLevelObject::OnCommandString(command)) return true;
    if (command.Compare(u"reset") != 0) return false;
    Reset();
    return true;
}

// The placement effects advance only when the base update returns 0.
int32_t CGFourNumbersPuzzleLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t result = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (result == 0) m_psInstances.Update(dt);
    return result;
}

// ---- Drawing and device resources ----

void CGFourNumbersPuzzleLevelObject::DrawTile(CGERenderer* renderer, Element& tile, float alpha) {
    // The translation is pushed and popped around the tile, so the world matrix is restored for
    // the next draw.
    CGMatrix at;
    at.SetTranslationVec(tile.m_vPosition);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(at);
    m_pTileGeometry->SetAlpha(alpha);
    m_pTileGeometry->Render(renderer);
    if (m_pFont) {
        const CGVec3* places[4] = {&m_vGlyphPosLeft, &m_vGlyphPosTop, &m_vGlyphPosRight, &m_vGlyphPosBottom};
        // Combines the font colour with the fade alpha, so the glyphs fade together with the tile.
        const uint32_t colour = MultiplyColorAlpha(m_dwFontColor, alpha);
        for (int32_t edge = 0; edge < 4; ++edge) {
            // A glyph of 0 draws nothing.
            if (tile.m_chGlyphs[edge] == 0) continue;
            // Each edge glyph is drawn as a one-character string at that edge's configured offset
            // inside the tile.
            const char16_t text[2] = {static_cast<char16_t>(tile.m_chGlyphs[edge]), 0};
            DrawGameText(renderer, m_pFont, text, places[edge]->x, places[edge]->y, places[edge]->z, colour,
                         m_dwFontTextParams);
        }
    }
    renderer->PopWorldMatrix();
}

// Nothing is drawn without tile geometry, but the game matrix is still pushed and popped in pairs.
bool CGFourNumbersPuzzleLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushGameMatrix(renderer, m_rcGame.left, m_rcGame.top);
    const float alpha = GetAlpha();
    if (m_pTileGeometry) {
        for (TRefPtr<Element>& cell : m_arrCells)
            if (cell) DrawTile(renderer, *cell, alpha);
        RenderEnvGeometries(renderer, m_arrEnvGeometry, alpha);
        if (m_blDrawRect) DrawBoardOutline(renderer, m_rcCellMatrix, alpha);
        for (int32_t i = 0; i < GetLooseCount(); ++i)
            if (Element* tile = PeekLoose(i); tile != m_pHeld.Get()) DrawTile(renderer, *tile, alpha);
        if (m_pHeld) DrawTile(renderer, *m_pHeld, alpha);
        // The effects are drawn at full alpha rather than the game's fade.
        m_psInstances.Draw(renderer, 1.0f);
    }
    renderer->PopWorldMatrix();
    return true;
}

// Builds the device resources for the tile geometry, environment pieces and effect once the base
// class has precached its own.
void CGFourNumbersPuzzleLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGLevelObject::PrecacheResources(renderer, sound);
    BuildGeometries({&m_pTileGeometry}, renderer);
    BuildEnvGeometries(m_arrEnvGeometry, renderer);
    BuildParticles({&m_pPSEffect});
}

// Rebuilds the same resources as PrecacheResources for the given kind, including the live effect
// copies.
void CGFourNumbersPuzzleLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnRecreateResources(renderer, kind);
    RecreateGeometries({&m_pTileGeometry}, renderer, kind);
    RecreateParticles({&m_pPSEffect}, kind);
    m_psInstances.OnRecreateResources(kind);
    RecreateEnvGeometries(m_arrEnvGeometry, renderer, kind);
}

// Frees the same set of resources as OnRecreateResources, per kind.
void CGFourNumbersPuzzleLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnFreeResources(renderer, kind);
    FreeGeometries({&m_pTileGeometry}, renderer, kind);
    FreeParticles({&m_pPSEffect}, kind);
    m_psInstances.OnFreeResources(kind);
    FreeEnvGeometries(m_arrEnvGeometry, renderer, kind);
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGFourNumbersPuzzleLevelObject)

bool CGFourNumbersPuzzleLevelObject::Save(CGFile& file) {
    // A held tile goes back to its place first.
    if (m_pHeld) m_pHeld->m_vPosition = m_pHeld->m_vDefaultPos;
    // Ensures that no mid-drag position or held pointer is written into the saved record.
    LetGo();
    return CGMiniGameLevelObject::Save(file);
}

// Writes the loose tiles, then the matrix size and one presence word per cell, followed by the
// tile for each filled cell.
void CGFourNumbersPuzzleLevelObject::WriteTiles(CGRecordWriter& w) {
    w.WriteInt32(GetLooseCount());
    for (int32_t i = 0; i < GetLooseCount(); ++i)
        PeekLoose(i)->Write(w);
    w.WriteInt32(GetCellCount());
    w.WriteUInt32(m_dwNumColumns);
    w.WriteUInt32(m_dwNumRows);
    for (const TRefPtr<Element>& cell : m_arrCells) {
        w.WriteBool32(cell.Get() != nullptr);
        if (cell) cell->Write(w);
    }
}

// Counts are read with each entry's minimum size: 44 bytes for a tile and 4 bytes for a cell's
// presence word.
void CGFourNumbersPuzzleLevelObject::ReadTiles(CGRecordReader& r) {
    m_arrPuzzle.ReleaseAll();
    const int32_t loose = r.ReadListCount(kTileBytes);
    for (int32_t i = 0; i < loose && r.Ok(); ++i) {
        const auto tile = TRefPtr<Element>::Adopt(new Element());
        tile->Read(r);
        // A tile that fails to read is not added.
        if (r.Ok()) m_arrPuzzle.AppendRef(tile);
    }
    // A cell holds at least its presence word.
    const int32_t cells = r.ReadListCount(4);
    const uint32_t columns = r.ReadUInt32(), rows = r.ReadUInt32();
    if (r.Failed()) return;
    // A record with more cells than columns x rows, or a matrix over the size cap, fails the
    // reader. A forced resize then clears any previous board before the tiles are read.
    if (cells < 0 || static_cast<uint64_t>(cells) > static_cast<uint64_t>(columns) * rows ||
        !Resize(columns, rows, true)) {
        r.Fail(u"cells beyond columns x rows");
        return;
    }
    for (int32_t i = 0; i < cells && r.Ok(); ++i) {
        // A cell with a presence word of 0 stays empty.
        if (!r.ReadBool32() || !r.Ok()) continue;
        const auto tile = TRefPtr<Element>::Adopt(new Element());
        tile->Read(r);
        if (r.Ok()) m_arrCells[static_cast<size_t>(i)].Reset(tile);
    }
}

// The object part of the record: tile geometry, the effect and the environment pieces, in that
// order, which ReadObjects follows.
void CGFourNumbersPuzzleLevelObject::WriteObjects(CGRecordWriter& w) {
    WriteGameGeometry(w, m_pTileGeometry, u"tile geometry");
    WriteGameParticles(w, m_pPSEffect, u"effect");
    WriteEnvGeometries(w, m_arrEnvGeometry, u"environment geometry");
}

// Each later part is read only while the reader is still good.
void CGFourNumbersPuzzleLevelObject::ReadObjects(CGRecordReader& r, CGERenderer* renderer, bool build) {
    ReadGameGeometry(r, &m_pTileGeometry, renderer, build, u"tile geometry");
    if (r.Ok()) ReadGameParticles(r, &m_pPSEffect, renderer, build, u"effect");
    if (r.Ok()) ReadEnvGeometries(r, m_arrEnvGeometry, renderer, build, u"environment geometry");
}

// A state record leaves out the geometry, the effect and the environment pieces, but keeps the
// settings and the tiles. ReadGame skips exactly the same parts.
void CGFourNumbersPuzzleLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcGame);
    w.WriteFloat(m_fPosEpsilon);
    WriteRecordFlag(w, state, m_blDrawRect);
    for (const CGVec3* v : {&m_vGlyphPosLeft, &m_vGlyphPosTop, &m_vGlyphPosRight, &m_vGlyphPosBottom})
        w.WriteVec3(*v);
    w.WriteRect(m_rcCellMatrix);
    w.WriteUInt32(m_dwNumColumns);
    w.WriteUInt32(m_dwNumRows);
    w.WriteFloat(m_fMarginH);
    w.WriteFloat(m_fMarginV);
    w.WriteUInt32(m_dwNumShuffleIterations);
    if (!state) WriteGameGeometry(w, m_pTileGeometry, u"tile geometry");
    w.WriteString(m_strFontName);
    w.WriteUInt32(m_dwFontColor);
    // The text anchors are written as a signed word and read back the same way.
    w.WriteInt32(m_dwFontTextParams);
    WriteUInt16(w, m_chStartSymbol);
    WriteUInt16(w, m_chEndSymbol);
    if (!state) WriteGameParticles(w, m_pPSEffect, u"effect");
    w.WriteString(m_strSndFilename);
    WriteTiles(w);
    if (!state) WriteEnvGeometries(w, m_arrEnvGeometry, u"environment geometry");
}

// The read order mirrors WriteGame field for field. Any change to one side needs the same change
// to the other and a new kRecordVersion.
void CGFourNumbersPuzzleLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                              CGSndManager* sound, bool createResources) {
    // Lets go first, so no held pointer survives into the board that is about to be replaced.
    LetGo();
    ReadGameHead(r, state, kRecordVersion);
    m_rcGame = r.ReadRect();
    m_fPosEpsilon = r.ReadFloat();
    m_blDrawRect = ReadRecordFlag(r, state);
    for (CGVec3* v : {&m_vGlyphPosLeft, &m_vGlyphPosTop, &m_vGlyphPosRight, &m_vGlyphPosBottom})
        *v = r.ReadVec3();
    m_rcCellMatrix = r.ReadRect();
    m_dwNumColumns = r.ReadUInt32();
    m_dwNumRows = r.ReadUInt32();
    m_fMarginH = r.ReadFloat();
    m_fMarginV = r.ReadFloat();
    m_dwNumShuffleIterations = r.ReadUInt32();
    if (!state && r.Ok()) ReadGameGeometry(r, &m_pTileGeometry, renderer, createResources, u"tile geometry");
    r.ReadString(m_strFontName);
    m_dwFontColor = r.ReadUInt32();
    m_dwFontTextParams = r.ReadInt32();
    m_chStartSymbol = ReadUInt16(r);
    m_chEndSymbol = ReadUInt16(r);
    if (!state && r.Ok()) ReadGameParticles(r, &m_pPSEffect, renderer, createResources, u"effect");
    r.ReadString(m_strSndFilename);
    if (r.Ok()) ReadTiles(r);
    if (!state && r.Ok())
        ReadEnvGeometries(r, m_arrEnvGeometry, renderer, createResources, u"environment geometry");
    // On failure both tile stores are emptied, so a half-read board is never played. The font and
    // sound are not reloaded.
    if (r.Failed()) {
        m_arrPuzzle.ReleaseAll();
        m_arrCells.clear();
        return;
    }
    ReloadFont();
    // Only a full record with a sound manager reloads the services and, through them, the sound.
    if (!state && sound) SetServices(renderer, sound);
}

// Puts a held tile back at its place before the state is written, just as Save does.
bool CGFourNumbersPuzzleLevelObject::SaveState(CGFile* main, CGFile* second) {
    // A held tile goes back to its place first.
    if (m_pHeld) m_pHeld->m_vPosition = m_pHeld->m_vDefaultPos;
    LetGo();
    return CGArrayGameLevelObject::SaveState(main, second);
}

// ---- Properties ----

std::vector<SMiniGameArray> CGFourNumbersPuzzleLevelObject::EditArrays() {
    // Exposes the two arrays to the editor under the same names as their param rows.
    return {MiniGameArray(u"m_arrPuzzle", m_arrPuzzle), MiniGameArray(u"m_arrEnvGeometry", m_arrEnvGeometry)};
}

namespace {

using CGFourNumbers = CGFourNumbersPuzzleLevelObject;

// A symbol row: set from the first code unit of a text (0 for an empty one), read as one character.
template <uint16_t CGFourNumbers::*M>
constexpr CGParamRow SymbolRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_STRING, caption)
        .Get([](CEditParams* self, void* out) {
            // Shows the symbol as a one-character text.
            const char16_t text[2] = {static_cast<char16_t>(static_cast<CGFourNumbers*>(self)->*M), 0};
            static_cast<CGString*>(out)->Assign(text);
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            const CGString& text = *static_cast<const CGString*>(value);
            // Takes the first code unit of the text. An empty text stores 0.
            static_cast<CGFourNumbers*>(self)->*M =
                text.HasText() ? static_cast<uint16_t>(text.GetText()[0]) : 0;
            return true;
        });
}

} // namespace

// The editor rows. Changing the column or row count, the margins or the shuffle count runs Resize,
// the pitch update or Init, so the board always matches the edited value.
constinit const CGParamRow CGFourNumbersPuzzleLevelObject::s_paramRows[] = {
    ParamSection(u"Four Numbers Puzzle Level Object"),
    ParamRow(u"m_blEditingMode", EPT_BOOL, u"Editing Mode").Member<&CGFourNumbers::m_blEditingMode>(),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGFourNumbers::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGFourNumbers::m_rcGame>(),
    ParamRow(u"m_rcCellMatrix", EPT_RECT, u"Cell Matrix Rect").Member<&CGFourNumbers::m_rcCellMatrix>(),
    ParamRow(u"m_dwNumColumns", EPT_INT, u"Num Columns in Matrix")
        .Member<&CGFourNumbers::m_dwNumColumns>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Changes the column count through an unforced Resize, so an unchanged value keeps the
            // board. The row count stays as it is.
            auto* game = static_cast<CGFourNumbers*>(self);
            return game->Resize(*static_cast<const uint32_t*>(value), game->m_dwNumRows, false);
        }),
    ParamRow(u"m_dwNumRows", EPT_INT, u"Num Rows in Matrix")
        .Member<&CGFourNumbers::m_dwNumRows>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Changes the row count the same way, keeping the column count.
            auto* game = static_cast<CGFourNumbers*>(self);
            return game->Resize(game->m_dwNumColumns, *static_cast<const uint32_t*>(value), false);
        }),
    ParamRow(u"m_fMarginH", EPT_FLOAT, u"Cell Margin H")
        .Member<&CGFourNumbers::m_fMarginH>()
        .Set(&minigame_rows::SetAndRun<&CGFourNumbers::m_fMarginH, &CGFourNumbers::UpdateCellSizeX>),
    ParamRow(u"m_fMarginV", EPT_FLOAT, u"Cell Margin V")
        .Member<&CGFourNumbers::m_fMarginV>()
        .Set(&minigame_rows::SetAndRun<&CGFourNumbers::m_fMarginV, &CGFourNumbers::UpdateCellSizeY>),
    ParamRow(u"m_fCellSizeX", EPT_FLOAT, u"Cell Size X [read only]").Member<&CGFourNumbers::m_fCellSizeX>(),
    ParamRow(u"m_fCellSizeY", EPT_FLOAT, u"Cell Size Y [read only]").Member<&CGFourNumbers::m_fCellSizeY>(),
    ParamRow(u"m_blDrawRect", EPT_BOOL, u"Draw Rect").Member<&CGFourNumbers::m_blDrawRect>(),
    ParamRow(u"m_vGlyphPosLeft", EPT_VEC3, u"Left Glyph Position").Member<&CGFourNumbers::m_vGlyphPosLeft>(),
    ParamRow(u"m_vGlyphPosTop", EPT_VEC3, u"Top Glyph Position").Member<&CGFourNumbers::m_vGlyphPosTop>(),
    ParamRow(u"m_vGlyphPosRight", EPT_VEC3, u"Right Glyph Position")
        .Member<&CGFourNumbers::m_vGlyphPosRight>(),
    ParamRow(u"m_vGlyphPosBottom", EPT_VEC3, u"Bottom Glyph Position")
        .Member<&CGFourNumbers::m_vGlyphPosBottom>(),
    SymbolRow<&CGFourNumbers::m_chStartSymbol>(u"m_chStartSymbol", u"Start Font Symbol"),
    SymbolRow<&CGFourNumbers::m_chEndSymbol>(u"m_chEndSymbol", u"End Font Symbol"),
    GameFontNameRow<&CGFourNumbers::m_strFontName, &CGFourNumbers::ReloadFont>(),
    ParamRow(u"m_dwFontColor", EPT_COLOR, u"Font color").Member<&CGFourNumbers::m_dwFontColor>(),
    GameTextAnchorsRow<&CGFourNumbers::m_dwFontTextParams>(),
    ParamRow(u"m_fPosEpsilon", EPT_FLOAT, u"Place Epsilon").Member<&CGFourNumbers::m_fPosEpsilon>(),
    ParamRow(u"m_dwNumShuffleIterations", EPT_INT, u"Num Shuffle Iterations")
        .Member<&CGFourNumbers::m_dwNumShuffleIterations>()
        .Set(&minigame_rows::SetAndRun<&CGFourNumbers::m_dwNumShuffleIterations, &CGFourNumbers::Init>),
    MiniGameParticlesRow<&CGFourNumbers::m_pPSEffect>(u"m_pPSEffect", u"PS Effect"),
    MiniGameSoundRow<&CGFourNumbers::m_strSndFilename>(u"m_strSndFilename", u"Effect sound"),
    GameGeometryRow<&CGFourNumbers::m_pTileGeometry>(u"m_pTileGeometry", u"Tile Geometry"),
    ParamRow(u"m_arrPuzzle", EPT_ARRAY, u"Puzzle's Array"),
    ParamRow(u"m_arrEnvGeometry", EPT_ARRAY, u"Env Geometry Array"),
    MiniGameCommandRow<&CGFourNumbers::Init>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGFourNumbers::Skip>(u"m_btnSkip", u"Skip"),
    MiniGameCommandRow<&CGFourNumbers::ZeroDefaultPlaces>(u"m_btnZeroDefPos", u"Zero Def Pos"),
    MiniGameCommandRow<&CGFourNumbers::Reset>(u"m_btnReset", u"Reset"),
    ParamSectionEnd(u"__Four Numbers Puzzle Level Object"),
};
// Chains to the level object table, so the editor shows the base rows together with these.
constinit const CGParamTable CGFourNumbersPuzzleLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20

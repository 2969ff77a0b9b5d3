// DI20::CGSlidingTileGameLevelObject: what the picture-tile games of the sliding family share
// (Game 15, Simple 15 and the catalogue). Each shows a board of cells inside m_rcGame at m_vPos,
// every cell a tile cut from the state picture (from the over picture while the mouse is on it);
// the base keeps the two pictures and their size, the cell under the mouse, the head of the game's
// records, and the moves of an arrangement (one tile id per cell, a tile's id being its home cell).
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/mini_game.h"

namespace DI20 {

class CGSlidingTileGameLevelObject : public CGMiniGameLevelObject {
public:
    // The mouse left the board: no cell is under it.
    bool OnMouseLeave(float x, float y, uint32_t flags) override;

    int32_t GetHoverCell() const { return m_nHoverCell; }

    CGString m_strStateTexFilename;
    CGString m_strOverTexFilename;

protected:
    // A game of the given class id, flag words and position.
    CGSlidingTileGameLevelObject(const char16_t* idPrefix, int32_t classID, uint32_t flags,
                                 uint32_t availableFlags, const CGVec3& pos);

    // The clean-up every tile game shares after its sounds: the family base's, the flag words set
    // back, the id, the position, the picture names and size.
    void CleanUpTiles(uint32_t flags, uint32_t availableFlags);
    // Loads the state and the over pictures and reads the state picture's size; true when both
    // loaded.
    bool LoadTileTextures();
    void ReleaseTextures() override;

    // The head of the records: the version word, the id, the position, the game rect and the two
    // picture names.
    void WriteTileRecordHead(CGRecordWriter& w, bool state, int32_t newest);
    // Reads what WriteTileRecordHead wrote; answers the version read.
    int32_t ReadTileRecordHead(CGRecordReader& r, bool state, int32_t newest);

    // Larger boards are not played (a record could otherwise ask for billions of cells).
    static constexpr int64_t kMaxCells = 65536;
    // Rounds a shuffle tries for an unsolved board before it gives up.
    static constexpr int32_t kMaxShuffleRounds = 1000;
    // The cells of a board of rows x columns: 0 for a side below 1 or a board over kMaxCells.
    static int32_t BoardCellCount(int32_t rows, int32_t columns);

    // A level point relative to the game rect's top-left corner.
    CGVec2 BoardPoint(float x, float y) const;
    // The size of one cell of a board of rows x columns cells filling the game rect.
    CGVec2 CellSize(int32_t rows, int32_t columns) const;

    // The board's top-left corner in the level, moved by this frame's vibration offset.
    CGVec2 ShakenBoardOrigin();
    // The quad of the cell at (column, row) of a board of w x h cells whose top-left corner is origin.
    static CGRect CellQuad(const CGVec2& origin, float column, float row, float w, float h);
    // Draws the texels (u0, v0)-(u1, v1) of texture on quad, in level coordinates.
    static void DrawLevelQuad(CGERenderer* renderer, CGERTexture* texture, const CGRect& quad,
                              uint32_t colour, float u0, float v0, float u1, float v1);

    // Every tile at home: tiles = 0, 1, ..., count - 1.
    static void SetHomeArrangement(TValueArray<int32_t>& tiles, int32_t count);
    // Swaps the tiles of cells a and b (both inside tiles) and answers by how much the number of
    // cells holding their own tile changed (-2 to 2).
    static int32_t SwapTiles(TValueArray<int32_t>& tiles, int32_t a, int32_t b);

    int32_t m_nHoverCell = -1;
    float m_fTexWidth = 256.0f;
    float m_fTexHeight = 256.0f;
    TRefPtr<CGERTexture> m_pStateTex;
    TRefPtr<CGERTexture> m_pOverTex;
};

} // namespace DI20

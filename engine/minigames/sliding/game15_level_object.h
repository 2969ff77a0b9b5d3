// DI20::CGGame15LevelObject (class id 9, "Game 15"): the sliding-tile puzzle. A picture cut into
// rows x columns tiles with one cell empty; a click on a tile next to the empty cell slides it
// there, and the puzzle is solved when every tile is home. The skip solves it at once.
//
// The arrangement holds one tile id per cell (a tile's id is its home cell; the empty tile's id is
// the empty home cell). The unsolved count is the number of cells holding neither their own tile
// nor the empty tile. A board with no cells, with one cell or with a replacing count of 0 cannot be
// shuffled and stays solved (clicks are refused; the skip completes it). A shuffle makes at most
// 2^20 moves, whatever the replacing count.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/sliding/sliding_tile_game_level_object.h"

namespace DI20 {

class CGGame15LevelObject : public CGSlidingTileGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 9;

    CGGame15LevelObject();

    int32_t GetClassID() override { return 1033; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool OnMouseOver(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsInputConsumed() override { return m_nUnsolved != 0; }
    void Start() override { Shuffle(); }
    bool Render(CGERenderer* renderer) override;
    float GetRealZ() override { return m_rcGame.z + m_vPos.z; }
    void Skip() override { Solve(); }

    // Start, the reset button and the size properties: a shuffled board that is never solved.
    void Shuffle();
    // Every tile home, the completion flags raised (nothing for a board without cells).
    void Solve();
    // The cell under a level point, clamped to the board at its right and bottom edges; -1 off
    // the board.
    int32_t CellAt(float x, float y) const;
    bool IsNextToEmpty(int32_t cell) const;
    bool LoadSounds() override;

    int32_t GetCellCount() const;
    int32_t GetTileAt(int32_t cell) const { return m_arrTiles.GetAt(static_cast<uint32_t>(cell)); }
    int32_t GetEmptyCell() const { return m_nEmptyCell; }
    int32_t GetUnsolvedCount() const { return m_nUnsolved; }
    const TValueArray<int32_t>& GetArrangement() const { return m_arrTiles; }
    CGBassSound* PeekSound() const { return m_pSound; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nRows = 0;
    int32_t m_nCols = 0;
    float m_fTileWidth = 32.0f;
    float m_fTileHeight = 32.0f;
    CGString m_strSndFilename;
    int32_t m_nEmptyRow = 0;
    int32_t m_nEmptyCol = 0;
    bool m_blShowEmptyTile = true;
    int32_t m_nReplacingCount = 20;

protected:
    ~CGGame15LevelObject() override;
    bool CreateResources() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;

private:
    void SetHome();
    int32_t CountUnsolved() const;
    void RandomMoves(int32_t count);

    TValueArray<int32_t> m_arrTiles;
    int32_t m_nEmptyCell = -1;
    int32_t m_nUnsolved = 0;
    TRefPtr<CGBassSound> m_pSound;
};

} // namespace DI20

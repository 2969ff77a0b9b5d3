// DI20::CGGridGameLevelObject: a button game played on a rectangular grid (SGameGrid) of
// m_nRows x m_nCols cells centred on m_vPos, each cell a whole number of tiles (m_vTileSize) wide and
// high. A grid of negative size or of more than kMaxCells cells holds no cells.
#pragma once

#include "engine/minigames/common/button_game_level_object.h"
#include "engine/minigames/common/minigame_grid.h"

#include <cstdint>

namespace DI20 {

class CGGridGameLevelObject : public CGButtonGameLevelObject {
public:
    // The largest grid (rows x columns) that holds cells.
    static constexpr int64_t kMaxCells = 65536;

    // The centre of cell (row, column) relative to m_vPos (rows and columns may lie one outside).
    CGVec2 CellCentre(int32_t row, int32_t column) const { return Grid().CellCentre(row, column); }

    int32_t m_nRows = 10;
    int32_t m_nCols = 10;
    CGVec2 m_vTileSize{50.0f, 50.0f};

protected:
    // tilesPerCell: how many tiles a cell is wide and high.
    CGGridGameLevelObject(const char16_t* idPrefix, int32_t buttons, float tilesPerCell)
        : CGButtonGameLevelObject(idPrefix, buttons), m_fTilesPerCell(tilesPerCell) {}

    SGameGrid Grid() const {
        return SGameGrid{m_nRows, m_nCols, m_vTileSize.x * m_fTilesPerCell, m_vTileSize.y * m_fTilesPerCell};
    }
    // The cell under the level point; false off the grid.
    bool GridCellUnder(float x, float y, int32_t& row, int32_t& column) const {
        return Grid().CellUnder(x - m_vPos.x, y - m_vPos.y, row, column);
    }
    // The grid's cell count, or -1 for a grid of negative size or of more than kMaxCells cells
    // (logged as "<method>: <board> of <rows> x <columns> cells refused").
    int64_t AllowedCellCount(const char16_t* method, const char16_t* board) const;
    // The head of the grid games' record: the ID, the move sound's name, the position, the game
    // rect, rows, columns, the tile size and the solved flag.
    void WriteGridHead(CGRecordWriter& w, const CGString& sound, bool solved);
    // Reads it back; refuseNegative fails the record ("negative rows or columns") as soon as the
    // rows or columns read negative. A grid of more than kMaxCells cells reads as 0 x 0
    // (EmptyOversizedGrid).
    void ReadGridHead(CGRecordReader& r, CGString& sound, bool& solved, bool refuseNegative);

private:
    float m_fTilesPerCell;
};

} // namespace DI20

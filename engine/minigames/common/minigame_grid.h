// The rectangular boards of the grid games: rows x columns cells of one size, centred on the
// game's origin (y grows downwards, row 0 on top), stored row-major.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"

#include <cstdint>
#include <vector>

namespace DI20 {

struct SGameGrid {
    int32_t nRows;
    int32_t nCols;
    float fCellW;
    float fCellH;

    // The centre of cell (row, column) relative to the origin; a row or column may lie outside.
    CGVec2 CellCentre(int32_t row, int32_t column) const {
        return CGVec2{(static_cast<float>(column) + 0.5f) * fCellW -
                          static_cast<float>(nCols) * fCellW * 0.5f,
                      (static_cast<float>(row) + 0.5f) * fCellH - static_cast<float>(nRows) * fCellH * 0.5f};
    }
    // The cell under a point relative to the origin, by truncation towards zero (so up to a cell
    // left of or above the grid still reads as column or row 0); false off the grid and for a grid
    // without rows, columns or cell size.
    bool CellUnder(float x, float y, int32_t& row, int32_t& column) const {
        if (nRows <= 0 || nCols <= 0 || !(fCellW > 0.0f || fCellW < 0.0f) ||
            !(fCellH > 0.0f || fCellH < 0.0f))
            return false;
        const float fc = (x + static_cast<float>(nCols) * fCellW * 0.5f) / fCellW;
        const float fr = (y + static_cast<float>(nRows) * fCellH * 0.5f) / fCellH;
        if (!(fc > -1.0f && fc < static_cast<float>(nCols)) ||
            !(fr > -1.0f && fr < static_cast<float>(nRows)))
            return false;
        column = static_cast<int32_t>(fc);
        row = static_cast<int32_t>(fr);
        return true;
    }
    // The stored cell at (row, column), or null outside the grid or beyond the stored cells.
    template <class Cell>
    Cell* At(std::vector<Cell>& cells, int32_t row, int32_t column) const {
        if (row < 0 || column < 0 || row >= nRows || column >= nCols) return nullptr;
        const int64_t index = static_cast<int64_t>(row) * nCols + column;
        return index < static_cast<int64_t>(cells.size()) ? &cells[static_cast<size_t>(index)] : nullptr;
    }
};

// The cell count of a rows x columns board: 0 without rows or columns and past maxCells.
inline int32_t BoundedCellCount(int32_t rows, int32_t columns, int64_t maxCells) {
    if (rows <= 0 || columns <= 0) return 0;
    const int64_t n = static_cast<int64_t>(rows) * columns;
    return n > maxCells ? 0 : static_cast<int32_t>(n);
}

// True when rows x columns (a side below 1 counted as 1) exceeds maxCells: a grid no game holds.
inline bool GridTooLarge(int32_t rows, int32_t columns, int64_t maxCells) {
    return static_cast<int64_t>(rows > 1 ? rows : 1) * (columns > 1 ? columns : 1) > maxCells;
}

// A grid read from a record that no game holds (GridTooLarge) reads as an empty 0 x 0 grid, with
// a log line naming the loader: every frame would otherwise walk the declared rows x columns.
inline void EmptyOversizedGrid(int32_t& rows, int32_t& columns, int64_t maxCells, const char16_t* loader) {
    if (!GridTooLarge(rows, columns, maxCells)) return;
    WriteLog(u"%s: grid of %d x %d cells read as 0 x 0", loader, rows, columns);
    rows = 0;
    columns = 0;
}

// Reads the cell count of a grid's record (bytesPerCell each): an empty grid or rows x columns
// cells; any other count fails the record with the step. 0 after a failure.
inline int32_t ReadGridCellCount(CGRecordReader& r, uint32_t bytesPerCell, int32_t rows, int32_t columns,
                                 const char16_t* step) {
    const int32_t count = r.ReadListCount(bytesPerCell);
    if (r.Ok() && count > 0 && (rows < 0 || columns < 0 || count != static_cast<int64_t>(rows) * columns))
        r.Fail(step);
    return r.Ok() ? count : 0;
}

// Writes the cell count, then each cell by writeCell(cell): what ReadGridCells reads back.
template <class Cell, class F>
void WriteGridCells(CGRecordWriter& w, const std::vector<Cell>& cells, F&& writeCell) {
    w.WriteInt32(static_cast<int32_t>(cells.size()));
    for (const Cell& cell : cells)
        writeCell(cell);
}

// Empties cells, then reads count cells, each by readCell(cell) into a zeroed cell; a cell that
// does not read whole is left out and ends the list.
template <class Cell, class F>
void ReadGridCells(CGRecordReader& r, int32_t count, std::vector<Cell>& cells, F&& readCell) {
    cells.clear();
    if (r.Ok()) cells.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        Cell cell{};
        readCell(cell);
        if (r.Ok()) cells.push_back(cell);
    }
}

} // namespace DI20

// DI20::CGSudokuCell: one of the 81 cell records of the sudoku puzzle: a value, two indexes and a
// list of marks. A new cell (InitSudokuCell) holds value 0, both indexes -1 and an empty list
// (grow step 8, no block).
#pragma once

#include "engine/core/cg_array.h"

#include <cstdint>

namespace DI20 {

struct CGSudokuCell {
    int32_t nValue = 0;
    int32_t nFirstIndex = -1;
    int32_t nSecondIndex = -1;
    TValueArray<int32_t> arrMarks;
};

// Puts a cell back to its construction state (the list's block freed).
inline void InitSudokuCell(CGSudokuCell& cell) {
    cell.nValue = 0;
    cell.nFirstIndex = -1;
    cell.nSecondIndex = -1;
    cell.arrMarks.FreeBuffer();
    cell.arrMarks.SetGrowStep(8);
}

} // namespace DI20

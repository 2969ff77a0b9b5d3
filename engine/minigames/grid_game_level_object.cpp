// The grid of the grid games.
#include "engine/minigames/grid_game_level_object.h"

#include "engine/core/engine_log.h"

namespace DI20 {

int64_t CGGridGameLevelObject::AllowedCellCount(const char16_t* method, const char16_t* board) const {
    // The 64-bit product keeps 50000 x 50000 from wrapping before the kMaxCells test; zero rows or
    // columns pass and give 0 cells.
    const int64_t cells = static_cast<int64_t>(m_nRows) * m_nCols;
    if (m_nRows >= 0 && m_nCols >= 0 && cells <= kMaxCells) return cells;
    WriteLog(u"%s: %s of %d x %d cells refused", method, board, m_nRows, m_nCols);
    return -1;
}

} // namespace DI20

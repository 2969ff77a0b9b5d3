// The simple rotate-rect picture puzzle.
#include "engine/minigames/rotation/game_simple_rotate_rect_level_object.h"

#include "engine/core/random.h"

namespace DI20 {

void CGGameSimpleRotateRectLevelObject::QuarterTurnBack(int32_t k) {
    ExchangeTiles(k, k + m_nCols);
    ExchangeTiles(k, k + m_nCols + 1);
    ExchangeTiles(k, k + 1);
}

void CGGameSimpleRotateRectLevelObject::ScrambleTiles(int32_t turns) {
    // Fewer than two rows or columns leave no block to turn.
    if (m_nCols < 2 || m_nRows < 2) return;
    for (int32_t i = 0; i < turns; ++i) {
        const int32_t c = RandomValue() % (m_nCols - 1);
        const int32_t r = RandomValue() % (m_nRows - 1);
        QuarterTurnBack(r * m_nCols + c);
    }
}

int32_t CGGameSimpleRotateRectLevelObject::TurnPointAt(float x, float y) const {
    int32_t r = 0, c = 0;
    float fx = 0.0f, fy = 0.0f;
    CellAt(x, y, r, c, fx, fy);
    const int32_t k = r * m_nCols + c;
    // A point on a centre line counts to the left or upper half.
    const bool left = fx <= 0.5f, upper = fy <= 0.5f;
    const bool lastCol = c >= m_nCols - 1, lastRow = r >= m_nRows - 1;
    if (upper && left && c > 0 && r > 0) return k - m_nCols - 1;
    if (upper && !left && r > 0 && !lastCol) return k - m_nCols;
    if (!upper && left && c > 0 && !lastRow) return k - 1;
    if (!lastCol && !lastRow) return k;
    if (!lastRow) return k - 1;
    return lastCol ? k - m_nCols - 1 : k - m_nCols;
}

} // namespace DI20

// The orange frame round the number-and-fill boards: its alpha byte follows the game's alpha and
// stays within a byte for an alpha factor outside 0..1.
#include "engine/minigames/number_fill/board_outline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using namespace DI20;

struct SOutlineCase {
    float alpha;
    uint32_t colour;
};

TEST(BoardOutline, AlphaByteStaysWithinAByte) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const SOutlineCase cases[] = {
        {0.0f, 0x00FF8040u},
        {1.0f, 0xFFFF8040u},
        {0.5f, 0x7FFF8040u},
        {0.25f, 0x3FFF8040u},
        {0.999f, 0xFEFF8040u},
        // An alpha factor above 1 is drawn fully opaque, not wrapped into a lower byte.
        {1.5f, 0xFFFF8040u},
        {4.0f, 0xFFFF8040u},
        {kInf, 0xFFFF8040u},
        // Below 0 and NaN: not drawn.
        {-0.5f, 0x00FF8040u},
        {-kInf, 0x00FF8040u},
        {std::numeric_limits<float>::quiet_NaN(), 0x00FF8040u},
    };
    for (const SOutlineCase& c : cases)
        EXPECT_EQ(BoardOutlineColour(c.alpha), c.colour) << "alpha " << c.alpha;
}

} // namespace

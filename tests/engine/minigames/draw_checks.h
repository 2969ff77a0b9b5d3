// The check the drawing suites share: drawing reads the game and changes none of its state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace minigametest {

// Drawing three times over, the first time included, leaves the game's record as it was.
inline void ExpectDrawingKeepsTheRecord(const std::function<std::vector<uint8_t>()>& record,
                                        const std::function<void()>& draw) {
    const std::vector<uint8_t> saved = record();
    for (int i = 0; i < 3; ++i)
        draw();
    EXPECT_EQ(record(), saved);
}

} // namespace minigametest

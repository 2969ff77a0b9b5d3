// Counting the engine generator's draws: the work of a random routine as a number of steps.
#pragma once

#include "engine/core/random.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace minigametest {

// The generator's draws taken since it was seeded with seed (at most limit of them, -1 for more):
// the next three values are looked up in the seeded sequence. The generator is left seeded again.
inline int32_t DrawsSince(uint32_t seed, int32_t limit) {
    const int32_t next[3] = {DI20::RandomValue(), DI20::RandomValue(), DI20::RandomValue()};
    DI20::SeedRandom(seed);
    std::vector<int32_t> sequence;
    sequence.reserve(static_cast<size_t>(limit) + 3);
    for (int32_t i = 0; i < limit + 3; ++i)
        sequence.push_back(DI20::RandomValue());
    DI20::SeedRandom(seed);
    for (int32_t k = 0; k <= limit; ++k)
        if (std::equal(next, next + 3, sequence.begin() + k)) return k;
    return -1;
}

} // namespace minigametest

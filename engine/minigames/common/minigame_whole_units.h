// The whole units of a length a game spreads pieces over at random: truncated toward zero and kept
// within ±1e9, so that no stored size can push it out of the int range (NaN reads as 0).
#pragma once

#include <cstdint>

namespace DI20 {

inline int32_t WholeUnits(float v) {
    if (!(v > -1e9f)) return v < 0.0f ? -1000000000 : 0;
    return v < 1e9f ? static_cast<int32_t>(v) : 1000000000;
}

} // namespace DI20

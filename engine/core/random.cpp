/*
 * All of these functions advance one shared linear congruential state. RandomUnit and RandomIndex
 * each use exactly one RandomValue draw.
 */
#include "engine/core/random.h"

namespace DI20 {

namespace {

uint32_t g_nRandomState = 1;

} // namespace

int32_t RandomValue() {
    g_nRandomState = g_nRandomState * 214013u + 2531011u;
    return static_cast<int32_t>((g_nRandomState >> 16) & 0x7FFFu);
}

void SeedRandom(uint32_t seed) {
    g_nRandomState = seed;
}

float RandomUnit() {
    return static_cast<float>(RandomValue()) / 32768.0f;
}

uint32_t RandomIndex(uint32_t count) {
    if (count == 0) return 0;
    const uint32_t index = static_cast<uint32_t>(RandomUnit() * static_cast<float>(count));
    // Float rounding of unit x count can reach count when count is large, so the result is capped
    // at count - 1.
    return index < count ? index : count - 1;
}

} // namespace DI20

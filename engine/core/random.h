// The engine's one random source: a linear congruential generator giving 0..32767. Every draw
// advances the one shared state, so the order of draws is part of each algorithm that uses it.
// Main thread only.
#pragma once

#include <cstdint>

namespace DI20 {

// state = state x 214013 + 2531011 (mod 2^32); answers bits 16..30 of the new state.
int32_t RandomValue();

// Sets the state; start-up seeds it once with the millisecond tick count. Before any seeding the
// state is 1.
void SeedRandom(uint32_t seed);

// RandomValue() / 32768 as a float in [0, 1).
float RandomUnit();

// An index below count from RandomUnit() x count (count - 1 at the most); 0 for count 0.
uint32_t RandomIndex(uint32_t count);

} // namespace DI20

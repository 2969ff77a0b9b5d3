// Monotonic clocks: a millisecond tick count and a high-resolution counter. Both read the same
// monotonic system clock (time since an arbitrary start, never set back), from any thread.
#pragma once

#include <cstdint>

namespace plat {

// Milliseconds of the monotonic clock, wrapping at 2^32 (about 49.7 days) like a tick count.
uint32_t GetTickCount();

// The counter in nanoseconds of the monotonic clock; never decreases.
int64_t GetPerformanceCounter();

// Counts per second of GetPerformanceCounter: always 1,000,000,000.
int64_t GetPerformanceFrequency();

} // namespace plat

/*
 * Reads CLOCK_MONOTONIC in nanoseconds for both counters.
 */
#include "platform/win/timing.h"

#include <ctime>

namespace plat {
namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

} // namespace

uint32_t GetTickCount() {
    // Integer division truncates to whole milliseconds; the cast to 32 bits gives the wrapping
    // tick count.
    return static_cast<uint32_t>(static_cast<uint64_t>(MonotonicNanoseconds() / 1000000));
}

int64_t GetPerformanceCounter() {
    return MonotonicNanoseconds();
}

int64_t GetPerformanceFrequency() {
    return kNanosecondsPerSecond;
}

} // namespace plat

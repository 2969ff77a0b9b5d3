/*
 * Gives timeGetTime and Sleep a manual test clock: while it is on, reads return its value and each
 * Sleep advances it and is counted. While it is off, the monotonic tick count and real sleeping
 * are used.
 */
#include "platform/win/wait_clock.h"

#include "platform/win/timing.h"

#include <chrono>
#include <thread>

namespace plat {
namespace {

struct ManualClock {
    bool on;
    DWORD now;
    uint32_t sleeps;
};

ManualClock& Clock() {
    static ManualClock clock = {false, 0, 0};
    return clock;
}

} // namespace

void SetManualClock(bool on, DWORD startMs) {
    ManualClock& clock = Clock();
    clock.on = on;
    // Turning the clock off keeps its time and sleep count, so the count stays readable.
    if (on) {
        clock.now = startMs;
        clock.sleeps = 0;
    }
}

bool IsManualClock() {
    return Clock().on;
}

void AdvanceManualClock(DWORD milliseconds) {
    ManualClock& clock = Clock();
    if (clock.on) clock.now += milliseconds;
}

uint32_t GetManualSleepCount() {
    return Clock().sleeps;
}

} // namespace plat

DWORD timeGetTime() {
    const plat::ManualClock& clock = plat::Clock();
    return clock.on ? clock.now : plat::GetTickCount();
}

void Sleep(DWORD milliseconds) {
    plat::ManualClock& clock = plat::Clock();
    if (clock.on) {
        clock.now += milliseconds;
        ++clock.sleeps;
        return;
    }
    // A zero wait yields the processor instead of sleeping.
    if (milliseconds == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

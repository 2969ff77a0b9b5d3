#include "platform/win/timing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(Timing, ClocksNeverGoBackAndCountTheirUnits) {
    EXPECT_EQ(plat::GetPerformanceFrequency(), 1000000000);

    const int64_t counterStart = plat::GetPerformanceCounter();
    const uint32_t tickStart = plat::GetTickCount();
    int64_t lastCounter = counterStart;
    uint32_t lastTick = tickStart;
    for (int i = 0; i < 20000; ++i) {
        const int64_t counter = plat::GetPerformanceCounter();
        const uint32_t tick = plat::GetTickCount();
        ASSERT_GE(counter, lastCounter);
        ASSERT_GE(tick, lastTick);
        lastCounter = counter;
        lastTick = tick;
    }

    // After a pause of 20 ms both clocks have moved by at least that much, in their own units.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(plat::GetPerformanceCounter() - counterStart, 20000000);
    EXPECT_GE(plat::GetTickCount() - tickStart, 20u);
}

} // namespace

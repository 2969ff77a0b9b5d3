/*
 * Checks the manual clock. While it is on, timeGetTime moves only through Sleep and
 * AdvanceManualClock, only Sleep calls are counted, and the value wraps like a 32-bit tick count.
 */
#include "platform/win/wait_clock.h"

#include "platform/win/timing.h"

#include <gtest/gtest.h>

namespace {

TEST(WaitClock, TheManualClockMovesOnlyBySleepsAndAdvances) {
    plat::SetManualClock(true, 1000);
    EXPECT_TRUE(plat::IsManualClock());
    EXPECT_EQ(timeGetTime(), 1000u);
    Sleep(50);
    Sleep(50);
    EXPECT_EQ(timeGetTime(), 1100u);
    EXPECT_EQ(plat::GetManualSleepCount(), 2u);
    plat::AdvanceManualClock(5);
    EXPECT_EQ(timeGetTime(), 1105u);
    EXPECT_EQ(plat::GetManualSleepCount(), 2u);

    // Wrapping as a 32-bit tick count does.
    plat::SetManualClock(true, 0xFFFFFFF0u);
    // 0xFFFFFFF0 plus 0x20 passes 2^32 and wraps to 0x10. SetManualClock reset the sleep count, so
    // the count reads one.
    Sleep(0x20);
    EXPECT_EQ(timeGetTime(), 0x10u);
    EXPECT_EQ(plat::GetManualSleepCount(), 1u);

    plat::SetManualClock(false, 0);
    EXPECT_FALSE(plat::IsManualClock());
    plat::AdvanceManualClock(100000); // no effect on the real clock
    // With the manual clock off, timeGetTime follows the real tick count to within one
    // millisecond.
    const DWORD before = timeGetTime();
    EXPECT_LE(before - plat::GetTickCount(), 1u);
}

TEST(WaitClock, RealSleepsWaitAtLeastTheTimeAsked) {
    plat::SetManualClock(false, 0);
    const uint32_t start = plat::GetTickCount();
    Sleep(0);
    Sleep(3);
    // Together the two sleeps must take at least 3 ms of real time.
    EXPECT_GE(plat::GetTickCount() - start, 3u);
    EXPECT_GE(timeGetTime() - start, 3u);
}

} // namespace

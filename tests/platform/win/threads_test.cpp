/*
 * Checks how a mask picks the CPU to pin to, and how affinity passes to threads started from a
 * pinned thread.
 */
#include "platform/win/threads.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Threads, PinTakesTheLowestSetBit) {
    const struct {
        uint64_t mask;
        int cpu;
    } cases[] = {
        {0b1100, 2}, {0b1, 0}, {0b1010'0000, 5}, {uint64_t{1} << 63, 63}, {~uint64_t{0}, 0}, {0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::LowestCpuInMask(c.mask), c.cpu) << c.mask;
    }
}

TEST(Threads, PinnedThreadStartsHelpersWithTheWholeProcessMask) {
    const uint64_t processMask = plat::GetProcessAffinityMask();
    ASSERT_NE(processMask, 0u);
    // Computed only after the mask is asserted nonzero, so the shift never uses -1.
    const uint64_t lowest = uint64_t{1} << plat::LowestCpuInMask(processMask);

    // -2 is never a possible answer, so a value the thread did not write cannot be confused with
    // the empty-mask -1.
    int pinnedCpu = -2;
    uint64_t pinnedMask = 0;
    uint64_t helperMask = 0;
    uint64_t plainMask = 0;
    std::thread pinned([&] {
        pinnedCpu = plat::PinThreadToLowestCpu();
        pinnedMask = plat::GetThreadAffinityMask();
        // StartThread gives its helper the whole process mask again, while a plain std::thread
        // inherits the single-CPU pin of the thread that creates it.
        plat::StartThread([&] { helperMask = plat::GetThreadAffinityMask(); }).join();
        std::thread([&] { plainMask = plat::GetThreadAffinityMask(); }).join();
    });
    pinned.join();

    EXPECT_EQ(pinnedCpu, plat::LowestCpuInMask(processMask));
    EXPECT_EQ(pinnedMask, lowest);
    EXPECT_EQ(helperMask, processMask) << "the helper restores the process mask";
    EXPECT_EQ(plainMask, lowest) << "a plain thread inherits its creator's pin";
    EXPECT_EQ(plat::GetThreadAffinityMask(), processMask) << "the test's own thread was never pinned";
    // The test body runs on the main thread; a thread it starts never counts as main.
    EXPECT_TRUE(plat::IsMainThread());
    bool otherIsMain = true;
    std::thread([&] { otherIsMain = plat::IsMainThread(); }).join();
    EXPECT_FALSE(otherIsMain);
}

} // namespace

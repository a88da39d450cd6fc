/*
 * Checks the clocks behind platform::NowMs and SleepMs: a ManualClock moves only by Advance or
 * SleepMs and counts its sleeps, an installed clock serves the free functions until
 * SetClock(nullptr), and SystemClock sleeps at least as long as asked.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"

namespace {

TEST(ClockTest, ManualClockMovesOnlyWhenToldOrWhenSleeping) {
    platform::ManualClock clock(1000);
    EXPECT_EQ(clock.NowMs(), 1000u);
    clock.Advance(5);
    EXPECT_EQ(clock.NowMs(), 1005u);
    clock.SleepMs(20);
    EXPECT_EQ(clock.NowMs(), 1025u);
    EXPECT_EQ(clock.TotalSlept(), 20u);
    EXPECT_EQ(clock.LastSleep(), 20u);
    EXPECT_EQ(clock.SleepCalls(), 1u);
}

TEST(ClockTest, InstalledClockServesTheFreeFunctionsUntilRemoved) {
    platform::ManualClock clock(0xFFFFFFF0u);
    platform::SetClock(&clock);
    EXPECT_EQ(platform::NowMs(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 plus 0x20 passes 2^32 and lands on 0x10.
    platform::SleepMs(0x20);
    // The tick counter wraps like the 32-bit one it stands for.
    EXPECT_EQ(platform::NowMs(), 0x10u);
    platform::SetClock(nullptr);
    EXPECT_EQ(&platform::GetClock() == &clock, false);
}

TEST(ClockTest, SystemClockSleepLastsAtLeastTheTimeAsked) {
    platform::SystemClock clock;
    const uint32_t start = clock.NowMs();
    clock.SleepMs(15);
    EXPECT_GE(clock.NowMs() - start, 15u);
}

}  // namespace

/*
 * Tests CTimer and CFrameTimer against a manual clock, so time moves only when a test advances it
 * or a timer sleeps. The CTimer tests cover pauses, nested pauses, Set and Reset. The CFrameTimer
 * tests cover the 16.16 fixed-point interval, the truncated frame grid and its 33/34 ms pattern at
 * 30 fps, sleeping shortened by work, lateness, catch-up and stalls, skip and frame counts, a zero
 * rate, and the measured rate and idle share.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/FrameTimer.h"
#include "engine/Timer.h"
#include "platform/Clock.h"
#include "tests/platform/SteppingClock.h"

namespace {

class ClockedTest : public ::testing::Test {
protected:
    platform::ManualClock m_clock{5000};
    // Members are built in declaration order, so the clock exists before m_installed takes it.
    InstalledClock m_installed{m_clock};
};

using TimerTest = ClockedTest;
using FrameTimerTest = ClockedTest;

TEST_F(TimerTest, PausedTimeIsNotCounted) {
    CTimer timer;
    m_clock.Advance(20);
    EXPECT_EQ(timer.Get(), 20u);
    timer.Pause();
    m_clock.Advance(50);
    EXPECT_EQ(timer.Get(), 20u);
    timer.Restart();
    m_clock.Advance(5);
    EXPECT_EQ(timer.Get(), 25u);
}

TEST_F(TimerTest, NestedPausesNeedAsManyRestarts) {
    CTimer timer;
    timer.Pause();
    m_clock.Advance(10);
    timer.Pause();
    m_clock.Advance(10);
    // After one restart the timer is still paused by the first Pause, so the next 10 ms do not
    // count either.
    timer.Restart();
    m_clock.Advance(10);
    EXPECT_EQ(timer.Get(), 0u);
    timer.Restart();
    m_clock.Advance(7);
    EXPECT_EQ(timer.Get(), 7u);
}

TEST_F(TimerTest, SetAndResetMoveTheStart) {
    CTimer timer;
    m_clock.Advance(100);
    timer.Set(40);
    EXPECT_EQ(timer.Get(), 40u);
    timer.Pause();
    // Set while paused fixes the reading at 3, and it stays at 3 through 30 ms of paused time.
    timer.Set(3);
    m_clock.Advance(30);
    EXPECT_EQ(timer.Get(), 3u);
    timer.Reset();
    EXPECT_EQ(timer.Get(), 0u);
    m_clock.Advance(9);
    EXPECT_EQ(timer.Get(), 9u);
}

TEST_F(FrameTimerTest, IntervalIsMillisecondsIn16Dot16) {
    struct Row {
        uint32_t fps;
        uint32_t interval;
    };
    // The interval is 1000 * 65536 / fps, truncated. For example, 65536000 / 30 = 2184533.3 gives
    // 2184533, and 65536000 / 7 = 9362285.7 gives 9362285.
    const Row rows[] = {{30, 2184533}, {60, 1092266}, {1, 65536000}, {1000, 65536}, {7, 9362285}};
    CFrameTimer timer;
    EXPECT_EQ(timer.GetFps(), 60u);
    for (const Row& row : rows) {
        EXPECT_EQ(timer.SetFps(row.fps), row.interval) << row.fps;
        EXPECT_EQ(timer.GetFps(), row.fps);
    }
}

// Frame k of an idle loop ends at floor(k * interval / 65536) ms after SetFps.
TEST_F(FrameTimerTest, IdleFramesFollowTheTruncatedInterval) {
    for (uint32_t fps : {30u, 60u, 24u, 7u}) {
        SCOPED_TRACE(fps);
        CFrameTimer timer;
        const uint32_t start = m_clock.NowMs();
        const uint64_t interval = timer.SetFps(fps);
        for (uint64_t k = 1; k <= 300; ++k) {
            timer.WaitFrame();
            // Example at 30 fps: frame 1 ends at 2184533 / 65536 = 33.3, so at 33 ms, and frame 3
            // ends at 6553599 / 65536 = 99.99, so at 99 ms. Rounding is never carried forward.
            ASSERT_EQ(m_clock.NowMs() - start, k * interval / 65536) << "frame " << k;
            ASSERT_FALSE(timer.IsLate());
        }
    }
}

TEST_F(FrameTimerTest, ThirtyFramesPerSecondPattern) {
    CFrameTimer timer;
    timer.SetFps(30);
    std::vector<uint32_t> lengths;
    uint32_t total = 0;
    for (int i = 0; i < 30; ++i) {
        const uint32_t before = m_clock.NowMs();
        timer.WaitFrame();
        lengths.push_back(m_clock.NowMs() - before);
        total += lengths.back();
    }
    // Frame ends fall at 33, 66, 99 and then 133 ms (8738132 / 65536 = 133.3), so the fourth
    // length is 34. Thirty frames total 65535990 / 65536, which truncates to 999.
    const std::vector<uint32_t> head = {33, 33, 33, 34, 33, 33, 34, 33, 33, 34};
    EXPECT_EQ(std::vector<uint32_t>(lengths.begin(), lengths.begin() + 10), head);
    EXPECT_EQ(total, 999u);
}

TEST_F(FrameTimerTest, WorkShortensTheSleep) {
    CFrameTimer timer;
    timer.SetFps(30);
    m_clock.Advance(20);
    timer.WaitFrame();
    // The first target is 33 ms, so 20 ms of work leaves 13 ms of sleep. The next target is 66 ms;
    // from 33 + 10 = 43 ms that leaves a 23 ms sleep. Work time adds up to 20 + 10 = 30.
    EXPECT_EQ(m_clock.LastSleep(), 13u);
    EXPECT_EQ(timer.GetWorkTime(), 20u);
    m_clock.Advance(10);
    timer.WaitFrame();
    EXPECT_EQ(m_clock.LastSleep(), 23u);
    EXPECT_EQ(timer.GetWorkTime(), 30u);
    timer.ClearWorkTime();
    EXPECT_EQ(timer.GetWorkTime(), 0u);
}

struct LateRow {
    const char* what;
    uint32_t idleFramesBefore;  // frames run idle first, choosing the target of the late one
    uint32_t lateBy;            // ms past the frame's target
    bool late;
};

TEST_F(FrameTimerTest, LateFlagNeedsThreeFramesOfDelay) {
    const LateRow rows[] = {
        {"110 ms on a 33 ms frame", 0, 110, true},  {"100 ms on a 33 ms frame", 0, 100, true},
        {"98 ms on a 33 ms frame", 0, 98, false},   {"99 ms on a 33 ms frame", 0, 99, true},
        {"100 ms on a 34 ms frame", 3, 100, false}, {"102 ms on a 34 ms frame", 3, 102, true},
        {"249 ms is still lateness", 0, 249, true}, {"300 ms is a stall", 0, 300, false},
    };
    for (const LateRow& row : rows) {
        SCOPED_TRACE(row.what);
        CFrameTimer timer;
        timer.SetFps(30);
        for (uint32_t i = 0; i < row.idleFramesBefore; ++i) timer.WaitFrame();
        // After three idle frames the next frame is the 34 ms one from the 30 fps pattern.
        const uint32_t target = row.idleFramesBefore == 3 ? 34 : 33;
        const uint32_t calls = m_clock.SleepCalls();
        // The rows put the late threshold between 98 and 99 ms past a 33 ms frame, and between 100
        // and 102 ms past a 34 ms frame. At 300 ms the delay counts as a stall, not as lateness.
        m_clock.Advance(target + row.lateBy);
        timer.WaitFrame();
        EXPECT_EQ(timer.IsLate(), row.late);
        EXPECT_EQ(m_clock.SleepCalls(), calls) << "a late frame does not sleep";
    }
}

TEST_F(FrameTimerTest, ShortDelayIsCaughtUpAndStallRestartsFromNow) {
    CFrameTimer timer;
    const uint32_t start = m_clock.NowMs();
    const uint64_t interval = timer.SetFps(30);
    for (int i = 0; i < 5; ++i) timer.WaitFrame();
    // After five frames the clock reads 166 ms. The extra 80 ms stays under the late threshold, so
    // the frame is not flagged.
    m_clock.Advance(80);  // frame 6 ends 80 ms late
    timer.WaitFrame();
    EXPECT_FALSE(timer.IsLate());
    // The next idle frames are shortened until the loop is back on its grid.
    for (uint64_t k = 7; k <= 12; ++k) timer.WaitFrame();
    // Frame 12 lands back on the grid at 12 * 2184533 / 65536 = 399 ms.
    EXPECT_EQ(m_clock.NowMs() - start, 12 * interval / 65536);

    m_clock.Advance(400);  // a stall: pacing restarts from the moment it ends
    timer.WaitFrame();
    const uint32_t afterStall = m_clock.NowMs();
    timer.WaitFrame();
    // After a stall, the next frame takes at least a full 33 ms from the stall's end rather than
    // rushing to the old grid.
    EXPECT_GE(m_clock.NowMs() - afterStall, 33u);
}

TEST_F(FrameTimerTest, SkipCountReportsTheLastCompletedSecond) {
    CFrameTimer timer;
    timer.SetFps(30);
    for (int i = 0; i < 30; ++i) {
        // Frames 5 and 17 each get 153 ms of work, 120 ms beyond their 33 ms. This yields a skip
        // count of 2, which is reported only once frame 31 starts the next second.
        if (i == 5 || i == 17) m_clock.Advance(33 + 120);
        timer.WaitFrame();
    }
    EXPECT_EQ(timer.GetSkipCount(), 0u);
    timer.WaitFrame();  // frame 31 opens the next second
    EXPECT_EQ(timer.GetSkipCount(), 2u);
    for (int i = 0; i < 30; ++i) timer.WaitFrame();
    EXPECT_EQ(timer.GetSkipCount(), 0u);
    // Every WaitFrame counts as a frame: 31 + 30 = 61.
    EXPECT_EQ(timer.GetFrameCount(), 61u);
    timer.ClearFrameCount();
    EXPECT_EQ(timer.GetFrameCount(), 0u);
}

TEST_F(FrameTimerTest, ZeroRateCountsFramesWithoutWaiting) {
    CFrameTimer timer;
    const uint32_t interval = timer.SetFps(30);
    // A rate of 0 makes WaitFrame count frames but never sleep or move the clock, and the idle
    // share reads 100.
    timer.SetFps(0);
    const uint32_t before = m_clock.NowMs();
    for (int i = 0; i < 40; ++i) timer.WaitFrame();
    EXPECT_EQ(m_clock.NowMs(), before);
    EXPECT_EQ(m_clock.SleepCalls(), 0u);
    EXPECT_EQ(timer.GetFrameCount(), 40u);
    EXPECT_EQ(timer.GetIdlePercent(), 100u);
    EXPECT_EQ(interval, 2184533u);
}

TEST_F(FrameTimerTest, MeasuredRateAndIdleShare) {
    struct Row {
        uint32_t fps;
        uint32_t workMs;
        uint32_t idle;  // 100 - work * fps / 10
    };
    // Worked rows: 30 fps with 10 ms of work uses 300 ms in each second, giving 70% idle. 60 fps ×
    // 5 ms also gives 70. 20 fps × 25 ms uses 500 ms, giving 50.
    const Row rows[] = {{30, 0, 100}, {30, 10, 70}, {60, 5, 70}, {20, 25, 50}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fps);
        CFrameTimer timer;
        timer.SetFps(row.fps);
        for (int i = 0; i < 15; ++i) {
            m_clock.Advance(row.workMs);
            timer.WaitFrame();
        }
        // After 15 frames neither figure has been measured yet, so both read 0. Each of the next
        // 40 frames reports the set rate.
        EXPECT_EQ(timer.GetMeasuredFps(), 0u);
        EXPECT_EQ(timer.GetIdlePercent(), 0u);
        for (int i = 0; i < 40; ++i) {
            m_clock.Advance(row.workMs);
            timer.WaitFrame();
            EXPECT_EQ(timer.GetMeasuredFps(), row.fps);
        }
        EXPECT_EQ(timer.GetIdlePercent(), row.idle);
    }
}

}  // namespace

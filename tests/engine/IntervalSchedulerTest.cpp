/*
 * Tests CIntervalScheduler under a manual clock. Entries registered with an id, a delay, a period
 * and a run count (where 0 runs without limit) are run by RunDue. A late poll catches up each
 * missed period, and an entry is removed after its last run. Cancel removes every entry with a
 * given id. Callbacks may cancel or register entries, due times survive the 32-bit millisecond
 * clock wrapping, and a replaced CTimer decides what is due. Each Probe records the clock time of
 * each of its calls, so the tests compare counts and times.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/IntervalScheduler.h"
#include "platform/Clock.h"
#include "tests/platform/SteppingClock.h"

namespace {

// Counts its calls and notes the clock at each.
struct Probe {
    void Hit() { times.push_back(platform::NowMs()); }
    std::vector<uint32_t> times;
};

// The callback points at the probe, so the probe must outlive every RunDue that can call it.
COwningPtr<function_callback> CallbackFor(Probe& probe) {
    return COwningPtr<function_callback>(new function_callback_member<Probe>(&probe, &Probe::Hit));
}

class IntervalSchedulerTest : public ::testing::Test {
protected:
    platform::ManualClock m_clock{100};
    // The clock starts at 100 ms, so an entry with a 30 ms delay first runs at 130 ms.
    InstalledClock m_installed{m_clock};
};

// How often an unlimited entry has been due by `elapsed` ms: delay, delay+period, ...
uint32_t DueCount(uint32_t delay, uint32_t period, uint32_t elapsed) {
    uint32_t count = 0;
    // For example, delay 30, period 20 and elapsed 75 give due times 30, 50 and 70, so the count
    // is 3.
    for (uint32_t due = delay; due <= elapsed; due += period) ++count;
    return count;
}

TEST_F(IntervalSchedulerTest, UnlimitedEntryRunsOncePerPeriodWhenPolledOften) {
    CIntervalScheduler scheduler;
    Probe probe;
    scheduler.Register(1, 30, 20, 0, CallbackFor(probe));
    for (uint32_t elapsed = 1; elapsed <= 200; ++elapsed) {
        m_clock.Advance(1);
        scheduler.RunDue();
        // Polling every millisecond must match the due count exactly, which rules out both early
        // runs and double runs.
        ASSERT_EQ(probe.times.size(), DueCount(30, 20, elapsed)) << elapsed;
    }
    EXPECT_EQ(probe.times.front(), 130u);
    EXPECT_EQ(scheduler.GetEntryCount(), 1u);
}

TEST_F(IntervalSchedulerTest, LimitedEntryCatchesUpAndIsRemoved) {
    struct Row {
        const char* what;
        uint32_t delay, period, runs, advance;
        size_t calls;
        size_t entriesLeft;
    };
    // With a 10 ms delay and a 5 ms period, 100 ms gives 3 runs only because the run count is 3.
    // At exactly 10 ms the entry is due. At 20 ms an unlimited entry runs at 10, 15 and 20, giving
    // 3 calls.
    const Row rows[] = {
        {"three runs in one late poll", 10, 5, 3, 100, 3, 0},
        {"not due yet", 10, 5, 3, 9, 0, 1},
        {"due exactly now", 10, 5, 3, 10, 1, 1},
        {"two periods behind, unlimited", 10, 5, 0, 20, 3, 1},
        {"one run", 0, 50, 1, 0, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CIntervalScheduler scheduler;
        Probe probe;
        scheduler.Register(7, row.delay, row.period, row.runs, CallbackFor(probe));
        m_clock.Advance(row.advance);
        scheduler.RunDue();
        EXPECT_EQ(probe.times.size(), row.calls);
        EXPECT_EQ(scheduler.GetEntryCount(), row.entriesLeft);
    }
}

TEST_F(IntervalSchedulerTest, ZeroPeriodRunsOncePerPollAndEnds) {
    CIntervalScheduler scheduler;
    Probe forever;
    Probe twice;
    // A zero period runs once per poll rather than looping. The entry limited to two runs is gone
    // after the second poll, leaving one entry.
    scheduler.Register(1, 0, 0, 0, CallbackFor(forever));
    scheduler.Register(2, 0, 0, 2, CallbackFor(twice));
    for (int poll = 1; poll <= 4; ++poll) {
        scheduler.RunDue();
        EXPECT_EQ(forever.times.size(), static_cast<size_t>(poll));
    }
    EXPECT_EQ(twice.times.size(), 2u);
    EXPECT_EQ(scheduler.GetEntryCount(), 1u);
}

TEST_F(IntervalSchedulerTest, CancelledEntriesStopAndGo) {
    CIntervalScheduler scheduler;
    Probe a;
    Probe b;
    Probe other;
    scheduler.Register(5, 10, 10, 0, CallbackFor(a));
    scheduler.Register(5, 1000, 10, 0, CallbackFor(b));
    scheduler.Register(6, 10, 10, 0, CallbackFor(other));
    m_clock.Advance(10);
    scheduler.RunDue();
    // Both id-5 entries go, including b, which never ran. Entry 6 runs at 10, 20 and so on up to
    // 60, giving 6 calls.
    scheduler.Cancel(5);
    m_clock.Advance(50);
    scheduler.RunDue();
    EXPECT_EQ(a.times.size(), 1u);
    EXPECT_EQ(b.times.size(), 0u);
    EXPECT_EQ(other.times.size(), 6u);
    EXPECT_EQ(scheduler.GetEntryCount(), 1u);
}

// Cancels its own entry from inside the callback.
struct SelfCancel {
    void Hit() {
        ++calls;
        scheduler->Cancel(3);
    }
    CIntervalScheduler* scheduler;
    int calls = 0;
};

// Registers a new entry from inside the callback.
struct Spawner {
    void Hit() {
        ++calls;
        if (calls == 1) scheduler->Register(9, 0, 10, 1, child);
    }
    CIntervalScheduler* scheduler;
    COwningPtr<function_callback> child;
    int calls = 0;
};

TEST_F(IntervalSchedulerTest, CallbacksMayChangeTheSchedule) {
    CIntervalScheduler scheduler;
    SelfCancel cancel{&scheduler};
    Probe child;
    Spawner spawner{&scheduler, CallbackFor(child)};
    scheduler.Register(3, 0, 5, 0,
                       COwningPtr<function_callback>(
                           new function_callback_member<SelfCancel>(&cancel, &SelfCancel::Hit)));
    scheduler.Register(4, 0, 1000, 0,
                       COwningPtr<function_callback>(
                           new function_callback_member<Spawner>(&spawner, &Spawner::Hit)));
    // The self-cancelling entry is 40 / 5 = 8 periods behind, but cancelling inside its first call
    // stops the catch-up. The child registered during this poll runs only on the next poll. That
    // leaves just the spawner's entry, since the child had one run.
    m_clock.Advance(40);  // the self-cancelling entry is eight periods behind
    scheduler.RunDue();
    EXPECT_EQ(cancel.calls, 1);
    EXPECT_EQ(spawner.calls, 1);
    EXPECT_TRUE(child.times.empty());
    scheduler.RunDue();
    EXPECT_EQ(child.times.size(), 1u);
    EXPECT_EQ(scheduler.GetEntryCount(), 1u);
}

TEST_F(IntervalSchedulerTest, DueTimesSurviveTheClockWrapping) {
    // The clock starts 16 ms before the wrap. The first due time is 0xFFFFFFFA and the second
    // falls at 4 after wrapping. The clock reads 0xFFFFFFFF after the first advance and 9 after
    // the second.
    m_clock.Set(0xFFFFFFF0u);
    CIntervalScheduler scheduler;
    Probe probe;
    scheduler.Register(1, 10, 10, 0, CallbackFor(probe));
    m_clock.Advance(15);
    scheduler.RunDue();
    EXPECT_EQ(probe.times.size(), 1u);
    m_clock.Advance(10);  // past the wrap
    scheduler.RunDue();
    EXPECT_EQ(probe.times.size(), 2u);
}

TEST_F(IntervalSchedulerTest, ReplacedTimerDecidesWhatIsDue) {
    CIntervalScheduler scheduler;
    COwningPtr<CTimer> paused(new CTimer);
    // Due times follow the installed timer, not the clock directly. While it is paused, 100 ms
    // pass unseen, and after the restart 10 more make the first run due.
    scheduler.SetTimer(paused);
    Probe probe;
    scheduler.Register(1, 10, 10, 0, CallbackFor(probe));
    paused->Pause();
    m_clock.Advance(100);
    scheduler.RunDue();
    EXPECT_TRUE(probe.times.empty());
    paused->Restart();
    m_clock.Advance(10);
    scheduler.RunDue();
    EXPECT_EQ(probe.times.size(), 1u);
}

}  // namespace

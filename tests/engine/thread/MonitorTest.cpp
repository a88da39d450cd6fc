/*
 * Checks CEvent and CMonitor. An event keeps its set state until Reset, but each successful Wait
 * consumes the signal, so a second Wait times out; Wait returns 0 when signalled and 1 on timeout,
 * and WaitForAnyEvent returns an index or -1. A monitor is taken with CCriticalLock like a
 * critical section, and every wait or notify needs that lock held by the calling thread. Wait
 * gives the lock up while waiting and takes it back, a recursively held lock is refused, Notify
 * wakes the latest waiter, and NotifyThread wakes only the named thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/Exception.h"
#include "engine/thread/Event.h"
#include "engine/thread/Monitor.h"
#include "tests/engine/ErrorCapture.h"
#include "tests/engine/thread/ThreadTestSupport.h"

namespace {

TEST(Event, SetStateOutlivesTheConsumedSignal) {
    CEvent event;
    EXPECT_FALSE(event.IsSet());
    // Wait(0) only polls; 1 means nothing was signalled.
    EXPECT_EQ(event.Wait(0), 1);
    event.Set();
    EXPECT_TRUE(event.IsSet());
    EXPECT_EQ(event.Wait(0), 0);
    EXPECT_TRUE(event.IsSet());    // remembered until Reset
    EXPECT_EQ(event.Wait(20), 1);  // but the signal was consumed
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_EQ(event.Wait(0), 1);
}

TEST(Event, WaitTimesOutAfterItsTime) {
    CEvent event;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(event.Wait(60), 1);
    // Only a lower bound is checked, so a late wake-up cannot fail the test.
    EXPECT_GE(ElapsedMs(start), 55);
}

TEST(Event, SetFromAnotherThreadWakesAnUnlimitedWait) {
    CEvent event;
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        event.Set();
    });
    // A wait of -1 has no time limit; the setter's 30 ms delay lets the wait start before Set
    // arrives.
    EXPECT_EQ(event.Wait(-1), 0);
    setter.join();
}

TEST(Event, WaitForAnyConsumesOnlyTheFirstSignalled) {
    CEvent a, b;
    CEvent* both[2] = {&a, &b};
    // Each call consumes only the event it returns: with both set, the first call takes a at index
    // 0, the next takes b, and a third finds none.
    EXPECT_EQ(WaitForAnyEvent(both, 2, 0), -1);
    b.Set();
    a.Set();
    EXPECT_EQ(WaitForAnyEvent(both, 2, 0), 0);
    EXPECT_EQ(WaitForAnyEvent(both, 2, 0), 1);
    EXPECT_EQ(WaitForAnyEvent(both, 2, 0), -1);
}

// Each operation throws CIllegalMonitorStateException with the fixed message when the lock is
// free, and also while another thread holds it.
TEST(Monitor, OperationsNeedTheLock) {
    struct Row {
        const char* name;
        void (*call)(CMonitor&);
    };
    const Row rows[] = {
        {"Wait", [](CMonitor& m) { m.Wait(0); }},
        {"Notify", [](CMonitor& m) { m.Notify(); }},
        {"NotifyAll", [](CMonitor& m) { m.NotifyAll(); }},
        {"NotifyThread", [](CMonitor& m) { m.NotifyThread(GetCurrentThreadId()); }},
        {"RemoveThread", [](CMonitor& m) { m.RemoveThread(GetCurrentThreadId()); }},
    };
    for (const Row& row : rows) {
        CMonitor monitor;
        try {
            row.call(monitor);
            ADD_FAILURE() << row.name << " did not throw";
        } catch (const CIllegalMonitorStateException& e) {
            EXPECT_EQ(e.GetMessage(), "CIllegalMonitorStateException例外が発生") << row.name;
        }
        // Held by another thread is not held by this one.
        std::atomic<bool> entered{false}, release{false};
        // The holder keeps the lock until release is set, so the call below runs while the lock is
        // held elsewhere.
        std::thread holder([&] {
            CCriticalLock lock(monitor);
            entered = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        ASSERT_TRUE(Eventually([&] { return entered.load(); }));
        EXPECT_THROW(row.call(monitor), CIllegalMonitorStateException) << row.name;
        release = true;
        holder.join();
    }
}

TEST(Monitor, NotifyWithoutWaiterChangesNothing) {
    CMonitor monitor;
    CCriticalLock lock(monitor);
    // With no waiter Notify returns 0 and the waiter count stays 0.
    EXPECT_EQ(monitor.Notify(), 0);
    EXPECT_EQ(monitor.GetWaiterCount(), 0);
}

TEST(Monitor, PrimaryThreadWaitTimesOutWithTheLockHeldAgain) {
    CMonitor monitor;
    CCriticalLock lock(monitor);
    auto start = std::chrono::steady_clock::now();
    // A timed-out Wait returns 1 having taken the lock back exactly once, and leaves no waiter
    // entry behind.
    EXPECT_EQ(monitor.Wait(50), 1);
    EXPECT_GE(ElapsedMs(start), 45);
    EXPECT_TRUE(monitor.IsLockedByCurrentThread());
    EXPECT_EQ(monitor.GetEnterCount(), 1);
    EXPECT_EQ(monitor.GetWaiterCount(), 0);
}

// Waiting with the lock entered twice would keep it held through the wait and deadlock
// every notifier; it is refused instead.
TEST(Monitor, WaitWithARecursivelyHeldLockIsRefused) {
    // The refusal is thrown and also reported once through the error channel with a message naming
    // CMonitor::Wait, and both Enters stay in place.
    ErrorCapture capture;
    CMonitor monitor;
    CCriticalLock outer(monitor);
    CCriticalLock inner(monitor);
    EXPECT_THROW(monitor.Wait(-1), CIllegalMonitorStateException);
    EXPECT_EQ(monitor.GetEnterCount(), 2);
    EXPECT_EQ(monitor.GetWaiterCount(), 0);
    auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("CMonitor::Wait"), std::string::npos);
}

// Two threads waiting on one monitor, started so that waiter 1 begins waiting only after waiter 0.
struct TwoWaiters {
    CMonitor monitor;
    std::atomic<int> woken[2] = {0, 0};
    std::thread threads[2];

    void StartInOrder() {
        for (int i = 0; i < 2; ++i) {
            threads[i] = std::thread([this, i] {
                CCriticalLock lock(monitor);
                monitor.Wait(-1);
                ++woken[i];
            });
            // The next waiter arrives only once this one waits.
            ASSERT_TRUE(Eventually([&] {
                // Reading the waiter count needs the lock too; this can only succeed because the
                // waiter's Wait gave the lock up.
                CCriticalLock lock(monitor);
                return monitor.GetWaiterCount() == i + 1;
            }));
        }
    }
    void Join() {
        for (auto& thread : threads) thread.join();
    }
};

// One Notify returns 1 and wakes waiter 1, the later arrival; waiter 0 is still asleep 50 ms later
// until NotifyAll frees it so both threads can be joined.
TEST(Monitor, NotifyWakesTheLastArrivedWaiter) {
    TwoWaiters waiters;
    waiters.StartInOrder();
    {
        CCriticalLock lock(waiters.monitor);
        EXPECT_EQ(waiters.monitor.Notify(), 1);
    }
    ASSERT_TRUE(Eventually([&] { return waiters.woken[1] == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(waiters.woken[0], 0);
    {
        CCriticalLock lock(waiters.monitor);
        waiters.monitor.NotifyAll();
    }
    waiters.Join();
    EXPECT_EQ(waiters.woken[0], 1);
}

TEST(Monitor, NotifyAllWakesEveryWaiter) {
    TwoWaiters waiters;
    waiters.StartInOrder();
    {
        CCriticalLock lock(waiters.monitor);
        waiters.monitor.NotifyAll();
    }
    waiters.Join();
    EXPECT_EQ(waiters.woken[0], 1);
    EXPECT_EQ(waiters.woken[1], 1);
}

// An id that no thread waits under wakes nobody; only the waiter's own id wakes it, well inside
// its 5000 ms wait.
TEST(Monitor, NotifyThreadWakesOnlyThatThread) {
    CMonitor monitor;
    std::atomic<ThreadId> firstId{kNoThreadId};
    std::atomic<int> woken{0};
    std::thread first([&] {
        firstId = GetCurrentThreadId();
        CCriticalLock lock(monitor);
        EXPECT_EQ(monitor.Wait(5000), 0);
        ++woken;
    });
    ASSERT_TRUE(Eventually([&] {
        CCriticalLock lock(monitor);
        return monitor.GetWaiterCount() == 1;
    }));
    {
        CCriticalLock lock(monitor);
        // firstId + 1000 stands for an id that belongs to no waiter here.
        monitor.NotifyThread(firstId + 1000);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(woken, 0);
    {
        CCriticalLock lock(monitor);
        monitor.NotifyThread(firstId);
    }
    first.join();
    EXPECT_EQ(woken, 1);
}

}  // namespace

/*
 * Checks CWorkerThread, a restartable thread object. Wait(ms) sleeps and returns 0 on timeout or 1
 * when a stop request signals it, and it throws CInterruptedException after Interrupt. Start runs
 * ThreadMain, or a task given to StartTask, on a new thread, and Stop requests the stop and joins
 * it. Further tests cover restarting, stopping from inside the body, waking a monitor wait,
 * running the body on the caller with RunHere and looking up the current thread object.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/Exception.h"
#include "engine/thread/ThreadRegistry.h"
#include "engine/thread/WorkerThread.h"
#include "tests/engine/thread/ThreadTestSupport.h"

namespace {

TEST(WorkerThread, WaitAfterStopRequestAndInterrupt) {
    CWorkerThread thread;  // never started: the sleep and its events work all the same
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(thread.Wait(60), 0);
    // 55 rather than 60 allows for clock rounding.
    EXPECT_GE(ElapsedMs(start), 55);

    thread.RequestStop();
    start = std::chrono::steady_clock::now();
    // The pending request ends the wait at once with 1; 5000 ms is a generous ceiling.
    EXPECT_EQ(thread.Wait(10000), 1);
    EXPECT_LT(ElapsedMs(start), 5000);
    // The signal was consumed, the request is still recorded.
    EXPECT_EQ(thread.Wait(30), 0);
    EXPECT_FALSE(thread.IsStopNotRequested());
    EXPECT_TRUE(thread.IsStopRequested());

    // The interrupt is recorded before any wait, so the next Wait throws at once and clears it;
    // the wait after that is an ordinary timeout.
    thread.Interrupt();
    EXPECT_TRUE(thread.IsInterrupted());
    EXPECT_THROW(thread.Wait(10000), CInterruptedException);
    EXPECT_FALSE(thread.IsInterrupted());
    EXPECT_EQ(thread.Wait(20), 0);
}

TEST(WorkerThread, StopOfANeverStartedThread) {
    CWorkerThread thread;
    EXPECT_EQ(thread.Stop(), 0);
    // The id stays kNoThreadId until Start.
    EXPECT_EQ(thread.GetThreadId(), kNoThreadId);
    EXPECT_FALSE(thread.IsStarted());
}

TEST(WorkerThread, StartAndStopHandshake) {
    LoopThread thread;
    ASSERT_EQ(thread.Start(), 0);
    EXPECT_TRUE(thread.IsStarted());
    EXPECT_NE(thread.GetThreadId(), kNoThreadId);
    EXPECT_NE(thread.GetThreadId(), GetCurrentThreadId());
    EXPECT_TRUE(thread.IsStopNotRequested());
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_TRUE(thread.ended);  // joined: the body has returned
    // After Stop the object still reports started, but its id returns to kNoThreadId. A second
    // Stop does nothing and returns 0.
    EXPECT_TRUE(thread.IsStarted());
    EXPECT_EQ(thread.GetThreadId(), kNoThreadId);
    EXPECT_EQ(thread.Stop(), 0);
}

TEST(WorkerThread, RestartStopsThePreviousRun) {
    LoopThread thread;
    ASSERT_EQ(thread.Start(), 0);
    ThreadId firstId = thread.GetThreadId();
    // Restarting stops and joins the first run, which needed a stop request to end. That request
    // is cleared, so the new run keeps looping.
    ASSERT_EQ(thread.Start(), 0);
    EXPECT_NE(thread.GetThreadId(), firstId);
    EXPECT_TRUE(thread.IsStopNotRequested());
    // Start returns once the thread runs, which may be just before its body counts the run.
    EXPECT_TRUE(Eventually([&] { return thread.runs == 2; }));
    EXPECT_EQ(thread.Stop(), 0);
}

class SelfStoppingThread : public CWorkerThread {
public:
    ~SelfStoppingThread() override { Stop(); }
    std::atomic<int> stopResult{-1};
    std::atomic<int> waitResult{-1};
    std::atomic<long long> waitMs{-1};
    std::atomic<bool> interrupted{false};

protected:
    void ThreadMain() override {
        // Called from inside the body, Stop returns 2 rather than joining its own thread. It still
        // records the stop request, so the following Wait returns 1 at once.
        stopResult = Stop();
        auto start = std::chrono::steady_clock::now();
        waitResult = Wait(10000);
        waitMs = ElapsedMs(start);
    }
};

TEST(WorkerThread, StopFromTheThreadItself) {
    SelfStoppingThread thread;
    ASSERT_EQ(thread.Start(), 0);
    // A stop from outside first would leave the body nothing to stop: let it finish alone.
    ASSERT_TRUE(Eventually([&] { return thread.waitResult != -1; }));
    EXPECT_EQ(thread.Stop(), 0);
    // 2 marks the Stop made from the thread itself, against 0 for the outside Stop after the body
    // ended.
    EXPECT_EQ(thread.stopResult, 2);
    EXPECT_EQ(thread.waitResult, 1);
    EXPECT_LT(thread.waitMs, 5000);
}

class InterruptedThread : public CWorkerThread {
public:
    ~InterruptedThread() override { Stop(); }
    std::atomic<bool> waiting{false};
    std::atomic<int> caught{0};
    std::atomic<int> afterwards{-1};
    std::atomic<bool> done{false};

protected:
    void ThreadMain() override {
        try {
            // The flag is set before Wait begins. An Interrupt landing in between is still
            // recorded, as the first test shows, so Wait throws either way.
            waiting = true;
            Wait(10000);
        } catch (const CInterruptedException&) {
            ++caught;
        }
        // One interrupt produces only one exception, so this short wait times out and returns 0.
        afterwards = Wait(20);
        done = true;
    }
};

TEST(WorkerThread, InterruptEndsOneSleepWithTheException) {
    InterruptedThread thread;
    ASSERT_EQ(thread.Start(), 0);
    ASSERT_TRUE(Eventually([&] { return thread.waiting.load(); }));
    thread.Interrupt();
    ASSERT_TRUE(Eventually([&] { return thread.done.load(); }));
    EXPECT_EQ(thread.caught, 1);
    EXPECT_EQ(thread.afterwards, 0);
    EXPECT_EQ(thread.Stop(), 0);
}

class MonitorWaitingThread : public CWorkerThread {
public:
    ~MonitorWaitingThread() override { Stop(); }
    std::atomic<bool> waiting{false};
    std::atomic<int> result{-1};
    std::atomic<int> caught{0};

protected:
    void ThreadMain() override {
        // The body holds the monitor lock until WaitMonitor releases it while waiting. A waker
        // that takes the same lock therefore runs only once the body is waiting.
        CCriticalLock lock(GetMonitor());
        waiting = true;
        try {
            result = WaitMonitor(-1);
        } catch (const CInterruptedException&) {
            ++caught;
        }
    }
};

TEST(WorkerThread, MonitorWaitEndsOnStopRequestNotifyAndInterrupt) {
    struct Row {
        const char* name;
        void (*wake)(MonitorWaitingThread&);
        int result;
        int caught;
    };
    // Each row names a wake and the outcome it should give. A stop request or Notify makes
    // WaitMonitor return 0, while Interrupt throws, so result stays at its initial -1.
    const Row rows[] = {
        {"stop request", [](MonitorWaitingThread& t) { t.RequestStop(); }, 0, 0},
        {"notify",
         [](MonitorWaitingThread& t) {
             CCriticalLock lock(t.GetMonitor());
             // Notify is called under the monitor lock and returns 1 here, with exactly one
             // waiter.
             EXPECT_EQ(t.Notify(), 1);
         },
         0, 0},
        {"interrupt", [](MonitorWaitingThread& t) { t.Interrupt(); }, -1, 1},
    };
    for (const Row& row : rows) {
        MonitorWaitingThread thread;
        ASSERT_EQ(thread.Start(), 0) << row.name;
        // waiting alone is set before WaitMonitor starts; a waiter count of 1, read under the
        // lock, shows the body is really inside the wait.
        ASSERT_TRUE(Eventually([&] {
            CCriticalLock lock(thread.GetMonitor());
            return thread.waiting && thread.GetMonitor().GetWaiterCount() == 1;
        })) << row.name;
        row.wake(thread);
        // Stop joins the body, so result and caught are final when read below.
        EXPECT_EQ(thread.Stop(), 0) << row.name;
        EXPECT_EQ(thread.result, row.result) << row.name;
        EXPECT_EQ(thread.caught, row.caught) << row.name;
    }
}

class TaskOrMainThread : public CWorkerThread {
public:
    ~TaskOrMainThread() override { Stop(); }
    std::atomic<int> mainRuns{0};
    std::atomic<int> taskRuns{0};
    void Task() { ++taskRuns; }

protected:
    void ThreadMain() override { ++mainRuns; }
};

TEST(WorkerThread, TaskRunsInsteadOfThreadMain) {
    TaskOrMainThread thread;
    COwningPtr<function_callback> task(
        new function_callback_member<TaskOrMainThread>(&thread, &TaskOrMainThread::Task));
    // StartTask runs the callback in place of ThreadMain.
    ASSERT_EQ(thread.StartTask(task), 0);
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_EQ(thread.taskRuns, 1);
    EXPECT_EQ(thread.mainRuns, 0);
    // After the run the thread drops the task and its reference, leaving the test's pointer as the
    // only owner.
    EXPECT_FALSE(thread.HasTask());
    EXPECT_EQ(task.GetReferenceCount(), 1);

    // A plain Start afterwards runs ThreadMain again.
    ASSERT_EQ(thread.Start(), 0);
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_EQ(thread.mainRuns, 1);
}

class RunHereThread : public CWorkerThread {
public:
    std::atomic<ThreadId> idInside{kNoThreadId};
    std::atomic<int> runningInside{-1};
    std::atomic<bool> startedInside{false};

protected:
    void ThreadMain() override {
        idInside = GetThreadId();
        runningInside = CThreadRegistry::Instance()->GetRunningCount();
        startedInside = IsStarted();
    }
};

// RunHere runs ThreadMain synchronously on the calling thread. During the call the caller's id is
// the thread id, the registry lists one more running thread and IsStarted is true; afterwards all
// three are back to their earlier state.
TEST(WorkerThread, RunHereRunsOnTheCallerRegistered) {
    RunHereThread thread;
    int before = CThreadRegistry::Instance()->GetRunningCount();
    EXPECT_EQ(thread.RunHere(), 0);
    EXPECT_EQ(thread.idInside, GetCurrentThreadId());
    EXPECT_EQ(thread.runningInside, before + 1);
    EXPECT_TRUE(thread.startedInside);
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_EQ(thread.GetThreadId(), kNoThreadId);
    EXPECT_EQ(CThreadRegistry::Instance()->GetRunningCount(), before);
}

TEST(WorkerThread, CurrentThreadObject) {
    struct Probe : CWorkerThread {
        ~Probe() override { Stop(); }
        std::atomic<CWorkerThread*> seen{nullptr};
        void ThreadMain() override { seen = GetCurrent(); }
    } probe;
    ASSERT_EQ(probe.Start(), 0);
    EXPECT_EQ(probe.Stop(), 0);
    EXPECT_EQ(probe.seen, &probe);
    // The test's own thread runs no worker body, so GetCurrent returns null there.
    EXPECT_EQ(CWorkerThread::GetCurrent(), nullptr);
}

}  // namespace

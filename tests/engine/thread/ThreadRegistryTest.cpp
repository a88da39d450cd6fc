/*
 * Exercises CThreadRegistry, the singleton that lists running worker threads. StopAll requests a
 * stop of every listed thread and waits until they end, returning true only on its first call.
 * WaitAll waits for the application thread launched by RunApplication and deletes it.
 * CAppStartup::Shutdown waits for a running thread before it returns. A fixture recreates the
 * registry around each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "engine/CallbackLists.h"
#include "engine/Singleton.h"
#include "engine/app/AppStartup.h"
#include "engine/thread/ThreadRegistry.h"
#include "engine/thread/WorkerThread.h"
#include "tests/engine/thread/ThreadTestSupport.h"

namespace {

// Each test starts with a fresh registry (its stop-all flag clear) and leaves nothing running.
class ThreadRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { CThreadRegistry::Destroy(); }
    // Waits for any listed thread before the registry is destroyed, then clears the multithreaded
    // flag for the next test.
    void TearDown() override {
        CThreadRegistry::Instance()->WaitAll();
        CThreadRegistry::Destroy();
        SetMultithreaded(false);
    }
};

TEST_F(ThreadRegistryTest, StopAllTwice) {
    CThreadRegistry* registry = CThreadRegistry::Instance();
    EXPECT_TRUE(registry->StopAll());
    auto start = std::chrono::steady_clock::now();
    // The second call finds the stop-all flag already set and returns false at once instead of
    // stopping or waiting again.
    EXPECT_FALSE(registry->StopAll());
    EXPECT_LT(ElapsedMs(start), 1000);
}

TEST_F(ThreadRegistryTest, StopAllEndsEveryRunningThread) {
    std::vector<std::unique_ptr<LoopThread>> threads;
    for (int i = 0; i < 3; ++i) {
        threads.push_back(std::make_unique<LoopThread>());
        ASSERT_EQ(threads.back()->Start(), 0);
    }
    CThreadRegistry* registry = CThreadRegistry::Instance();
    EXPECT_EQ(registry->GetRunningCount(), 3);
    // StopAll returns only after each body has left its loop, so ended is already true and the
    // running count is zero.
    EXPECT_TRUE(registry->StopAll());
    EXPECT_EQ(registry->GetRunningCount(), 0);
    for (auto& thread : threads) {
        EXPECT_TRUE(thread->ended);
        EXPECT_EQ(thread->Stop(), 0);
    }
    // The flag stays set even though nothing runs any more.
    EXPECT_FALSE(registry->StopAll());
}

// Counts its own destruction, so the test sees when the registry's purge deletes it.
class AppLikeThread : public CWorkerThread {
public:
    explicit AppLikeThread(std::atomic<int>* destroyed) : m_destroyed(destroyed) {}
    // Stop runs before the counter rises, so the body is joined before this object counts as
    // destroyed.
    ~AppLikeThread() override {
        Stop();
        ++*m_destroyed;
    }
    // When null the body only sleeps; when set, stopAllResult and workersEnded must point to live
    // atomics as well.
    std::vector<std::unique_ptr<LoopThread>>* workers = nullptr;
    std::atomic<int>* stopAllResult = nullptr;
    std::atomic<int>* workersEnded = nullptr;
    int sleepMs = 0;

protected:
    void ThreadMain() override {
        if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        if (workers) {
            for (auto& worker : *workers) worker->Start();
            *stopAllResult = CThreadRegistry::Instance()->StopAll() ? 1 : 0;
            int ended = 0;
            for (auto& worker : *workers) ended += worker->ended ? 1 : 0;
            *workersEnded = ended;
        }
    }

private:
    std::atomic<int>* m_destroyed;
};

TEST_F(ThreadRegistryTest, WaitAllOutlastsTheApplicationThreadAndDeletesIt) {
    std::atomic<int> destroyed{0};
    auto* app = new AppLikeThread(&destroyed);
    app->sleepMs = 80;
    auto start = std::chrono::steady_clock::now();
    // The registry counts one invocation until WaitAll has deleted the application thread.
    EXPECT_EQ(RunApplication(app), 0);
    CThreadRegistry* registry = CThreadRegistry::Instance();
    EXPECT_EQ(registry->GetInvocationCount(), 1);
    registry->WaitAll();
    // With an 80 ms sleep in the body, at least about 75 ms pass before WaitAll returns, allowing
    // for timer rounding.
    EXPECT_GE(ElapsedMs(start), 75);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(registry->GetInvocationCount(), 0);
    EXPECT_EQ(registry->GetRunningCount(), 0);
}

TEST_F(ThreadRegistryTest, StopAllFromTheApplicationThread) {
    std::atomic<int> destroyed{0}, stopAllResult{-1}, workersEnded{-1};
    std::vector<std::unique_ptr<LoopThread>> workers;
    workers.push_back(std::make_unique<LoopThread>());
    workers.push_back(std::make_unique<LoopThread>());
    auto* app = new AppLikeThread(&destroyed);
    app->workers = &workers;
    app->stopAllResult = &stopAllResult;
    app->workersEnded = &workersEnded;
    EXPECT_EQ(RunApplication(app), 0);
    CThreadRegistry::Instance()->WaitAll();
    EXPECT_EQ(stopAllResult, 1);
    EXPECT_EQ(workersEnded, 2);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(CThreadRegistry::Instance()->StopAll());
}

// A thread that cannot be created never unlists itself; its record must not keep WaitAll
// (and so the program's shutdown) waiting forever.
TEST_F(ThreadRegistryTest, FailedStartDoesNotBlockWaitAll) {
    std::atomic<int> destroyed{0};
    auto* app = new AppLikeThread(&destroyed);
    // A stack size of half the size_t range makes thread creation fail, so RunApplication returns
    // -1 and the body never runs.
    app->SetStackSize(std::numeric_limits<size_t>::max() / 2);
    EXPECT_EQ(RunApplication(app), -1);
    CThreadRegistry::Instance()->WaitAll();
    // The failed thread's record is dropped, and the object is still deleted exactly once.
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ThreadRegistryTest, ShutdownWaitsForARunningThread) {
    // Shutdown in this test works on a fresh callback-list singleton.
    CCallbackLists::Destroy();
    CAppStartup startup;
    startup.Init(nullptr, nullptr, "", 1);
    LoopThread thread;
    ASSERT_EQ(thread.Start(), 0);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        thread.RequestStop();
    });
    auto start = std::chrono::steady_clock::now();
    // Shutdown blocks until the stopper's request, about 80 ms later, ends the loop; 60 ms leaves
    // room for timer slack.
    startup.Shutdown();
    EXPECT_GE(ElapsedMs(start), 60);
    EXPECT_TRUE(thread.ended);
    // Shutdown leaves the process marked single-threaded again.
    EXPECT_FALSE(IsMultithreaded());
    stopper.join();
    EXPECT_EQ(thread.Stop(), 0);
}

}  // namespace

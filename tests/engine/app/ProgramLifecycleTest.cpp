// The whole run of a program on these primitives: the entry thread starts the application
// thread and waits in Shutdown; the application thread starts refill-like workers that share
// state with it under a lock, then stops everything at its end.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/CallbackLists.h"
#include "engine/Singleton.h"
#include "engine/app/AppStartup.h"
#include "engine/thread/ThreadRegistry.h"
#include "engine/thread/WorkerThread.h"

namespace {

// Refills a shared buffer every few milliseconds, releasing the shared lock around its sleep
// as a streaming sound does.
class RefillThread : public CWorkerThread {
public:
    RefillThread(CCriticalSection& lock, std::vector<int>& buffer)
        : m_lock(lock), m_buffer(buffer) {}
    ~RefillThread() override { Stop(); }
    std::atomic<int> refills{0};

protected:
    void ThreadMain() override {
        CCriticalLock lock(m_lock);
        while (IsStopNotRequested()) {
            m_buffer.push_back(static_cast<int>(m_buffer.size()));
            ++refills;
            lock.Unlock();
            Wait(2);
            lock.Relock();
        }
    }

private:
    CCriticalSection& m_lock;
    std::vector<int>& m_buffer;
};

struct Outcome {
    std::atomic<int> stopAll{-1};
    std::atomic<int> refillsSeen{0};
    std::atomic<bool> bufferConsistent{false};
    std::atomic<int> destroyed{0};
};

class ApplicationThread : public CWorkerThread {
public:
    explicit ApplicationThread(Outcome& outcome) : m_outcome(outcome) {}
    ~ApplicationThread() override {
        Stop();
        ++m_outcome.destroyed;
    }

protected:
    void ThreadMain() override {
        CCriticalSection lock;
        std::vector<int> buffer;
        RefillThread first(lock, buffer), second(lock, buffer);
        first.Start();
        second.Start();
        // The "frames": the application reads the shared buffer under the same lock.
        for (int frame = 0; frame < 20 && IsStopNotRequested(); ++frame) {
            {
                CCriticalLock guard(lock);
                buffer.clear();
            }
            Wait(3);
        }
        m_outcome.stopAll = CThreadRegistry::Instance()->StopAll() ? 1 : 0;
        m_outcome.refillsSeen = first.refills + second.refills;
        CCriticalLock guard(lock);
        bool consistent = true;
        for (size_t i = 0; i < buffer.size(); ++i) consistent &= buffer[i] == static_cast<int>(i);
        m_outcome.bufferConsistent = consistent;
    }

private:
    Outcome& m_outcome;
};

TEST(ProgramLifecycle, EntryApplicationAndWorkersEndInOrder) {
    CCallbackLists::Destroy();
    CThreadRegistry::Destroy();
    std::atomic<int> shutdownRan{0};
    static std::atomic<int>* shutdownCounter = nullptr;
    shutdownCounter = &shutdownRan;
    CCallbackLists::Instance()->AddShutdown(
        COwningPtr<function_callback>(NewFunctionCallback([] { ++*shutdownCounter; })));

    Outcome outcome;
    CAppStartup startup;
    startup.Init(nullptr, nullptr, "", 1);
    EXPECT_EQ(RunApplication(new ApplicationThread(outcome)), 0);
    startup.Shutdown();

    EXPECT_EQ(outcome.stopAll, 1);
    EXPECT_GT(outcome.refillsSeen, 0);
    EXPECT_TRUE(outcome.bufferConsistent);
    EXPECT_EQ(outcome.destroyed, 1);
    EXPECT_EQ(shutdownRan, 1);
    EXPECT_FALSE(IsMultithreaded());
    EXPECT_EQ(CThreadRegistry::Instance()->GetRunningCount(), 0);
    EXPECT_EQ(CThreadRegistry::Instance()->GetInvocationCount(), 0);
    CCallbackLists::Destroy();
    CThreadRegistry::Destroy();
}

}  // namespace

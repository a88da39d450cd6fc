#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>

#include "engine/FunctionCallback.h"
#include "engine/OwningPtr.h"
#include "engine/thread/Event.h"
#include "engine/thread/Monitor.h"
#include "engine/thread/ThreadId.h"
#include "engine/thread/ThreadLocal.h"

// Every thread the engine starts. A thread runs its task when it has one, else ThreadMain.
// It has a stop request, an interrupt, an interruptible sleep and a monitor of its own, and
// is listed in the thread registry while it runs.
//
// A derived class whose ThreadMain uses its own members must call Stop in its destructor:
// by the time this base destructor joins the thread, the derived part is gone.
class CWorkerThread {
public:
    CWorkerThread();
    // Stops and joins the thread.
    virtual ~CWorkerThread();

    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    virtual int StartTask(const COwningPtr<function_callback>& task);
    // Stops a previous run, then starts the thread and waits until it runs.
    // 0 started, -1 the thread could not be created.
    virtual int Start();
    virtual void SetTask(const COwningPtr<function_callback>& task);
    // Requests the stop and joins the thread. 0 stopped (or nothing to stop), 1 the join
    // failed, 2 called from the thread itself (the request stands, nothing is joined).
    virtual int Stop();
    // Runs ThreadMain on the calling thread, registered as a running thread meanwhile.
    virtual int RunHere();
    virtual bool IsStarted();
    virtual bool IsStopNotRequested();
    bool IsStopRequested() { return !IsStopNotRequested(); }
    // Wakes this thread's waits in its own monitor and sets the stop request. An application
    // object replaces it to close its window first.
    virtual void RequestStop();
    virtual ThreadId GetThreadId() const;
    // Waits in the own monitor, which the caller holds once. Throws CInterruptedException
    // when interrupted before or during the wait.
    virtual int WaitMonitor(int ms);
    // Interruptible sleep (ms < 0: without limit): 1 when a stop request or an interrupt
    // ended it, 0 on time-out; an interrupt throws CInterruptedException. The stop request's
    // signal is consumed by the wait it ends; IsStopNotRequested keeps reporting it, so loops
    // test that rather than this result.
    virtual int Wait(int ms);
    virtual int Notify();
    virtual void NotifyAll();
    virtual void Interrupt();
    virtual bool IsInterrupted();
    virtual bool TestAndClearInterrupt();
    virtual CEvent& GetInterruptEvent();

    CMonitor& GetMonitor() { return m_monitor; }
    bool HasTask() { return !m_task.IsNull(); }
    // Stack size of the threads started from now on; 0 is the system default.
    void SetStackSize(size_t bytes);

    // The CWorkerThread running the calling thread; null on the primary thread and on
    // threads the engine did not start.
    static CWorkerThread* GetCurrent();
    static CThreadLocal<CWorkerThread*>& GetCurrentHolder();

protected:
    virtual void ThreadMain() {}

private:
    static void* ThreadEntry(void* argument);
    CCriticalSection& ThreadLock() { return m_task.GetLock(); }
    void ResetEvents();

    pthread_t m_handle{};
    bool m_hasHandle = false;  // guarded by the thread lock, as is the handle
    std::atomic<ThreadId> m_threadId{kNoThreadId};
    CEvent m_stopRequest;
    CEvent m_started;
    CEvent m_interrupt;
    CEvent m_startHandshake;
    // Its lock is the thread object's lock.
    CLockedOwningPtr<function_callback> m_task;
    CMonitor m_monitor;
    bool m_joinable = false;
    size_t m_stackSize = 0;
};

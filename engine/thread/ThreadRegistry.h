#pragma once

#include <list>
#include <vector>

#include "engine/OwningPtr.h"
#include "engine/thread/Lock.h"
#include "engine/thread/Monitor.h"

class CWorkerThread;

// The running engine threads and the threads started through RunApplication (singleton).
// Its monitor is the one place where threads wait for each other to end.
class CThreadRegistry {
public:
    static CThreadRegistry* Instance();
    static void Destroy();

    CThreadRegistry() = default;
    virtual ~CThreadRegistry() = default;

    virtual void Add(CWorkerThread* thread);
    // Unlists a running thread and marks its invocation records finished.
    virtual void Remove(CWorkerThread* thread);
    // Asks every other running thread to stop and waits until they have ended and their
    // records are gone. Only the first call works; a second returns false at once.
    virtual bool StopAll();
    // Waits until no thread runs and no started thread is pending.
    virtual void WaitAll();
    // Keeps the thread object alive until its thread has ended; the purge then drops it,
    // deleting an owned object.
    virtual void AddInvocation(const CLockedOwningPtr<CWorkerThread>& thread);

    int GetRunningCount();
    int GetInvocationCount();

private:
    struct Invocation {
        CLockedOwningPtr<CWorkerThread> thread;
        bool pending = true;
    };
    using InvocationList = std::list<COwningPtr<Invocation>>;

    // Moves finished records to dead; the caller drops them after leaving the monitor, as
    // deleting a thread object joins its thread and may run arbitrary destructors.
    void Purge(InvocationList& dead);

    std::vector<CWorkerThread*> m_running;
    InvocationList m_invocations;
    CMonitor m_monitor;
    bool m_stopAll = false;
    CCriticalSection m_stopAllLock;
};

// Starts the application thread: the registry takes ownership of the thread object (deleted
// after its thread has ended) and the thread is started. Start's result: 0, or -1 when the
// thread could not be created (the object is then dropped at the next purge).
int RunApplication(CWorkerThread* thread);

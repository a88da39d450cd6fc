/*
 * Tracks, under one monitor, the threads now running and invocation records that keep a started
 * thread object alive until its thread has ended. Remove marks matching records finished and wakes
 * every waiter. StopAll and WaitAll loop on the monitor, purging finished records into a local
 * list that is destroyed only after the monitor is left. StopAll repeats stop requests until only
 * the calling thread still runs and is pending.
 */
#include "engine/thread/ThreadRegistry.h"

#include <algorithm>

#include "engine/Singleton.h"
#include "engine/thread/ThreadId.h"
#include "engine/thread/WorkerThread.h"

CThreadRegistry* CThreadRegistry::Instance() {
    return CSingleton<CThreadRegistry>::Instance();
}

void CThreadRegistry::Destroy() {
    CSingleton<CThreadRegistry>::Destroy();
}

void CThreadRegistry::Add(CWorkerThread* thread) {
    CCriticalLock lock(m_monitor);
    m_running.push_back(thread);
    m_monitor.NotifyAll();
}

void CThreadRegistry::Remove(CWorkerThread* thread) {
    CCriticalLock lock(m_monitor);
    auto found = std::find(m_running.begin(), m_running.end(), thread);
    if (found != m_running.end()) {
        m_running.erase(found);
    }
    for (const COwningPtr<Invocation>& record : m_invocations) {
        if (record.Get(0)->thread.Get(0) == thread) {
            record.Get(0)->pending = false;
        }
    }
    m_monitor.NotifyAll();
}

void CThreadRegistry::AddInvocation(const CLockedOwningPtr<CWorkerThread>& thread) {
    // Built before the monitor is taken; only the list insert needs it.
    COwningPtr<Invocation> record(new Invocation, true);
    record->thread = thread;
    CCriticalLock lock(m_monitor);
    m_invocations.push_back(record);
}

void CThreadRegistry::Purge(InvocationList& dead) {
    for (auto it = m_invocations.begin(); it != m_invocations.end();) {
        if (!it->Get(0)->pending) {
            dead.push_back(*it);
            it = m_invocations.erase(it);
        } else {
            ++it;
        }
    }
}

bool CThreadRegistry::StopAll() {
    {
        CCriticalLock lock(m_stopAllLock);
        // Test-and-set under its own lock: of two racing calls, only one goes on.
        bool already = m_stopAll;
        m_stopAll = true;
        if (already) {
            return false;
        }
    }
    InvocationList dead;
    CCriticalLock lock(m_monitor);
    Purge(dead);
    ThreadId self = GetCurrentThreadId();
    for (;;) {
        // The caller may itself be a listed thread and cannot wait for its own end, so one entry
        // of its own is allowed. For example, m_running = {self} and a single record for self end
        // the loop at once.
        bool onlySelfRuns =
            m_running.empty() || (m_running.size() == 1 && m_running[0]->GetThreadId() == self);
        bool onlySelfPending = m_invocations.empty() ||
                               (m_invocations.size() == 1 &&
                                m_invocations.front().Get(0)->thread.Get(0)->GetThreadId() == self);
        if (onlySelfRuns && onlySelfPending) {
            break;
        }
        // Copied: a stop request may let a thread end and leave the vector meanwhile.
        std::vector<CWorkerThread*> running = m_running;
        for (CWorkerThread* thread : running) {
            thread->RequestStop();
        }
        // Add and Remove both NotifyAll, so each list change ends this wait and the state is
        // checked again.
        m_monitor.Wait(-1);
        Purge(dead);
    }
    // Leaves the monitor before dead is destroyed, so dropping thread objects, which joins their
    // threads, happens outside it.
    lock.Unlock();
    return true;
}

void CThreadRegistry::WaitAll() {
    InvocationList dead;
    CCriticalLock lock(m_monitor);
    for (;;) {
        Purge(dead);
        if (m_running.empty() && m_invocations.empty()) {
            break;
        }
        m_monitor.Wait(-1);
    }
    lock.Unlock();
}

int CThreadRegistry::GetRunningCount() {
    CCriticalLock lock(m_monitor);
    return static_cast<int>(m_running.size());
}

int CThreadRegistry::GetInvocationCount() {
    CCriticalLock lock(m_monitor);
    return static_cast<int>(m_invocations.size());
}

int RunApplication(CWorkerThread* thread) {
    CThreadRegistry* registry = CThreadRegistry::Instance();
    CLockedOwningPtr<CWorkerThread> pointer(thread, true);
    registry->AddInvocation(pointer);
    // Started after the record is listed, so WaitAll already counts this thread while it starts.
    int result = pointer->Start();
    if (result != 0) {
        // A thread that never ran never unlists itself: finish its record here, or waiting
        // for all threads would never end.
        registry->Remove(thread);
    }
    // Drops only this local reference; the record keeps the object until it is purged.
    pointer.Reset();
    return result;
}

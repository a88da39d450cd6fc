/*
 * Adds wait and notify to a lock held by the calling thread. Each waiter is a per-call record
 * holding its thread id and an event. Wait registers its record, leaves the lock, sleeps, then
 * re-enters and removes its thread's records. The notify calls set events while the lock is held.
 * On a worker thread the wait also wakes on that thread's interrupt event.
 */
#include "engine/thread/Monitor.h"

#include <algorithm>

#include "engine/ErrorOutput.h"
#include "engine/Exception.h"
#include "engine/thread/WorkerThread.h"

void CMonitor::RequireOwner() {
    if (!IsLockedByCurrentThread()) {
        throw CIllegalMonitorStateException();
    }
}

int CMonitor::Wait(int ms) {
    RequireOwner();
    // Leave runs once, so a recursive entry would keep the lock held during the wait.
    if (GetEnterCount() != 1) {
        ErrorOut("CMonitor::Waitは再帰的にEnterしたままでは待てない");
        throw CIllegalMonitorStateException();
    }
    ThreadId self = GetCurrentThreadId();
    COwningPtr<Waiter> waiter(new Waiter, true);
    waiter->threadId = self;
    // The record is registered before leaving the lock, so a Notify made just after Leave still
    // finds it. Its event keeps the signal until the wait consumes it.
    m_waiters.push_back(waiter);
    Leave();

    CWorkerThread* thread = CWorkerThread::GetCurrent();
    int result;
    if (thread) {
        CEvent* events[2] = {&thread->GetInterruptEvent(), &waiter->event};
        result = WaitForAnyEvent(events, 2, ms) < 0 ? 1 : 0;
    } else {
        result = waiter->event.Wait(ms);
    }

    Enter();
    RemoveThread(self);
    // The lock is re-entered before the throw, so the caller always holds it again.
    if (thread && thread->TestAndClearInterrupt()) {
        throw CInterruptedException();
    }
    return result;
}

int CMonitor::Notify() {
    RequireOwner();
    if (m_waiters.empty()) {
        return 0;
    }
    // Wakes the most recently registered waiter. Returns 1 when there is one, else 0.
    return m_waiters.back()->event.Set() ? 1 : 0;
}

void CMonitor::NotifyAll() {
    RequireOwner();
    for (const COwningPtr<Waiter>& waiter : m_waiters) {
        waiter->event.Set();
    }
}

void CMonitor::NotifyThread(ThreadId threadId) {
    RequireOwner();
    for (const COwningPtr<Waiter>& waiter : m_waiters) {
        // A thread can have more than one record, so every record of that thread is set.
        if (waiter->threadId == threadId) {
            waiter->event.Set();
        }
    }
}

void CMonitor::RemoveThread(ThreadId threadId) {
    RequireOwner();
    m_waiters.erase(std::remove_if(m_waiters.begin(), m_waiters.end(),
                                   [threadId](const COwningPtr<Waiter>& waiter) {
                                       return waiter->threadId == threadId;
                                   }),
                    m_waiters.end());
}

int CMonitor::GetWaiterCount() {
    RequireOwner();
    return static_cast<int>(m_waiters.size());
}

#pragma once

#include <vector>

#include "engine/OwningPtr.h"
#include "engine/thread/Event.h"
#include "engine/thread/Lock.h"
#include "engine/thread/ThreadId.h"

// A lock with wait and notify. Every operation requires the caller to hold the lock
// (CIllegalMonitorStateException otherwise). Each waiter has an event of its own, so a
// notification can wake one chosen waiter and is never lost between unlocking and waiting.
class CMonitor : public CCriticalSection {
public:
    CMonitor() = default;
    ~CMonitor() override = default;

    // Leaves the lock, waits for a notification (ms < 0: without limit), enters it again.
    // 0 woken, 1 time-out. A worker thread's wait also ends at an interrupt, which throws
    // CInterruptedException once the lock is held again. The lock must be held exactly once:
    // a recursively held lock would stay held during the wait, so that is refused.
    int Wait(int ms = -1);
    // Wakes the most recent waiter: 1, or 0 when nobody waits.
    int Notify();
    void NotifyAll();
    void NotifyThread(ThreadId threadId);
    void RemoveThread(ThreadId threadId);

    int GetWaiterCount();

private:
    struct Waiter {
        CEvent event;
        ThreadId threadId = kNoThreadId;
    };

    void RequireOwner();

    std::vector<COwningPtr<Waiter>> m_waiters;
};

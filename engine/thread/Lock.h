#pragma once

#include <atomic>
#include <mutex>

#include "engine/thread/ThreadId.h"

class CLockInterface {
public:
    virtual void Enter() = 0;
    virtual void Leave() = 0;
    virtual bool IsLockedByCurrentThread() const = 0;
    virtual ~CLockInterface() = default;
};

// A recursive lock that knows its owner: every Enter needs one Leave by the same thread.
class CCriticalSection : public CLockInterface {
public:
    CCriticalSection();
    // Never throws: a lock destroyed while entered is reported through ErrorOut and, when the
    // destroying thread is the owner, released first.
    ~CCriticalSection() override;

    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter() override;
    // Throws CRuntimeException when the calling thread does not hold the lock.
    void Leave() override;
    bool IsLockedByCurrentThread() const override;

    // Leaves every entry of the calling thread and returns how many there were, so that a
    // blocking wait cannot keep a recursively held lock; EnterTimes takes them back.
    int LeaveAll();
    void EnterTimes(int count);

    ThreadId GetOwnerThreadId() const { return m_owner.load(std::memory_order_acquire); }
    // Exact for the owning thread; a snapshot for any other.
    int GetEnterCount() const { return m_count.load(std::memory_order_acquire); }

private:
    std::recursive_mutex m_mutex;
    std::atomic<ThreadId> m_owner;
    std::atomic<int> m_count;
};

// Stack-only scope guard; leaves the lock as often as it entered it.
class CCriticalLock {
public:
    explicit CCriticalLock(CLockInterface& lock);
    explicit CCriticalLock(CLockInterface* lock);
    ~CCriticalLock();

    CCriticalLock(const CCriticalLock&) = delete;
    CCriticalLock& operator=(const CCriticalLock&) = delete;

    // Leaves once when this guard holds an entry (around a blocking wait); else nothing.
    void Unlock();
    void Relock();
    int GetCount() const { return m_count; }

private:
    CLockInterface* m_lock;
    int m_count;
};

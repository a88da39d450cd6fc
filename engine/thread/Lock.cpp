#include "engine/thread/Lock.h"

#include "engine/ErrorOutput.h"
#include "engine/Exception.h"

CCriticalSection::CCriticalSection() : m_owner(kNoThreadId), m_count(0) {}

CCriticalSection::~CCriticalSection() {
    int count = m_count.load(std::memory_order_acquire);
    if (count == 0) {
        return;
    }
    ErrorOut("CCriticalSectionをEnterした回数だけLeaveしないまま終了している");
    // A mutex destroyed while locked is undefined behaviour; the owner can still unwind it.
    if (IsLockedByCurrentThread()) {
        LeaveAll();
    }
}

void CCriticalSection::Enter() {
    m_mutex.lock();
    m_owner.store(GetCurrentThreadId(), std::memory_order_release);
    m_count.fetch_add(1, std::memory_order_acq_rel);
}

void CCriticalSection::Leave() {
    // Only the owner may leave: unlocking a mutex held by another thread is undefined.
    if (m_count.load(std::memory_order_acquire) == 0 || !IsLockedByCurrentThread()) {
        throw CRuntimeException("CCriticalSectionをEnterしていないのにLeaveしている");
    }
    if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        m_owner.store(kNoThreadId, std::memory_order_release);
    }
    m_mutex.unlock();
}

bool CCriticalSection::IsLockedByCurrentThread() const {
    return m_owner.load(std::memory_order_acquire) == GetCurrentThreadId();
}

int CCriticalSection::LeaveAll() {
    if (!IsLockedByCurrentThread()) {
        return 0;
    }
    int count = m_count.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        Leave();
    }
    return count;
}

void CCriticalSection::EnterTimes(int count) {
    for (int i = 0; i < count; ++i) {
        Enter();
    }
}

CCriticalLock::CCriticalLock(CLockInterface& lock) : m_lock(&lock), m_count(0) {
    m_lock->Enter();
    m_count = 1;
}

CCriticalLock::CCriticalLock(CLockInterface* lock) : CCriticalLock(*lock) {}

CCriticalLock::~CCriticalLock() {
    try {
        for (; m_count > 0; --m_count) {
            m_lock->Leave();
        }
    } catch (const CException& e) {
        // Someone left the lock behind this guard's back; a destructor must not throw.
        ErrorOut("%s", e.GetMessage().c_str());
    }
}

void CCriticalLock::Unlock() {
    if (m_count > 0) {
        m_lock->Leave();
        --m_count;
    }
}

void CCriticalLock::Relock() {
    m_lock->Enter();
    ++m_count;
}

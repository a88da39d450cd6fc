#pragma once

#include <list>
#include <map>

#include "engine/thread/Lock.h"
#include "engine/thread/ThreadId.h"

class CThreadLocalBase {
public:
    virtual void ClearCurrentThread() = 0;
    virtual void ClearAll() = 0;
    virtual void SetDetached(bool detached) = 0;
    virtual ~CThreadLocalBase() = default;
};

// Every live per-thread holder (singleton). At shutdown it detaches them all, so that holders
// destroyed after it during static destruction never call into it.
class CThreadLocalRegistry {
public:
    static CThreadLocalRegistry* Instance();
    static CThreadLocalRegistry* Peek();
    static void Destroy();

    CThreadLocalRegistry();
    ~CThreadLocalRegistry() = default;

    void Register(CThreadLocalBase* holder);
    void Unregister(CThreadLocalBase* holder);
    // Marks every holder detached and forgets them: a detached holder never calls back.
    void DetachAll();
    bool IsRegistered(CThreadLocalBase* holder);

private:
    std::list<CThreadLocalBase*> m_holders;
    CCriticalSection m_lock;
};

// One value of T per thread, keyed by the calling thread's id. Values are made, used and
// destroyed by their own thread; ClearAll and the destructor run when the threads have ended.
template <class T>
class CThreadLocal : public CThreadLocalBase {
public:
    CThreadLocal() {
        if (CThreadLocalRegistry* registry = CThreadLocalRegistry::Instance()) {
            registry->Register(this);
        }
    }
    ~CThreadLocal() override {
        ClearAll();
        bool detached;
        {
            CCriticalLock lock(m_lock);
            detached = m_detached;
        }
        if (!detached) {
            if (CThreadLocalRegistry* registry = CThreadLocalRegistry::Peek()) {
                registry->Unregister(this);
            }
        }
    }

    CThreadLocal(const CThreadLocal&) = delete;
    CThreadLocal& operator=(const CThreadLocal&) = delete;

    void Set(const T& value) {
        CCriticalLock lock(m_lock);
        auto found = m_values.find(GetCurrentThreadId());
        if (found == m_values.end()) {
            m_values.emplace(GetCurrentThreadId(), new T(value));
        } else {
            *found->second = value;
        }
    }

    // The calling thread's value; a thread without one first gets a default value.
    T& Get() {
        CCriticalLock lock(m_lock);
        auto found = m_values.find(GetCurrentThreadId());
        if (found == m_values.end()) {
            found = m_values.emplace(GetCurrentThreadId(), new T()).first;
        }
        return *found->second;
    }

    bool IsUnset() {
        CCriticalLock lock(m_lock);
        return m_values.find(GetCurrentThreadId()) == m_values.end();
    }

    void ClearCurrentThread() override {
        T* cell = nullptr;
        {
            CCriticalLock lock(m_lock);
            auto found = m_values.find(GetCurrentThreadId());
            if (found == m_values.end()) {
                return;
            }
            cell = found->second;
            m_values.erase(found);
        }
        delete cell;
    }

    void ClearAll() override {
        std::map<ThreadId, T*> values;
        {
            CCriticalLock lock(m_lock);
            values.swap(m_values);
        }
        for (auto& entry : values) {
            delete entry.second;
        }
    }

    void SetDetached(bool detached) override {
        CCriticalLock lock(m_lock);
        m_detached = detached;
    }

    size_t GetEntryCount() {
        CCriticalLock lock(m_lock);
        return m_values.size();
    }

private:
    std::map<ThreadId, T*> m_values;
    CCriticalSection m_lock;
    bool m_detached = false;
};

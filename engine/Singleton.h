#pragma once

#include <atomic>
#include <new>

#include "engine/thread/Lock.h"

// Set between CAppStartup::Init and CAppStartup::Shutdown. Singletons take their locks only
// while it is set, so they can be used during static initialisation and after shutdown.
bool IsMultithreaded();
void SetMultithreaded(bool multithreaded);

// Lazily created singleton of T (default-constructible): created by the first Instance,
// deleted by Destroy or at exit. Each T has its own lock.
template <class T>
class CSingleton {
public:
    // Null only when memory runs out.
    static T* Instance() {
        T* instance = s_instance.load(std::memory_order_acquire);
        if (instance) {
            return instance;
        }
        (void)&s_destroyer;
        if (IsMultithreaded()) {
            CCriticalLock lock(s_lock);
            return Create();
        }
        return Create();
    }

    // The instance if one exists; never creates one.
    static T* Peek() { return s_instance.load(std::memory_order_acquire); }

    static void Destroy() {
        if (!s_instance.load(std::memory_order_acquire)) {
            return;
        }
        if (IsMultithreaded()) {
            CCriticalLock lock(s_lock);
            Delete();
        } else {
            Delete();
        }
    }

private:
    static T* Create() {
        T* instance = s_instance.load(std::memory_order_acquire);
        if (!instance) {
            instance = new (std::nothrow) T;
            s_instance.store(instance, std::memory_order_release);
        }
        return instance;
    }

    static void Delete() { delete s_instance.exchange(nullptr, std::memory_order_acq_rel); }

    // At exit the lock may already be gone: delete without it.
    struct Destroyer {
        ~Destroyer() { Delete(); }
    };

    static inline std::atomic<T*> s_instance{nullptr};
    static inline CCriticalSection s_lock;
    static inline Destroyer s_destroyer;
};

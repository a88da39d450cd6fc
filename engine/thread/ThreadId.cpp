/*
 * Gives each thread, at its first call, the next number of a process-wide counter starting at 1.
 */
#include "engine/thread/ThreadId.h"

#include <atomic>

ThreadId GetCurrentThreadId() {
    static std::atomic<ThreadId> nextId{1};
    thread_local const ThreadId id = nextId.fetch_add(1, std::memory_order_relaxed);
    return id;
}

/*
 * Holds the process-wide flag, with acquire/release ordering, that tells singletons whether to
 * lock.
 */
#include "engine/Singleton.h"

namespace {

std::atomic<bool> g_multithreaded{false};

}  // namespace

bool IsMultithreaded() {
    return g_multithreaded.load(std::memory_order_acquire);
}

void SetMultithreaded(bool multithreaded) {
    g_multithreaded.store(multithreaded, std::memory_order_release);
}

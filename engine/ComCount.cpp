/*
 * Keeps each thread's count in thread-local storage behind one global lock. Initialising
 * increments the count, and uninitialising decrements it but never takes it below zero, so extra
 * end calls are harmless.
 */
#include "engine/ComCount.h"

#include "engine/thread/Lock.h"
#include "engine/thread/ThreadLocal.h"

namespace {

CCriticalSection comLock;
CThreadLocal<int> comCounts;

}  // namespace

int ComInitializeForThread() {
    CCriticalLock guard(comLock);
    ++comCounts.Get();
    return 0;
}

int ComUninitializeForThread() {
    CCriticalLock guard(comLock);
    if (comCounts.IsUnset()) return 1;
    int& count = comCounts.Get();
    if (count > 0) --count;
    return 0;
}

int ComCountForThread() {
    CCriticalLock guard(comLock);
    return comCounts.IsUnset() ? 0 : comCounts.Get();
}

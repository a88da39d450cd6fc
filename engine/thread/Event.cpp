#include "engine/thread/Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// One mutex and condition for every event: a waiter on several events needs one place to
// sleep, and the engine has only a handful of threads.
std::mutex& SignalMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::condition_variable& SignalCondition() {
    static std::condition_variable* condition = new std::condition_variable;
    return *condition;
}

}  // namespace

bool CEvent::Set() {
    {
        std::lock_guard<std::mutex> signal(SignalMutex());
        m_set = true;
        m_signalled = true;
    }
    SignalCondition().notify_all();
    return true;
}

void CEvent::Reset() {
    std::lock_guard<std::mutex> signal(SignalMutex());
    m_signalled = false;
    m_set = false;
}

int CEvent::Wait(int ms) {
    CEvent* self = this;
    return WaitForAnyEvent(&self, 1, ms) < 0 ? 1 : 0;
}

bool CEvent::IsSet() {
    std::lock_guard<std::mutex> signal(SignalMutex());
    return m_set;
}

int WaitForAnyEvent(CEvent* const* events, int count, int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    std::unique_lock<std::mutex> signal(SignalMutex());
    bool timedOut = false;
    for (;;) {
        // Looked at once more after a time-out: a signal may have come with it.
        for (int i = 0; i < count; ++i) {
            if (events[i]->m_signalled) {
                events[i]->m_signalled = false;
                return i;
            }
        }
        if (timedOut) {
            return -1;
        }
        if (ms < 0) {
            SignalCondition().wait(signal);
        } else {
            timedOut = SignalCondition().wait_until(signal, deadline) == std::cv_status::timeout;
        }
    }
}

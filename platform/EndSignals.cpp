#include "platform/EndSignals.h"

#include <signal.h>

#include <atomic>
#include <utility>

namespace platform {

namespace {

// Lock-free, so that the handler may set it.
std::atomic<bool> g_endRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The end check in place on each thread.
thread_local EndCheckScope* t_endCheck = nullptr;

// SIGHUP: the terminal the program was started from went away.
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnEndSignal(int) {
    g_endRequested.store(true);
}

}  // namespace

void CatchEndSignals() {
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    // A system call the signal interrupts goes on: the request is looked at by the program's
    // own checks, not by the calls that happen to be running.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndSignals) sigaction(signal, &action, nullptr);
}

bool IsEndRequested() {
    return g_endRequested.load();
}

void RequestEnd() {
    g_endRequested.store(true);
}

void ClearEndRequest() {
    g_endRequested.store(false);
}

bool IsWorkCalledOff() {
    if (IsEndRequested()) return true;
    return t_endCheck != nullptr && t_endCheck->IsEndOnItsWay();
}

EndCheckScope::EndCheckScope(std::function<bool()> check)
    : m_check(std::move(check)), m_outer(t_endCheck) {
    t_endCheck = this;
}

EndCheckScope::~EndCheckScope() {
    t_endCheck = m_outer;
}

bool EndCheckScope::IsEndOnItsWay() {
    if (!m_endFound) m_endFound = m_check();
    return m_endFound;
}

}  // namespace platform

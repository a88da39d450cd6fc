#include "platform/CrashGuard.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::atomic<FaultHandler> g_handler{nullptr};
// The thread that reports (its kernel id); 0 until a fault.
std::atomic<pid_t> g_reporter{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

void OnBound(int) {
    _exit(CRASH_EXIT_CODE);
}

// The bound: an alarm whose signal ends the process on whichever thread takes it. This thread
// takes it too, whatever it blocked before (the video library's threads block it), and a
// second fault here comes back to the handler instead of the kernel ending the process by the
// signal (the fatal signals may be blocked in a handler, as a sanitizer's wrapper blocks all).
void ArmBound() {
    struct sigaction action {};
    action.sa_handler = OnBound;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    sigset_t open;
    sigemptyset(&open);
    sigaddset(&open, SIGALRM);
    for (int signal : kFatalSignals) sigaddset(&open, signal);
    pthread_sigmask(SIG_UNBLOCK, &open, nullptr);
    alarm(kCrashBoundSeconds);
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    const pid_t self = gettid();
    pid_t reporter = 0;
    if (!g_reporter.compare_exchange_strong(reporter, self)) {
        // A fault inside the handler ends the process now; one on another thread leaves the
        // report to its end, or to the bound.
        if (reporter == self) _exit(CRASH_EXIT_CODE);
        for (;;) pause();
    }
    ArmBound();
    if (FaultHandler handler = g_handler.load()) {
        FaultInfo fault;
        fault.signal = signal;
        fault.code = info != nullptr ? info->si_code : 0;
        fault.address = info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
        handler(fault);
    }
    _exit(CRASH_EXIT_CODE);
}

// A stack overflow can only be reported from a stack of its own; each thread has one,
// kept until the thread ends.
class AlternateStack {
public:
    AlternateStack() : m_stack(std::malloc(kSize)) {
        if (m_stack == nullptr) return;
        stack_t alternate{};
        alternate.ss_sp = m_stack;
        alternate.ss_size = kSize;
        sigaltstack(&alternate, nullptr);
    }
    ~AlternateStack() {
        if (m_stack == nullptr) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        std::free(m_stack);
    }

private:
    static constexpr std::size_t kSize = 64 * 1024;
    void* m_stack;
};

void InstallAlternateStack() {
    thread_local AlternateStack stack;
}

}  // namespace

void InstallCrashGuard(FaultHandler handler) {
    g_handler.store(handler);
    InstallAlternateStack();
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
}

}  // namespace platform

#include "platform/CrashGuard.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::atomic<FaultHandler> g_handler{nullptr};
std::atomic<bool> g_reporting{false};

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    // A second fault while reporting (or on another thread) must not report again.
    if (!g_reporting.exchange(true)) {
        if (FaultHandler handler = g_handler.load()) {
            FaultInfo fault;
            fault.signal = signal;
            fault.code = info != nullptr ? info->si_code : 0;
            fault.address = info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
            handler(fault);
        }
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

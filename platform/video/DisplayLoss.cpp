#include "platform/video/DisplayLoss.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csetjmp>

#include "platform/InstanceLock.h"

namespace platform {

namespace {

std::atomic<bool> g_lost{false};
// The connection of the program's windows; its exit handler returns.
std::atomic<Display*> g_guarded{nullptr};

// Xlib calls it after the handler below; returning leaves the connection marked broken, and
// Xlib's calls on it then return at once.
void KeepRunning(Display*, void*) {}

// Where a call made through Run on this thread goes back to; null outside one.
thread_local std::jmp_buf* t_leave = nullptr;

// Xlib chose what follows this call (the connection's exit handler) before making it: after
// an unguarded connection it would run exit(1) on this thread. Before the call Xlib let go of
// the connection's lock (keeping other threads off the connection for good): leaving here holds
// nothing that returning would not.
int OnBrokenConnection(Display* display) {
    g_lost.store(true);
    if (std::jmp_buf* leave = t_leave) {
        t_leave = nullptr;
        std::longjmp(*leave, 1);
    }
    if (display != nullptr && display == g_guarded.load()) return 0;
    RemoveHeldSockets();
    _exit(DISPLAY_LOST_EXIT_CODE);
}

void OnBrokenPipe(int) {}

}  // namespace

void DisplayLoss::InstallHandler() {
    XSetIOErrorHandler(OnBrokenConnection);
    // A handler, not SIG_IGN: the programs the process starts get the default back.
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
        (current.sa_flags & SA_SIGINFO) != 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnBrokenPipe;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

void DisplayLoss::Guard(void* display) {
    if (display == nullptr) return;
    XSetIOErrorExitHandler(static_cast<Display*>(display), KeepRunning, nullptr);
    g_guarded.store(static_cast<Display*>(display));
}

bool DisplayLoss::CheckAndForget() {
    // Still guarded while the round trip runs.
    Display* display = g_guarded.load();
    if (display != nullptr && !g_lost.load()) XSync(display, False);
    g_guarded.store(nullptr);
    return g_lost.load();
}

bool DisplayLoss::RunLeavable(void (*call)(void*), void* context) {
    if (g_lost.load()) return false;
    std::jmp_buf leave;
    // A call made inside another (the library calling back) goes back to its own.
    std::jmp_buf* const outer = t_leave;
    if (setjmp(leave) != 0) {
        t_leave = outer;
        return false;
    }
    t_leave = &leave;
    call(context);
    t_leave = outer;
    return true;
}

bool DisplayLoss::IsLost() {
    return g_lost.load();
}

}  // namespace platform

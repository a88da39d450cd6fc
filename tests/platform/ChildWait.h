#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

// How long a test waits for a child process it started to end by itself: long enough for a
// start of the trainer under the sanitizers on a loaded machine, far below the suite's limit.
inline constexpr std::chrono::seconds kChildLimit{60};

// Waits for the child to end, at most `limit`. False when it ran past the limit: it is then
// killed and reaped (its status tells the kill), so the row that waited fails and the suite
// goes on. Every wait of a test on a child goes through here.
inline bool WaitForChild(pid_t child, int& status, std::chrono::milliseconds limit = kChildLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return true;
        if (ended < 0) return false;
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

// The child's exit code; -1 when a signal ended it, -2 when it ran past the limit (killed).
inline int ChildExitCode(pid_t child, std::chrono::milliseconds limit = kChildLimit) {
    int status = 0;
    if (!WaitForChild(child, status, limit)) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

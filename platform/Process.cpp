#include "platform/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Clock.h"

extern char** environ;

namespace platform {

namespace {

// The longest real sleep between two looks at a child and the installed clock.
constexpr long kWaitSliceNs = 2 * 1000 * 1000;

}  // namespace

int StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                 ProgramLookup lookup) {
    if (program.empty()) {
        return 0;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t id = 0;
    const int result =
        lookup == PROGRAM_ON_SEARCH
            ? posix_spawnp(&id, program.c_str(), nullptr, nullptr, argv.data(), environ)
            : posix_spawn(&id, program.c_str(), nullptr, nullptr, argv.data(), environ);
    return result == 0 ? id : 0;
}

bool ReapProcess(int id) {
    // Ids of 0 and below name process groups to waitpid: never ours to collect.
    if (id <= 0) {
        return true;
    }
    int status = 0;
    const pid_t result = waitpid(id, &status, WNOHANG);
    return result == id || (result < 0 && errno == ECHILD);
}

bool WaitProcess(int id, uint32_t timeoutMs) {
    const uint32_t start = NowMs();
    for (;;) {
        if (ReapProcess(id)) {
            return true;
        }
        if (NowMs() - start >= timeoutMs) {
            return false;
        }
        const timespec slice{0, kWaitSliceNs};
        nanosleep(&slice, nullptr);
    }
}

void KillProcess(int id) {
    if (id <= 0) {
        return;
    }
    if (kill(id, SIGKILL) == 0 || errno != ESRCH) {
        int status = 0;
        while (waitpid(id, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        ReapProcess(id);
    }
}

}  // namespace platform

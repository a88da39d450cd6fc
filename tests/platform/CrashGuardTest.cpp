// A fatal signal ends the process with CRASH_EXIT_CODE whatever its handler does: a handler
// that returns ends it at once, one that never finishes (a write that never ends, a lock the
// fault interrupted) is cut off at the bound, one that faults again ends it at once, and a fault
// on another thread while the handler runs does not cut the report short. Each row runs in a
// child process that faults for real.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/CrashGuard.h"
#include "tests/platform/ChildWait.h"

namespace {

// What the handler said, a byte at a time, to the test; and the page whose touch faults.
int g_said = -1;
void* g_page = nullptr;
std::atomic<bool> g_lockHeld{false};
std::atomic<bool> g_reporting{false};

void Say(char what) {
    ssize_t ignored = write(g_said, &what, 1);
    (void)ignored;
}

void Sleep(long ms) {
    timespec pause{ms / 1000, ms % 1000 * 1000000};
    while (nanosleep(&pause, &pause) != 0) {
    }
}

[[gnu::noinline]] void Fault() {
    static_cast<volatile char*>(g_page)[0] = 1;
}

void Returns(const platform::FaultInfo&) {
    Say('R');
}

// Into a pipe nobody reads, past what it holds.
void WritesForEver(const platform::FaultInfo&) {
    Say('R');
    int full[2];
    if (pipe(full) != 0) return;
    static char block[4096];
    for (;;) {
        ssize_t ignored = write(full[1], block, sizeof block);
        (void)ignored;
    }
}

// A lock the faulting code held: the shape of localtime_r's time-zone lock or the allocator's.
void TakesTheInterruptedLock(const platform::FaultInfo&) {
    Say('R');
    while (g_lockHeld.load()) {
    }
    Say('!');
}

void FaultsAgain(const platform::FaultInfo&) {
    Say('R');
    Fault();
    Say('!');
}

void Aborts(const platform::FaultInfo&) {
    Say('R');
    abort();
}

// Says R, lets another thread fault, says E when its report is whole.
void ReportsSlowly(const platform::FaultInfo&) {
    Say('R');
    g_reporting.store(true);
    Sleep(300);
    Say('E');
}

enum class Before {
    NOTHING,
    HOLD_THE_LOCK,     // the faulting code holds the handler's lock
    BLOCK_THE_ALARM,   // the faulting thread blocks SIGALRM, as the video library's do
    FAULT_ON_ANOTHER,  // a second thread faults while the report is written
};

// When the process ends, from the fault.
enum class End {
    AT_ONCE,       // before the bound
    AT_THE_BOUND,  // the bound cuts the handler off
    REPORTED,      // once the report is whole (the thread sanitizer lingers a second at exit)
};

struct Row {
    const char* name;
    platform::FaultHandler handler;
    Before before;
    const char* said;  // what the handler says before the end
    End end;
};

// In the child: installs the guard, prepares, faults.
[[noreturn]] void FaultInChild(const Row& row, int said) {
    g_said = said;
    g_page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (g_page == MAP_FAILED) _exit(90);
    platform::InstallCrashGuard(row.handler);
    if (row.before == Before::HOLD_THE_LOCK) g_lockHeld.store(true);
    if (row.before == Before::BLOCK_THE_ALARM) {
        sigset_t alarmOnly;
        sigemptyset(&alarmOnly);
        sigaddset(&alarmOnly, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alarmOnly, nullptr);
    }
    if (row.before == Before::FAULT_ON_ANOTHER) {
        std::thread([] {
            while (!g_reporting.load()) std::this_thread::yield();
            Fault();
        }).detach();
    }
    Fault();
    _exit(91);
}

TEST(CrashGuardTest, AFatalSignalEndsTheProcessWithItsCodeWhateverTheHandlerDoes) {
    // clang-format off
    const Row rows[] = {
        {"the handler returns",                               Returns,                 Before::NOTHING,          "R",  End::AT_ONCE},
        {"the handler aborts",                                Aborts,                  Before::NOTHING,          "R",  End::AT_ONCE},
        // Fixed bugs: the process waited for ever.
        {"the handler's write never ends",                    WritesForEver,           Before::NOTHING,          "R",  End::AT_THE_BOUND},
        {"the handler takes the lock the fault interrupted",  TakesTheInterruptedLock, Before::HOLD_THE_LOCK,    "R",  End::AT_THE_BOUND},
        {"the write never ends on a thread blocking SIGALRM", WritesForEver,           Before::BLOCK_THE_ALARM,  "R",  End::AT_THE_BOUND},
        // A fixed bug: the kernel ended the process by the second signal, without its code.
        {"the handler faults again",                          FaultsAgain,             Before::NOTHING,          "R",  End::AT_ONCE},
        // A fixed bug: the second fault ended the process at once, the report cut short.
        {"another thread faults while the handler reports",   ReportsSlowly,           Before::FAULT_ON_ANOTHER, "RE", End::REPORTED},
    };
    // clang-format on
    const auto bound = std::chrono::seconds(platform::kCrashBoundSeconds);
    // Room for a loaded machine; a process the bound did not end fails its row here.
    const auto limit = bound + std::chrono::seconds(3);
    for (const Row& row : rows) {
        int said[2];
        ASSERT_EQ(pipe(said), 0);
        // The child must not print again what the test printed.
        std::fflush(stdout);
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            close(said[0]);
            FaultInChild(row, said[1]);
        }
        close(said[1]);
        ASSERT_GT(child, 0);
        const int code =
            ChildExitCode(child, std::chrono::duration_cast<std::chrono::milliseconds>(limit));
        const auto took = std::chrono::steady_clock::now() - start;
        std::string heard;
        char byte = 0;
        while (read(said[0], &byte, 1) == 1) heard += byte;
        close(said[0]);
        EXPECT_EQ(code, platform::CRASH_EXIT_CODE)
            << row.name << " (-1: ended by a signal, -2: running at the limit)";
        EXPECT_EQ(heard, row.said) << row.name;
        if (row.end == End::AT_THE_BOUND) {
            EXPECT_GE(took, bound - std::chrono::milliseconds(100))
                << row.name << ": cut off early";
        } else if (row.end == End::AT_ONCE) {
            EXPECT_LT(took, bound) << row.name << ": ended only by the bound";
        }
        std::printf("%s: %.2f s\n", row.name, std::chrono::duration<double>(took).count());
    }
}

}  // namespace

// Linked into every fuzz target (the build wraps the target's entry with this one): each input
// may use MJ_FUZZ_CPU_SECONDS seconds of processor time (5 when unset). One that uses more is
// aborted, which libFuzzer reports as a crash with the input written out.
//
// libFuzzer's own -timeout counts the wall clock, which a loaded machine stretches for causes
// outside the code under test (waiting for a processor, the sanitizer's allocator giving memory
// back); the runs keep it only as a far limit for an input that hangs without working.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr long kDefaultSeconds = 5;
constexpr int kLimitSignal = SIGXCPU;

timer_t g_timer;
itimerspec g_limit{};

void OnLimit(int) {
    static const char kText[] = "==fuzz== the input ran past its processor time limit\n";
    ssize_t ignored = write(STDERR_FILENO, kText, sizeof kText - 1);
    (void)ignored;
    std::abort();
}

// A timer of the processor time the whole process uses (the input's work on any thread).
bool MakeTimer() {
    const char* text = std::getenv("MJ_FUZZ_CPU_SECONDS");
    const long seconds = text != nullptr && std::atol(text) > 0 ? std::atol(text) : kDefaultSeconds;
    g_limit.it_value.tv_sec = seconds;
    struct sigaction action {};
    action.sa_handler = OnLimit;
    sigemptyset(&action.sa_mask);
    if (sigaction(kLimitSignal, &action, nullptr) != 0) return false;
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = kLimitSignal;
    return timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &g_timer) == 0;
}

}  // namespace

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool made = MakeTimer();
    if (!made) std::abort();
    // Armed afresh for each input: the limit counts from its start.
    timer_settime(g_timer, 0, &g_limit, nullptr);
    const int result = __real_LLVMFuzzerTestOneInput(data, size);
    static const itimerspec kOff{};
    timer_settime(g_timer, 0, &kOff, nullptr);
    return result;
}

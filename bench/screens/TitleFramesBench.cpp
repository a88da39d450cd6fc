// The title's first three seconds, frame by frame, in the running trainer in real time (the
// real clock paces the loop; headless, SDL's dummy driver): while the title waits, the work
// queued for the pages to come (the rules texts, the score tables, the pictures of the rules
// page and the first question) is done, and the player's frames and keys must not wait for it.
// Each start is a process of its own, forked before it ran any of the trainer: nothing built
// yet, as at a player's start.
// Each iteration starts the trainer twice: once to watch the title for 3 s untouched, once to
// push Enter 100 ms after the title's first frame, when the most work is queued.
// Counters (median, least and greatest of the five starts): "longest_ms", the longest time
// between two frames of the title; "late_frames", frames that came more than 50 ms after the
// one before (a frame and a half: a stutter a player sees); "loop_cpu_ms" and "process_cpu_ms",
// the CPU time of the frame loop's thread and of the whole process in those 3 s; "key_wait_ms",
// from the push of Enter to the present of the next screen's first picture (the menu's intro),
// and "key_frame_cpu_ms", the loop's CPU time in the frame that presented it;
// "frame_ms", the peer: one frame's budget at 30 frames a second; "budget_share", the median
// longest frame over it.
// The argument: 1 pins the process to one core (the loop shares it with everything the program
// does beside it), 0 lets its threads spread as they do for a player.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/Entry.h"
#include "app/GameApp.h"
#include "app/SceneId.h"
#include "bench/ForkedRun.h"
#include "bench/HeadlessTrainer.h"
#include "bench/Spread.h"
#include "platform/Files.h"
#include "platform/video/KeyCodes.h"
#include "platform/video/SystemWindow.h"
#include "screens/drill/DrillScreens.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr double kFrameMs = 1000.0 / 30;
constexpr double kLateMs = 1.5 * kFrameMs;
constexpr double kWatchMs = 3000;
constexpr int kKeyDelayMs = 100;
constexpr int kKeyHoldMs = 80;
// A start that has not done by then is closed and reported as failed.
constexpr double kGiveUpMs = 20000;

double MsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double CpuMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// What one start measured; sent from the child as it stands.
struct TitleRun {
    double longestMs = 0;
    double lateFrames = 0;
    double loopCpuMs = 0;
    double processCpuMs = 0;
    double keyWaitMs = -1;
    double keyFrameCpuMs = -1;
};

// Watches the title's frames on the loop's thread: 3 s untouched, or until the pushed key took
// the title away.
class TitleWatch : public CFrameObserver {
public:
    explicit TitleWatch(bool pushKey) : m_pushKey(pushKey) {}
    ~TitleWatch() override {
        if (m_keys.joinable()) m_keys.join();
    }

    void OnFrameEnd(CGameApp& app) override {
        const int32_t scene = app.GetGameData()->currentScene;
        if (!m_started) {
            if (scene != TITLE) return;
            m_started = true;
            m_start = SteadyClock::now();
            m_last = m_start;
            m_loopCpu = CpuMs(CLOCK_THREAD_CPUTIME_ID);
            m_processCpu = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
            if (m_pushKey) PushEnterLater(app.GetWindowHandle());
            return;
        }
        const SteadyClock::time_point now = SteadyClock::now();
        const double interval = std::chrono::duration<double, std::milli>(now - m_last).count();
        m_last = now;
        if (m_done) return;
        if (MsSince(m_start) > kGiveUpMs) {
            m_failed = true;
            Close(app);
            return;
        }
        if (m_pushKey) return;
        run.longestMs = std::max(run.longestMs, interval);
        if (interval > kLateMs) ++run.lateFrames;
        if (MsSince(m_start) < kWatchMs) return;
        run.loopCpuMs = CpuMs(CLOCK_THREAD_CPUTIME_ID) - m_loopCpu;
        run.processCpuMs = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - m_processCpu;
        Close(app);
    }

    // The key's answer is the next screen's first picture presented.
    void OnFramePresented(CGameApp& app) override {
        const double presentedCpu = m_presentedCpu;
        m_presentedCpu = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        if (!m_pushKey || !m_started || m_done || !m_pushed.load()) return;
        if (app.GetGameData()->currentScene != MENU_WITH_INTRO) return;
        run.keyWaitMs =
            std::chrono::duration<double, std::milli>(SteadyClock::now() - m_pushTime).count();
        run.keyFrameCpuMs = m_presentedCpu - presentedCpu;
        Close(app);
    }

    bool Finished() const { return m_done && !m_failed; }

    TitleRun run;

private:
    // A person's key, from outside the loop: it comes whenever it comes, also in the middle of
    // whatever the loop is doing.
    void PushEnterLater(platform::SystemWindow* window) {
        m_keys = std::thread([this, window] {
            std::this_thread::sleep_for(std::chrono::milliseconds(kKeyDelayMs));
            m_pushTime = SteadyClock::now();
            m_pushed.store(true);
            window->SimulateKey(DIK_RETURN, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(kKeyHoldMs));
            window->SimulateKey(DIK_RETURN, false);
        });
    }

    void Close(CGameApp& app) {
        m_done = true;
        app.SendCloseMessage();
    }

    bool m_pushKey;
    bool m_started = false;
    bool m_done = false;
    bool m_failed = false;
    SteadyClock::time_point m_start;
    SteadyClock::time_point m_last;
    double m_loopCpu = 0;
    double m_processCpu = 0;
    double m_presentedCpu = 0;
    std::thread m_keys;
    std::atomic<bool> m_pushed{false};
    SteadyClock::time_point m_pushTime;
};

// One start in a child process; false when it did not watch the title to the end.
bool WatchTitle(bool pushKey, bool oneCore, TitleRun& run) {
    return RunForked(run, [&](TitleRun& made) {
        const std::string state = oneCore ? PrepareHeadlessTrainer("scoredrill-title-bench")
                                          : PrepareTrainerBench("scoredrill-title-bench");
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        RegisterDrillScreens();
        TitleWatch watch(pushKey);
        TrainerSettings settings;
        settings.programFolder = platform::ExecutableFolder();
        settings.instanceName = "SCOREDRILL_TITLE_BENCH";
        settings.observer = &watch;
        const int code = RunTrainer(settings);
        std::error_code ignored;
        if (!state.empty()) std::filesystem::remove_all(state, ignored);
        made = watch.run;
        return code == EXIT_NORMAL && watch.Finished();
    });
}

void Report(benchmark::State& state, const char* name, const std::vector<double>& values) {
    const Spread spread = SpreadOf(values);
    state.counters[name] = spread.median;
    state.counters[std::string(name) + "_min"] = spread.least;
    state.counters[std::string(name) + "_max"] = spread.greatest;
}

void BM_TitleFirstSeconds(benchmark::State& state) {
    const bool oneCore = state.range(0) != 0;
    std::vector<double> longest, late, loopCpu, processCpu, keyWait, keyFrameCpu;
    for (auto _ : state) {
        TitleRun watched;
        TitleRun keyed;
        if (!WatchTitle(false, oneCore, watched) || !WatchTitle(true, oneCore, keyed)) {
            state.SkipWithError("a start did not show its title to the end");
            return;
        }
        state.SetIterationTime(watched.longestMs / 1000.0);
        longest.push_back(watched.longestMs);
        late.push_back(watched.lateFrames);
        loopCpu.push_back(watched.loopCpuMs);
        processCpu.push_back(watched.processCpuMs);
        keyWait.push_back(keyed.keyWaitMs);
        keyFrameCpu.push_back(keyed.keyFrameCpuMs);
    }
    Report(state, "longest_ms", longest);
    Report(state, "late_frames", late);
    Report(state, "loop_cpu_ms", loopCpu);
    Report(state, "process_cpu_ms", processCpu);
    Report(state, "key_wait_ms", keyWait);
    Report(state, "key_frame_cpu_ms", keyFrameCpu);
    state.counters["frame_ms"] = kFrameMs;
    state.counters["budget_share"] = SpreadOf(longest).median / kFrameMs;
}
BENCHMARK(BM_TitleFirstSeconds)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

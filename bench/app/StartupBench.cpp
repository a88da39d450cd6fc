// The trainer from its start to the first drawn title frame, on one core, headless: the
// entry, the window, the boot frames with the whole image set decoded, the title. Counters:
// "startup_ms", "budget_share" (over the 1 s goal) and "rss_mb", the resident memory of the
// running trainer on the title (goal: under 200 MB). The run is checked to reach the title.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Entry.h"
#include "app/GameApp.h"
#include "app/ImageManager.h"
#include "app/SceneId.h"
#include "bench/HeadlessTrainer.h"
#include "platform/Files.h"

namespace {

using Clock = std::chrono::steady_clock;

double ResidentMegabytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    double kilobytes = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) kilobytes = std::atof(line + 6);
    }
    std::fclose(status);
    return kilobytes / 1024.0;
}

// Notes the first frame that shows the title, then closes the window.
class TitleWatch : public CFrameObserver {
public:
    explicit TitleWatch(Clock::time_point start) : m_start(start) {}
    void OnFrameEnd(CGameApp& app) override {
        if (reached || app.GetGameData()->currentScene != TITLE) return;
        reached = true;
        milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - m_start).count();
        megabytes = ResidentMegabytes();
        pictures = app.GetImageManager().GetCount();
        app.SendCloseMessage();
    }
    bool reached = false;
    double milliseconds = 0;
    double megabytes = 0;
    size_t pictures = 0;

private:
    Clock::time_point m_start;
};

void BM_StartupToTitle(benchmark::State& state) {
    PrepareHeadlessTrainer("scoredrill-bench-state");

    double total = 0;
    double megabytes = 0;
    for (auto _ : state) {
        TitleWatch watch(Clock::now());
        TrainerSettings settings;
        settings.programFolder = platform::ExecutableFolder();
        settings.instanceName = "SCOREDRILL_BENCH";
        settings.observer = &watch;
        const int code = RunTrainer(settings);
        if (code != EXIT_NORMAL || !watch.reached || watch.pictures != 353) {
            state.SkipWithError("the trainer did not reach its title with the whole image set");
            return;
        }
        state.SetIterationTime(watch.milliseconds / 1000.0);
        total += watch.milliseconds;
        megabytes = std::max(megabytes, watch.megabytes);
    }
    const double milliseconds = total / static_cast<double>(state.iterations());
    state.counters["startup_ms"] = milliseconds;
    state.counters["budget_share"] = milliseconds / 1000.0;
    state.counters["rss_mb"] = megabytes;
}
BENCHMARK(BM_StartupToTitle)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

// The trainer from its start to the title picture visible in its window, as a player waits
// for it: each start is a new process (this program started again, so the loader, the static
// objects and every library's own start count, nothing of them is warm), which runs as the
// trainer does (the entry, the window, a real one where a display exists, as under Xvfb; else
// SDL's dummy driver, the boot frames) and notes the moment the title's first frame is
// presented, checked to show the title picture. The time runs from just before the process is
// started to that present. Each iteration starts it twice, taking turns, once on the presenting
// path the program chooses (the plain framebuffer) and once with SDL_FRAMEBUFFER_ACCELERATION=1
// (the texture renderer, OpenGL, which is Mesa's software renderer on a machine without a GPU).
// The argument is the problem file beside it: 0 the built one; 1 the largest the program takes
// (PROBLEM_MAX_RECORDS records, the built ones over and over); 2 the largest with its usable
// records only at the ends of its pools, the others hands without their wall indicators, which
// the start-up check reads through and judges to their last byte.
// Counters: "startup_ms" (the program's path; median, and "startup_min", "startup_max" of the
// runs), "over_goal", the starts over the 0.4 s goal, "budget_share" (the median over the goal),
// "texture_path_ms", "floor_ms" (floor: a bare SDL window made and one 1024 x 768 frame shown in
// it, in this process), and "rss_mb", the resident memory on the title of the first start.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "app/Entry.h"
#include "app/GameApp.h"
#include "app/ImageManager.h"
#include "app/SceneId.h"
#include "bench/BenchFiles.h"
#include "bench/ForkedRun.h"
#include "bench/HeadlessTrainer.h"
#include "bench/Spread.h"
#include "data/QuestionHand.h"
#include "draw/FastDraw.h"
#include "platform/EndSignals.h"
#include "platform/Files.h"
#include "platform/video/Presenter.h"
#include "screens/drill/DrillScreens.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalMs = 400;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// A point of the title picture's green band, in window coordinates.
constexpr int kBandX = 150;
constexpr int kBandY = 400;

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

bool ShowsTitleBand(platform::Presenter* presenter) {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (presenter == nullptr || !presenter->ReadFrame(pixels, width, height) || width < kWidth ||
        height < kHeight) {
        return false;
    }
    const uint32_t pixel = pixels[static_cast<size_t>(kBandY) * width + kBandX];
    const int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
    return green > 90 && red < 90 && blue < 90;
}

// What a started process sends back: the moment its title was presented (the steady clock is
// the system's monotonic clock, the same in every process), what it held then.
struct TitleReached {
    double presentedMs = 0;
    double megabytes = 0;
    size_t pictures = 0;
};

// Notes the first frame whose presented picture shows the title, then closes the window.
class TitleWatch : public CFrameObserver {
public:
    void OnFramePresented(CGameApp& app) override {
        if (reached || app.GetGameData()->currentScene != TITLE) return;
        const double now =
            std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
        if (!ShowsTitleBand(app.GetDraw()->GetPresenter())) return;
        reached = true;
        sent.presentedMs = now;
        sent.megabytes = ResidentMegabytes();
        sent.pictures = app.GetImageManager().GetCount();
        app.SendCloseMessage();
    }
    void OnFrameEnd(CGameApp&) override {}
    bool reached = false;
    TitleReached sent;
};

constexpr char kChildSwitch[] = "--start-to-title";

// The started process: the trainer as its program runs it, from the folder given, and the
// title's moment written to the pipe given.
int StartedProcess(const std::string& folder, int pipe) {
    platform::CatchEndSignals();
    RegisterDrillScreens();
    TitleWatch watch;
    TrainerSettings settings;
    settings.programFolder = folder;
    settings.instanceName = "SCOREDRILL_BENCH";
    settings.observer = &watch;
    const int code = RunTrainer(settings);
    if (code != EXIT_NORMAL || !watch.reached) return 1;
    return write(pipe, &watch.sent, sizeof watch.sent) == sizeof watch.sent ? 0 : 1;
}

// One start to the title from the program folder given, in a new process; its time in ms, or
// a negative number when it did not get there with the whole image set.
double StartToTitle(const std::string& folder, bool texturePath, TitleReached& reached) {
    if (texturePath) {
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "1", 1);
    } else {
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    }
    int channel[2];
    if (pipe(channel) != 0) return -1;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string end = std::to_string(channel[1]);
    std::vector<char*> argv = {const_cast<char*>(self.c_str()), const_cast<char*>(kChildSwitch),
                               const_cast<char*>(folder.c_str()), const_cast<char*>(end.c_str()),
                               nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    pid_t child = 0;
    const Clock::time_point start = Clock::now();
    const bool started =
        posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    close(channel[1]);
    if (!started) {
        close(channel[0]);
        return -1;
    }
    if (!ReceiveFromChild(child, channel[0], reached) || reached.pictures != 353) return -1;
    return reached.presentedMs -
           std::chrono::duration<double, std::milli>(start.time_since_epoch()).count();
}

// The floor: a window made and one frame shown in it, nothing decoded or composed.
double BareWindowMs() {
    const Clock::time_point start = Clock::now();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
    platform::ChooseWindowPresentPath();
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kWidth, kHeight, SDL_WINDOW_BORDERLESS);
    double milliseconds = -1;
    if (window != nullptr) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface != nullptr) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x20, 0x80, 0x30));
            SDL_UpdateWindowSurface(window);
            milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return milliseconds;
}

// The runs' state folder, removed however they end.
struct StateFolder {
    ~StateFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// The program folder of a run: the built one, or a folder of its own with the built archives
// and a problem file of the largest size (kind 2: usable records only at the ends of its pools),
// put in place an hour ago.
class ProgramFolder {
public:
    explicit ProgramFolder(int kind) {
        if (kind == 0) {
            program = platform::ExecutableFolder();
            return;
        }
        namespace fs = std::filesystem;
        if (!m_folder.IsMade()) return;
        const fs::path built = platform::ToNativePath(platform::ExecutableFolder());
        for (const char* name : {"audio.qzd", "image.qzd", "param.qzd"}) {
            fs::create_symlink(built / name, m_folder.Native() / name);
        }
        const std::vector<char> file = LargestProblemFile([kind](size_t i, char* record) {
            const bool firstEnd = i >= PROBLEM_FIRST_POOL_SIZE - 10 && i < PROBLEM_FIRST_POOL_SIZE;
            const bool secondEnd = i >= static_cast<size_t>(PROBLEM_MAX_RECORDS) - 5;
            if (kind == 2 && !firstEnd && !secondEnd) {
                std::fill_n(record + PR_DORA, 2 * PR_INDICATOR_PLACES, static_cast<char>(0xFF));
            }
        });
        if (file.empty()) return;
        std::ofstream(m_folder.Native() / PROBLEM_FILE_NAME, std::ios::binary)
            .write(file.data(), static_cast<std::streamsize>(file.size()));
        DateAnHourAgo(m_folder.Native() / PROBLEM_FILE_NAME);
        program = m_folder.Program();
    }
    std::string program;  // empty when it could not be made

private:
    BenchFolder m_folder{"mjstart"};
};

void BM_StartupToTitle(benchmark::State& state) {
    // Not pinned to a core: the program's threads spread as they do for a player.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') setenv("SDL_VIDEODRIVER", "dummy", 0);
    const StateFolder folder{PrepareTrainerBench("scoredrill-startup-bench")};
    const ProgramFolder program(static_cast<int>(state.range(0)));
    if (program.program.empty()) {
        state.SkipWithError("the program folder could not be made");
        return;
    }
    std::vector<double> framebuffer;
    double texture = 0;
    double floor = 0;
    double megabytes = 0;
    int turn = 0;
    for (auto _ : state) {
        double milliseconds[2] = {0, 0};
        // Taking turns: the plain framebuffer first in even iterations, last in odd ones.
        for (int side = 0; side < 2; ++side) {
            const bool texturePath = (side + turn) % 2 == 1;
            TitleReached reached;
            const double ms = StartToTitle(program.program, texturePath, reached);
            if (ms < 0) {
                state.SkipWithError("the trainer did not show its title with the whole image set");
                return;
            }
            milliseconds[texturePath ? 1 : 0] = ms;
            if (turn == 0 && !texturePath) megabytes = reached.megabytes;
        }
        const double bare = BareWindowMs();
        if (bare < 0) {
            state.SkipWithError("no window for the floor");
            return;
        }
        state.SetIterationTime(milliseconds[0] / 1000.0);
        framebuffer.push_back(milliseconds[0]);
        texture += milliseconds[1];
        floor += bare;
        ++turn;
    }
    const double runs = static_cast<double>(state.iterations());
    const Spread startup = SpreadOf(framebuffer);
    state.counters["startup_ms"] = startup.median;
    state.counters["startup_min"] = startup.least;
    state.counters["startup_max"] = startup.greatest;
    state.counters["over_goal"] = static_cast<double>(std::count_if(
        framebuffer.begin(), framebuffer.end(), [](double ms) { return ms > kGoalMs; }));
    state.counters["budget_share"] = startup.median / kGoalMs;
    state.counters["texture_path_ms"] = texture / runs;
    state.counters["floor_ms"] = floor / runs;
    state.counters["rss_mb"] = megabytes;
}
BENCHMARK(BM_StartupToTitle)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kChildSwitch) == 0) {
        return StartedProcess(argv[2], std::atoi(argv[3]));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

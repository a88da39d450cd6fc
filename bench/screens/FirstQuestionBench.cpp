// The frames a player waits on when a test begins, in the running trainer, headless: pictures
// are decoded at their first use, so the frames that open the rules page and the first
// question pay for the pictures they show first unless they were built ahead, while the title
// and the menu waited. Each frame is timed in CPU time of the frame loop's thread (the
// harness's clock jumps by the frame time, nothing sleeps in a frame; what the program builds
// beside the loop is not the frame's), from the Enter that asks for the page until the page
// stands (the first question: until it has waited 30 frames for its answer). The frames the
// title and the menu are looked at run at their real pace, 30 a second.
// BM_FirstOpeningOfAFreshProcess times the first opening of each process alone (counters
// below, at the bench). BM_FirstQuestionOpening gives the mean of five openings in one
// process, which after the first find the shared pictures built.
// Its counters: "rules_open_ms" and "question_open_ms", the longest frame of each opening;
// "rules_pictures" and "question_pictures", the pictures each decodes; "budget_share",
// the longest question frame over the goal of two frames (66.7 ms) a player does not see as a
// hitch; "floor_ms" (floor: the median frame of the question waiting for its answer, which
// decodes nothing and builds nothing).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "app/ImageManager.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "bench/ForkedRun.h"
#include "bench/Spread.h"
#include "platform/video/KeyCodes.h"
#include "screens/drill/DrillScreens.h"
#include "screens/drill/TableScene.h"
#include "tests/app/AppHarness.h"

namespace {

constexpr double kGoalMs = 2 * 1000.0 / 30;
constexpr double kFrameMs = 1000.0 / 30;
constexpr int kWaitingFrames = 30;

// The harness with the CPU time each frame run through it took on the frame loop's thread.
// Unlike the time on the wall, it does not grow with the load of the machine.
class TimedRun {
public:
    // One frame; false when the run ended.
    bool Frame() {
        const double start = app.LoopCpuMs();
        const bool ran = app.RunFrames(1);
        const double ms = app.LoopCpuMs() - start;
        longest = std::max(longest, ms);
        frames.push_back(ms);
        return ran;
    }
    // Frames until done() holds (checked before the first too); false when it did not within
    // maxFrames.
    template <class Done>
    bool FramesUntil(Done done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            if (!Frame()) return false;
        }
        return done();
    }
    // Enter down for a frame and up for the next, both timed.
    bool Enter() {
        app.KeyDown(DIK_RETURN);
        if (!Frame()) return false;
        app.KeyUp(DIK_RETURN);
        return Frame();
    }
    // n frames at the real pace of 30 a second, as a player looks at a page.
    bool Read(int n) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 1; i <= n; ++i) {
            if (!app.RunFrames(1)) return false;
            std::this_thread::sleep_until(
                start + std::chrono::microseconds(static_cast<int64_t>(i * kFrameMs * 1000)));
        }
        return true;
    }
    // Starts a new opening: the longest frame and the frames so far are forgotten.
    void Reset() {
        longest = 0;
        frames.clear();
    }
    CTableScene* Questions() { return dynamic_cast<CTableScene*>(app.Manager()->GetSceneTask()); }

    AppHarness app;
    double longest = 0;
    std::vector<double> frames;
};

// What one opening of the rules page and the first question cost.
struct Opening {
    double rulesMs = 0;
    double rulesWaitMs = 0;
    double questionMs = 0;
    double floorMs = 0;
    double rulesPictures = 0;
    double questionPictures = 0;
};

// From the start of the trainer to its first question waiting for the answer, the title and
// the menu each looked at for `reading` frames before Enter; "" when it got there, else what
// did not come.
const char* OpenFirstQuestion(TimedRun& run, Opening& opening, int reading = 2) {
    run.app.Start();
    // The title, the menu's intro and its first choice, as a player goes.
    const bool toMenu = run.app.RunUntil([&] { return run.app.Scene() == TITLE; }, 300) &&
                        run.Read(reading - 2) && run.Enter() &&
                        run.app.RunUntil([&] { return run.app.Scene() == MENU_WITH_INTRO; }, 300) &&
                        run.app.RunFrames(2) && run.Enter() && run.Read(reading);
    if (!toMenu) return "the trainer did not reach its menu";
    run.Reset();
    const size_t pendingAtMenu = run.app.App().GetImageManager().GetPendingCount();
    const bool toRules = run.Enter() && run.FramesUntil(
                                            [&] {
                                                return run.app.Scene() == TEST &&
                                                       run.Questions() != nullptr &&
                                                       run.Questions()->state == QS_INTRO;
                                            },
                                            300);
    opening.rulesMs = run.longest;
    if (!toRules) return "the rules page did not come";
    const size_t pendingBefore = run.app.App().GetImageManager().GetPendingCount();
    // The page's first two frames of waiting for the player, timed too: work moved out of the
    // frame that opens it may land there.
    run.Reset();
    if (!run.Frame() || !run.Frame()) return "the rules page did not wait";
    opening.rulesWaitMs = run.longest;
    run.Reset();
    const bool toQuestion =
        run.Enter() &&
        run.FramesUntil(
            [&] { return run.Questions() != nullptr && run.Questions()->state == QS_ENTER_ANSWER; },
            400);
    for (int i = 0; toQuestion && i < kWaitingFrames; ++i) run.Frame();
    if (!toQuestion) return "the first question did not come";
    opening.questionMs = run.longest;
    const size_t pendingAfter = run.app.App().GetImageManager().GetPendingCount();
    run.Reset();
    for (int i = 0; i < kWaitingFrames; ++i) run.Frame();
    std::vector<double> waiting = run.frames;
    std::nth_element(waiting.begin(), waiting.begin() + waiting.size() / 2, waiting.end());
    opening.floorMs = waiting[waiting.size() / 2];
    opening.rulesPictures = static_cast<double>(pendingAtMenu - pendingBefore);
    opening.questionPictures = static_cast<double>(pendingBefore - pendingAfter);
    return "";
}

// Each opening in a process of its own, forked from this one before it ran any of the
// trainer: nothing decoded, rendered or cached, as a player's first test after a start. The
// argument is the frames the title and the menu are each looked at before Enter: 2, a pace
// no player keeps, 8, a player who knows the way and presses Enter twice at once, and 30, a
// second each.
// Counters: the median, least and greatest of "rules_first_ms" and "question_first_ms" (the
// longest frame of each opening), the median and greatest of "rules_wait_ms" (the longer of the
// rules page's first two frames after it opened), "frame_ms" (the peer: one frame's budget at 30
// frames a second, the longest a page may take to show without a hitch) and "budget_share", the
// longest median of the two over that budget.
void BM_FirstOpeningOfAFreshProcess(benchmark::State& state) {
    std::vector<double> rules;
    std::vector<double> rulesWaiting;
    std::vector<double> questions;
    for (auto _ : state) {
        Opening opening;
        const bool read = RunForked(opening, [&](Opening& made) {
            RegisterDrillScreens();
            const char* error = "";
            {
                TimedRun run;
                error = OpenFirstQuestion(run, made, static_cast<int>(state.range(0)));
                run.app.Finish();
            }
            return *error == '\0';
        });
        if (!read) {
            state.SkipWithError("an opening in a process of its own did not reach the question");
            return;
        }
        state.SetIterationTime(std::max(opening.rulesMs, opening.questionMs) / 1000.0);
        rules.push_back(opening.rulesMs);
        rulesWaiting.push_back(opening.rulesWaitMs);
        questions.push_back(opening.questionMs);
    }
    const Spread rule = SpreadOf(rules);
    const Spread question = SpreadOf(questions);
    state.counters["rules_first_ms"] = rule.median;
    state.counters["rules_first_min"] = rule.least;
    state.counters["rules_first_max"] = rule.greatest;
    const Spread waiting = SpreadOf(rulesWaiting);
    state.counters["rules_wait_ms"] = waiting.median;
    state.counters["rules_wait_max"] = waiting.greatest;
    state.counters["question_first_ms"] = question.median;
    state.counters["question_first_min"] = question.least;
    state.counters["question_first_max"] = question.greatest;
    state.counters["frame_ms"] = kFrameMs;
    state.counters["budget_share"] = std::max(rule.median, question.median) / kFrameMs;
}
// Registered first: it forks from a process that has not run the trainer yet.
BENCHMARK(BM_FirstOpeningOfAFreshProcess)
    ->Arg(2)
    ->Arg(8)
    ->Arg(30)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_FirstQuestionOpening(benchmark::State& state) {
    RegisterDrillScreens();
    Opening sum;
    for (auto _ : state) {
        TimedRun run;
        Opening opening;
        if (const char* error = OpenFirstQuestion(run, opening); *error != '\0') {
            state.SkipWithError(error);
            return;
        }
        state.SetIterationTime(opening.questionMs / 1000.0);
        sum.rulesMs += opening.rulesMs;
        sum.questionMs += opening.questionMs;
        sum.floorMs += opening.floorMs;
        sum.rulesPictures += opening.rulesPictures;
        sum.questionPictures += opening.questionPictures;
        state.PauseTiming();
        run.app.Finish();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["rules_open_ms"] = sum.rulesMs / runs;
    state.counters["rules_pictures"] = sum.rulesPictures / runs;
    state.counters["question_open_ms"] = sum.questionMs / runs;
    state.counters["question_pictures"] = sum.questionPictures / runs;
    state.counters["budget_share"] = sum.questionMs / runs / kGoalMs;
    state.counters["floor_ms"] = sum.floorMs / runs;
}
BENCHMARK(BM_FirstQuestionOpening)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

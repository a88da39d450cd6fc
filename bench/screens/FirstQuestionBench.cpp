// The frames a player waits on when a test begins, in the running trainer, headless: pictures
// are decoded at their first use, so the frames that open the rules page and the first
// question pay for the pictures they show first. Each frame is timed from the bench's side of
// the harness (the harness's clock jumps by the frame time, nothing sleeps), from the Enter
// that asks for the page until the page stands (the first question: until it has waited 30
// frames for its answer).
// Counters: "rules_open_ms" and "question_open_ms", the longest frame of each opening;
// "rules_pictures" and "question_pictures", the pictures each decodes; "budget_share",
// the longest question frame over the goal of two frames (66.7 ms) a player does not see as a
// hitch; "floor_ms" (floor: the median frame of the question waiting for its answer, which
// decodes nothing and builds nothing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/ImageManager.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "platform/video/KeyCodes.h"
#include "screens/drill/DrillScreens.h"
#include "screens/drill/TableScene.h"
#include "tests/app/AppHarness.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalMs = 2 * 1000.0 / 30;
constexpr int kWaitingFrames = 30;

// The harness with the time each frame run through it took.
class TimedRun {
public:
    // One frame; false when the run ended.
    bool Frame() {
        const Clock::time_point start = Clock::now();
        const bool ran = app.RunFrames(1);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        longest = std::max(longest, ms);
        frames.push_back(ms);
        return ran;
    }
    // Frames until done() holds after one; false when it did not within maxFrames.
    template <class Done>
    bool FramesUntil(Done done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (!Frame()) return false;
            if (done()) return true;
        }
        return false;
    }
    // Enter down for a frame and up for the next, both timed.
    bool Enter() {
        app.KeyDown(DIK_RETURN);
        if (!Frame()) return false;
        app.KeyUp(DIK_RETURN);
        return Frame();
    }
    // Starts a new opening: the longest frame and the frames so far are forgotten.
    void Reset() {
        longest = 0;
        frames.clear();
    }
    CTableScene* Questions() {
        return dynamic_cast<CTableScene*>(app.Manager()->GetSceneTask());
    }

    AppHarness app;
    double longest = 0;
    std::vector<double> frames;
};

void BM_FirstQuestionOpening(benchmark::State& state) {
    RegisterDrillScreens();
    double rules = 0;
    double question = 0;
    double floor = 0;
    double rulesPictures = 0;
    double pictures = 0;
    for (auto _ : state) {
        TimedRun run;
        run.app.Start();
        // The title, the menu's intro and its first choice, as a player goes.
        const bool toMenu =
            run.app.RunUntil([&] { return run.app.Scene() == TITLE; }, 300) && run.Enter() &&
            run.app.RunUntil([&] { return run.app.Scene() == MENU_WITH_INTRO; }, 300) &&
            run.app.RunFrames(2) && run.Enter() && run.app.RunFrames(2);
        if (!toMenu) {
            state.SkipWithError("the trainer did not reach its menu");
            return;
        }
        run.Reset();
        const size_t pendingAtMenu = run.app.App().GetImageManager().GetPendingCount();
        const bool toRules = run.Enter() && run.FramesUntil(
                                                [&] {
                                                    return run.app.Scene() == TEST &&
                                                           run.Questions() != nullptr &&
                                                           run.Questions()->state == QS_INTRO;
                                                },
                                                300);
        const double rulesMs = run.longest;
        if (!toRules) {
            state.SkipWithError("the rules page did not come");
            return;
        }
        const size_t pendingBefore = run.app.App().GetImageManager().GetPendingCount();
        run.app.RunFrames(2);
        run.Reset();
        const bool toQuestion =
            run.Enter() &&
            run.FramesUntil(
                [&] {
                    return run.Questions() != nullptr && run.Questions()->state == QS_ENTER_ANSWER;
                },
                400);
        for (int i = 0; toQuestion && i < kWaitingFrames; ++i) run.Frame();
        if (!toQuestion) {
            state.SkipWithError("the first question did not come");
            return;
        }
        const double questionMs = run.longest;
        const size_t pendingAfter = run.app.App().GetImageManager().GetPendingCount();
        run.Reset();
        for (int i = 0; i < kWaitingFrames; ++i) run.Frame();
        std::vector<double> waiting = run.frames;
        std::nth_element(waiting.begin(), waiting.begin() + waiting.size() / 2, waiting.end());
        state.SetIterationTime(questionMs / 1000.0);
        rules += rulesMs;
        question += questionMs;
        floor += waiting[waiting.size() / 2];
        rulesPictures += static_cast<double>(pendingAtMenu - pendingBefore);
        pictures += static_cast<double>(pendingBefore - pendingAfter);
        state.PauseTiming();
        run.app.Finish();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["rules_open_ms"] = rules / runs;
    state.counters["rules_pictures"] = rulesPictures / runs;
    state.counters["question_open_ms"] = question / runs;
    state.counters["question_pictures"] = pictures / runs;
    state.counters["budget_share"] = question / runs / kGoalMs;
    state.counters["floor_ms"] = floor / runs;
}
BENCHMARK(BM_FirstQuestionOpening)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

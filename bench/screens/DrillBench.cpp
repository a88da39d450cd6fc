// The drill's two costs that a player can feel.
//
// Judging one answer: a record of "qzs.dat" read and decoded, the engine's evaluation, the
// payment, and the result window built with its result, fu and wall pages (their texts
// rendered), as the question scene does after 解答; goal under 1 ms. Peer, in the same run:
// the bare EvaluateHand call on the same records, decoded beforehand. Each page built alone
// shows where the time goes.
//
// A whole scripted test of 15 questions in the running trainer, headless, at unlimited frame
// rate (the harness's clock jumps by the frame time, nothing sleeps): title, menu, rules, the
// answers typed right, the results screen; counter "frames". Peer: idle
// frames of the title screen, which draws the whole window every frame as well; a test whose
// time per frame stays near the peer's is bound by its frame count, not by drawing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/TaskObject.h"
#include "bench/PeerReporter.h"
#include "data/FilePath.h"
#include "data/QuestionHand.h"
#include "mahjong/HandEvaluation.h"
#include "platform/video/KeyCodes.h"
#include "screens/drill/DrillScreens.h"
#include "screens/drill/FuPage.h"
#include "screens/drill/ProblemPicker.h"
#include "screens/drill/ResultPage.h"
#include "screens/drill/ResultWindow.h"
#include "screens/drill/TableScene.h"
#include "screens/drill/TestResultsScreen.h"
#include "screens/drill/WallPage.h"
#include "screens/table/WallView.h"
#include "tests/app/AppHarness.h"

namespace {

constexpr int kRecordsUsed = 256;
// Records spread over the whole file, both pools.
constexpr int kRecordStep = 241;

std::string ProblemPath() {
    SetBaseDirectoryToExecutable();
    return ResolvePath(PROBLEM_FILE_NAME);
}

// The decoded records for the peer; empty when one of them cannot be read.
const std::vector<CQuestionHand>& Hands() {
    static const std::vector<CQuestionHand> hands = [] {
        std::vector<CQuestionHand> decoded;
        const std::string path = ProblemPath();
        for (int i = 0; i < kRecordsUsed; ++i) {
            CQuestionHand hand;
            if (!LoadQuestion(path, i * kRecordStep, hand)) return std::vector<CQuestionHand>();
            decoded.push_back(hand);
        }
        return decoded;
    }();
    return hands;
}

void BM_JudgeOneAnswer(benchmark::State& state) {
    const std::string path = ProblemPath();
    CTaskObject* root = new CTaskObject;
    CTaskRoot::Instance()->SetRootTask(root);
    CWallView* wallView = CTaskObject::AttachTo(root, new CWallView(0));
    wallView->SetAlive(false);
    const uint32_t winningKinds[2] = {0, 0};
    uint8_t advance = 0;
    int next = 0;
    int64_t paid = 0;
    for (auto _ : state) {
        CQuestionHand hand;
        if (!LoadQuestion(path, next * kRecordStep, hand)) {
            state.SkipWithError("a record of qzs.dat could not be read");
            break;
        }
        next = (next + 1) % kRecordsUsed;
        CHandResult result;
        hand.Evaluate(result);
        paid += CorrectAnswer(result);
        CResultWindow* window = CTaskObject::AttachTo(
            root,
            new CResultWindow(wallView, hand.situation.Has(WIN_TSUMO) ? OUTCOME_TSUMO : OUTCOME_RON,
                              result, winningKinds, &advance, false, hand.situation.roundWind,
                              hand.situation.seatWind));
        state.PauseTiming();
        window->Kill();
        SweepKilledTasks(CTaskRoot::Instance());
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(paid);
    if (paid == 0 && state.iterations() > 0) state.SkipWithError("no answer paid anything");
    state.SetItemsProcessed(state.iterations());
    CTaskRoot::Destroy();
}
BENCHMARK(BM_JudgeOneAnswer)->Unit(benchmark::kMicrosecond);

// Where judging spends its time: each page of the window built alone for one hand.
template <class Build>
void BuildPage(benchmark::State& state, Build build) {
    const std::vector<CQuestionHand>& hands = Hands();
    CTaskObject* root = new CTaskObject;
    CTaskRoot::Instance()->SetRootTask(root);
    CWallView* wallView = CTaskObject::AttachTo(root, new CWallView(0));
    CHandResult result;
    if (!hands.empty()) hands[0].Evaluate(result);
    for (auto _ : state) {
        CTaskObject* page = CTaskObject::AttachTo(root, build(result, *wallView));
        state.PauseTiming();
        page->Kill();
        SweepKilledTasks(CTaskRoot::Instance());
        state.ResumeTiming();
    }
    CTaskRoot::Destroy();
}
void BM_ResultPage(benchmark::State& state) {
    BuildPage(state, [](const CHandResult& result, const CWallView& wallView) {
        return new CResultPage(result, wallView, result.i_tsm != 0);
    });
}
void BM_FuPage(benchmark::State& state) {
    BuildPage(state, [](const CHandResult& result, const CWallView&) {
        return new CFuPage(result, result.i_tsm != 0);
    });
}
void BM_WallPage(benchmark::State& state) {
    static const uint32_t kinds[2] = {0, 0};
    BuildPage(state, [](const CHandResult&, const CWallView& wallView) {
        return new CWallPage(wallView, kinds);
    });
}
BENCHMARK(BM_ResultPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FuPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WallPage)->Unit(benchmark::kMicrosecond);

void BM_BareEvaluateHand(benchmark::State& state) {
    const std::vector<CQuestionHand>& hands = Hands();
    if (hands.empty()) {
        state.SkipWithError("a record of qzs.dat could not be read");
        return;
    }
    size_t next = 0;
    CHandResult result;
    for (auto _ : state) {
        hands[next].Evaluate(result);
        next = (next + 1) % hands.size();
        benchmark::DoNotOptimize(result.scalias);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareEvaluateHand)->Unit(benchmark::kMicrosecond);

// Frames of the last scripted test, for the summary.
size_t g_testFrames = 0;

const int kRowKeys[10] = {DIK_0, DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9};

CTableScene* Questions(AppHarness& app) {
    return dynamic_cast<CTableScene*>(app.Manager()->GetSceneTask());
}

// From the title to the results screen, every answer typed right; false when a step did not
// come.
bool PlayOneTest(AppHarness& app) {
    auto scene = [&](int id) { return app.RunUntil([&] { return app.Scene() == id; }, 300); };
    auto questionState = [&](int wanted) {
        return app.RunUntil(
            [&] { return Questions(app) != nullptr && Questions(app)->state == wanted; }, 400);
    };
    if (!scene(TITLE)) return false;
    app.Tap(DIK_RETURN);
    if (!scene(MENU_WITH_INTRO)) return false;
    app.RunFrames(2);
    app.Tap(DIK_RETURN);
    app.RunFrames(2);
    app.Tap(DIK_RETURN);
    if (!scene(TEST)) return false;
    app.RunFrames(2);
    app.Tap(DIK_RETURN);
    for (int q = 0; q < kQuestionsPerTest; ++q) {
        if (!questionState(QS_ENTER_ANSWER)) return false;
        CTableScene* questions = Questions(app);
        for (char c : std::to_string(CorrectAnswer(questions->handResult))) {
            app.Tap(kRowKeys[c - '0']);
        }
        app.Tap(DIK_RETURN);
        if (!questionState(QS_TAB_RESULT) || questions->correct != 1) return false;
        app.Tap(DIK_RETURN);
    }
    if (!scene(TEST_RESULTS)) return false;
    return app.RunUntil(
        [&] {
            auto* results = dynamic_cast<CTestResultsScreen*>(app.Manager()->GetSceneTask());
            return results != nullptr && results->phase == CTestResultsScreen::PHASE_BUTTONS;
        },
        300);
}

void BM_ScriptedTest(benchmark::State& state) {
    RegisterDrillScreens();
    size_t frames = 0;
    for (auto _ : state) {
        AppHarness app;
        app.Start();
        const size_t before = app.Frames().size();
        if (!PlayOneTest(app)) {
            state.SkipWithError("the scripted test did not reach its results");
            break;
        }
        frames = app.Frames().size() - before;
        state.PauseTiming();
        app.Finish();
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames);
    g_testFrames = frames;
}
BENCHMARK(BM_ScriptedTest)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

void BM_IdleTitleFrame(benchmark::State& state) {
    RegisterDrillScreens();
    AppHarness app;
    app.Start();
    if (!app.RunUntil([&] { return app.Scene() == TITLE; }, 300)) {
        state.SkipWithError("the trainer did not reach its title");
        return;
    }
    for (auto _ : state) app.RunFrames(1);
    state.SetItemsProcessed(state.iterations());
    app.Finish();
}
BENCHMARK(BM_IdleTitleFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    CPeerReporter reporter;
    if (!reporter.Initialize(&argc, argv)) return 1;
    if (Hands().empty()) {
        std::fprintf(stderr, "qzs.dat beside the program cannot be read\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double judge = reporter.TimeOf("BM_JudgeOneAnswer");
    const double evaluate = reporter.TimeOf("BM_BareEvaluateHand");
    if (judge > 0 && evaluate > 0) {
        std::printf("Judging one answer: %.1f us (goal 1000 us), %.1fx the bare EvaluateHand\n",
                    judge, judge / evaluate);
    }
    const double test = reporter.TimeOf("BM_ScriptedTest/iterations:3/process_time/real_time");
    const double idle = reporter.TimeOf("BM_IdleTitleFrame/process_time/real_time");
    if (test > 0 && idle > 0) {
        const double perFrame = test / static_cast<double>(g_testFrames);
        std::printf(
            "A scripted test: %.0f ms CPU for %zu frames, %.3f ms a frame; an idle title "
            "frame %.3f ms (%.2fx)\n",
            test, g_testFrames, perFrame, idle, perFrame / idle);
    }
    benchmark::Shutdown();
    return 0;
}

// The drill's costs that a player can feel.
//
// Judging one answer (BM_JudgeOneAnswer), as the question scene does after 解答: the value to
// type, and the result window opened with its result, fu and wall pages and its title plates.
// Before it, untimed for judging but timed as "question time": what the scene does for the
// question meanwhile, the record of "qzs.dat" read and decoded, the engine's evaluation, and the
// window's pictures built while the player reads the hand (CResultWindow::BuildPictures). Every
// run starts with no picture built, so the first questions of a run build what later ones reuse,
// as the first questions of a session do. Counters over the run's answers: p50_us and p99_us of
// judging, question_p50_us and question_p99_us of question time. Goal: judging's p99 at most
// 100 us (a budget: 0.3% of a frame at 30 frames per second).
//   Peer, taking turns with them answer by answer (each side goes first every other answer):
//   cairo drawing the texts that this hand's window shows (its yaku lines, score, total and
//   class, the fu boxes and the payment), each once, in the same face and size: the least that
//   a window built anew for each answer draws when it opens. Counters "ratio" (the peer's time
//   over judging's) and "question_ratio" (over question time's).
//   Floor, not a peer: BM_BareEvaluateHand, the engine alone on the same records decoded
//   beforehand.
// Where the time goes: each page built alone, the two title plates of a tab, and the window's
// ready frame (its next button), each with its pictures already built.
//
// A whole scripted test of 15 questions in the running trainer, headless, at unlimited frame
// rate (the harness's clock jumps by the frame time, nothing sleeps): title, menu, rules, the
// answers typed right, the results screen. Figures: "frames" and the CPU time per frame as a
// share of the frame period (a budget; no other program plays this test).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/SharedPictures.h"
#include "app/TaskObject.h"
#include "bench/PeerReporter.h"
#include "bench/Spread.h"
#include "data/FilePath.h"
#include "data/QuestionHand.h"
#include "mahjong/HandEvaluation.h"
#include "platform/Cp932.h"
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

using Clock = std::chrono::steady_clock;

constexpr int kRecordsUsed = 256;
// Records spread over the whole file, both pools.
constexpr int kRecordStep = 241;
constexpr int kAnswersPerRun = 2000;
constexpr int kRuns = 5;
constexpr double kJudgeBudgetUs = 100;
constexpr double kFramePeriodMs = 1000.0 / 30;

std::string ProblemPath() {
    SetBaseDirectoryToExecutable();
    return ResolvePath(PROBLEM_FILE_NAME);
}

// The decoded records; empty when one of them cannot be read.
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

// A task tree with the table's wall view, as the question scene has.
struct Table {
    Table() {
        root = new CTaskObject;
        CTaskRoot::Instance()->SetRootTask(root);
        wallView = CTaskObject::AttachTo(root, new CWallView(0));
        wallView->SetAlive(false);
    }
    ~Table() { CTaskRoot::Destroy(); }
    CResultWindow* OpenWindow(const CQuestionHand& hand, const CHandResult& result) {
        return CTaskObject::AttachTo(
            root, new CResultWindow(wallView, OutcomeOf(hand), result, winningKinds, &advance,
                                    false, hand.situation.roundWind, hand.situation.seatWind));
    }
    static void Remove(CTaskObject* task) {
        task->Kill();
        SweepKilledTasks(CTaskRoot::Instance());
    }

    CTaskObject* root;
    CWallView* wallView;
    const uint32_t winningKinds[2] = {0, 0};
    uint8_t advance = 0;
};

// One text as the peer draws it: UTF-8, the face's family, the size in pixels.
struct PeerText {
    std::string text;
    const char* family;
    int size;
};

void AddPeerText(std::vector<PeerText>& texts, const std::string& sjis, int size) {
    PeerText text{std::string(), "IPAMincho", size};
    if (!sjis.empty() && platform::Cp932ToUtf8(sjis, text.text)) texts.push_back(text);
}

// The texts of one hand's window: the result page revealed to its end and the fu page.
std::vector<PeerText> WindowTexts(const CQuestionHand& hand) {
    Table table;
    CHandResult result;
    hand.Evaluate(result);
    CResultWindow* window = table.OpenWindow(hand, result);
    CResultPage* page = window->resultPage;
    while (page->AddNextLine()) {
    }
    page->ShowScore();
    std::vector<PeerText> texts;
    AddPeerText(texts, page->listText, result.i_ykm != 0 ? 48 : 32);
    AddPeerText(texts, page->scoreText, 36);
    AddPeerText(texts, page->totalText, 48);
    AddPeerText(texts, page->classText, 48);
    for (const CFuMeldBox* box : window->fuPage->meldBoxes) {
        for (size_t i = 0; i < box->texts.size(); ++i)
            AddPeerText(texts, box->texts[i], i == 0 ? 16 : 24);
    }
    for (const CFuItemBox* box : window->fuPage->itemBoxes) {
        for (const std::string& text : box->texts) AddPeerText(texts, text, 24);
    }
    AddPeerText(texts, window->fuPage->paymentText, 36);
    return texts;
}

// cairo drawing texts line by line onto a cleared 512 x 512 ARGB surface.
class CCairoTexts {
public:
    CCairoTexts()
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 512, 512)),
          m_cairo(cairo_create(m_surface)) {}
    ~CCairoTexts() {
        cairo_destroy(m_cairo);
        cairo_surface_destroy(m_surface);
    }
    void Draw(const std::vector<PeerText>& texts) {
        cairo_set_operator(m_cairo, CAIRO_OPERATOR_CLEAR);
        cairo_paint(m_cairo);
        cairo_set_operator(m_cairo, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgb(m_cairo, 1, 1, 1);
        for (const PeerText& text : texts) {
            cairo_select_font_face(m_cairo, text.family, CAIRO_FONT_SLANT_NORMAL,
                                   CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_font_size(m_cairo, text.size);
            double y = text.size;
            size_t start = 0;
            while (start < text.text.size()) {
                size_t end = text.text.find('\n', start);
                if (end == std::string::npos) end = text.text.size();
                cairo_move_to(m_cairo, 0, y);
                cairo_show_text(m_cairo, text.text.substr(start, end - start).c_str());
                y += text.size;
                start = end + 1;
            }
        }
        cairo_surface_flush(m_surface);
    }

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cairo;
};

double Percentile(std::vector<double> samples, double share) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const size_t rank = static_cast<size_t>(share * static_cast<double>(samples.size()) + 0.999999);
    return samples[std::min(samples.size(), std::max<size_t>(rank, 1)) - 1];
}

double MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Each run's figures, for the summary.
struct RunFigures {
    double p50;
    double p99;
    double questionP50;
    double questionP99;
    double ratio;
};
std::vector<RunFigures> g_runs;

void BM_JudgeOneAnswer(benchmark::State& state) {
    const std::string path = ProblemPath();
    std::vector<std::vector<PeerText>> peerTexts;
    for (const CQuestionHand& hand : Hands()) peerTexts.push_back(WindowTexts(hand));
    CCairoTexts cairoTexts;
    // Nothing of the texts' windows is kept: the run starts as a session does.
    CSharedPictures::Clear();
    Table table;
    std::vector<double> judging;
    std::vector<double> question;
    double peerUs = 0;
    int next = 0;
    int64_t paid = 0;
    for (auto _ : state) {
        const int record = next;
        next = (next + 1) % kRecordsUsed;
        const bool peerFirst = (judging.size() & 1) != 0;
        auto peer = [&] {
            const Clock::time_point start = Clock::now();
            cairoTexts.Draw(peerTexts[static_cast<size_t>(record)]);
            peerUs += MicrosecondsSince(start);
        };
        if (peerFirst) peer();
        Clock::time_point start = Clock::now();
        CQuestionHand hand;
        if (!LoadQuestion(path, record * kRecordStep, hand)) {
            state.SkipWithError("a record of qzs.dat could not be read");
            break;
        }
        CHandResult result;
        hand.Evaluate(result);
        CResultWindow::BuildPictures(table.wallView, OutcomeOf(hand), result,
                                     hand.situation.roundWind, hand.situation.seatWind);
        question.push_back(MicrosecondsSince(start));
        start = Clock::now();
        paid += CorrectAnswer(result);
        CResultWindow* window = table.OpenWindow(hand, result);
        const double us = MicrosecondsSince(start);
        judging.push_back(us);
        state.SetIterationTime(us / 1e6);
        Table::Remove(window);
        if (!peerFirst) peer();
    }
    benchmark::DoNotOptimize(paid);
    if (paid == 0 && state.iterations() > 0) state.SkipWithError("no answer paid anything");
    state.SetItemsProcessed(state.iterations());
    double judgingUs = 0;
    double questionUs = 0;
    for (double us : judging) judgingUs += us;
    for (double us : question) questionUs += us;
    const RunFigures figures{Percentile(judging, 0.50), Percentile(judging, 0.99),
                             Percentile(question, 0.50), Percentile(question, 0.99),
                             judgingUs > 0 ? peerUs / judgingUs : 0};
    state.counters["p50_us"] = figures.p50;
    state.counters["p99_us"] = figures.p99;
    state.counters["question_p50_us"] = figures.questionP50;
    state.counters["question_p99_us"] = figures.questionP99;
    state.counters["ratio"] = figures.ratio;
    state.counters["question_ratio"] = questionUs > 0 ? peerUs / questionUs : 0;
    g_runs.push_back(figures);
}
BENCHMARK(BM_JudgeOneAnswer)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kAnswersPerRun)
    ->Repetitions(kRuns);

// Times part() alone for one hand after another, its pictures built beforehand, prepare() and
// cleanup() untimed around it.
template <class Prepare, class Part, class Cleanup>
void TimePart(benchmark::State& state, Prepare prepare, Part part, Cleanup cleanup) {
    const std::vector<CQuestionHand>& hands = Hands();
    Table table;
    size_t next = 0;
    for (auto _ : state) {
        const CQuestionHand& hand = hands[next];
        next = (next + 1) % hands.size();
        CHandResult result;
        hand.Evaluate(result);
        CResultWindow::BuildPictures(table.wallView, OutcomeOf(hand), result,
                                     hand.situation.roundWind, hand.situation.seatWind);
        auto prepared = prepare(table, hand, result);
        const Clock::time_point start = Clock::now();
        auto made = part(table, prepared, result);
        state.SetIterationTime(MicrosecondsSince(start) / 1e6);
        cleanup(prepared, made);
    }
}

// Where judging spends its time: each page built alone.
template <class Build>
void BuildPage(benchmark::State& state, Build build) {
    TimePart(
        state, [](Table&, const CQuestionHand& hand, const CHandResult&) { return &hand; },
        [&](Table& table, const CQuestionHand* hand, const CHandResult& result) {
            return CTaskObject::AttachTo(table.root, build(*hand, result, *table.wallView));
        },
        [](const CQuestionHand*, CTaskObject* page) { Table::Remove(page); });
}
void BM_ResultPage(benchmark::State& state) {
    BuildPage(state,
              [](const CQuestionHand& hand, const CHandResult& result, const CWallView& wallView) {
                  return new CResultPage(result, wallView, ShownAsTsumo(result, OutcomeOf(hand)));
              });
}
void BM_FuPage(benchmark::State& state) {
    BuildPage(state, [](const CQuestionHand& hand, const CHandResult& result, const CWallView&) {
        return new CFuPage(result, ShownAsTsumo(result, OutcomeOf(hand)));
    });
}
void BM_WallPage(benchmark::State& state) {
    static const uint32_t kinds[2] = {0, 0};
    BuildPage(state, [](const CQuestionHand&, const CHandResult&, const CWallView& wallView) {
        return new CWallPage(wallView, kinds);
    });
}
// The two title plates a tab shows (SelectTab builds them on every call).
void BM_TabTitlePlates(benchmark::State& state) {
    TimePart(
        state,
        [](Table& table, const CQuestionHand& hand, const CHandResult& result) {
            return table.OpenWindow(hand, result);
        },
        [](Table&, CResultWindow* window, const CHandResult&) {
            window->SelectTab(TAB_FU);
            return 0;
        },
        [](CResultWindow* window, int) { Table::Remove(window); });
}
// The frame in which the result page has finished: the window builds its next button.
void BM_WindowReadyFrame(benchmark::State& state) {
    TimePart(
        state,
        [](Table& table, const CQuestionHand& hand, const CHandResult& result) {
            CResultWindow* window = table.OpenWindow(hand, result);
            window->resultPage->finished = 1;
            return window;
        },
        [](Table&, CResultWindow* window, const CHandResult&) {
            window->Update();
            return window->ready;
        },
        [](CResultWindow* window, uint8_t ready) {
            benchmark::DoNotOptimize(ready);
            Table::Remove(window);
        });
}
BENCHMARK(BM_ResultPage)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FuPage)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WallPage)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TabTitlePlates)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowReadyFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BareEvaluateHand(benchmark::State& state) {
    const std::vector<CQuestionHand>& hands = Hands();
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

}  // namespace

int main(int argc, char** argv) {
    CPeerReporter reporter;
    if (!reporter.Initialize(&argc, argv)) return 1;
    if (Hands().empty()) {
        std::fprintf(stderr, "qzs.dat beside the program cannot be read\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!g_runs.empty()) {
        auto figure = [](double RunFigures::*field) {
            std::vector<double> values;
            for (const RunFigures& run : g_runs) values.push_back(run.*field);
            const Spread spread = SpreadOf(values);
            return std::array<double, 3>{spread.median, spread.least, spread.greatest};
        };
        const auto p50 = figure(&RunFigures::p50);
        const auto p99 = figure(&RunFigures::p99);
        const auto questionP50 = figure(&RunFigures::questionP50);
        const auto questionP99 = figure(&RunFigures::questionP99);
        const auto ratio = figure(&RunFigures::ratio);
        std::printf("%zu runs of %d answers, median (lowest to highest run):\n", g_runs.size(),
                    kAnswersPerRun);
        std::printf(
            "  judging one answer: p50 %.1f us (%.1f to %.1f), p99 %.1f us (%.1f to %.1f)"
            "; budget p99 <= %.0f us: %s\n",
            p50[0], p50[1], p50[2], p99[0], p99[1], p99[2], kJudgeBudgetUs,
            p99[2] <= kJudgeBudgetUs   ? "met in every run"
            : p99[0] <= kJudgeBudgetUs ? "met by the median run"
                                       : "NOT met");
        std::printf("  question time: p50 %.1f us (%.1f to %.1f), p99 %.1f us (%.1f to %.1f)\n",
                    questionP50[0], questionP50[1], questionP50[2], questionP99[0], questionP99[1],
                    questionP99[2]);
        std::printf(
            "  peer, cairo drawing each hand's texts: %.2fx judging's time (%.2f to "
            "%.2f)\n",
            ratio[0], ratio[1], ratio[2]);
        const double evaluate = reporter.TimeOf("BM_BareEvaluateHand");
        if (evaluate > 0) {
            std::printf("  floor, the engine alone (BM_BareEvaluateHand): %.2f us a hand\n",
                        evaluate);
        }
    }
    const double test = reporter.TimeOf("BM_ScriptedTest/iterations:3/process_time/real_time");
    if (test > 0 && g_testFrames > 0) {
        const double perFrame = test / static_cast<double>(g_testFrames);
        std::printf(
            "A scripted test: %.0f ms CPU for %zu frames, %.3f ms a frame: %.1f%% of the %.1f ms "
            "frame period\n",
            test, g_testFrames, perFrame, 100 * perFrame / kFramePeriodMs, kFramePeriodMs);
    }
    benchmark::Shutdown();
    return 0;
}

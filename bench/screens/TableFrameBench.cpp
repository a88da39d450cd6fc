// One frame of the table in the running trainer, headless, on one core: the info panel, the
// player's hand panel full (13 tiles and a drawn one, its count badge running) and four rivers
// of 24 tiles, updated, drawn, composed and presented at 1024 x 768; full_redraw:1 recomposes
// and presents the whole picture every frame (the worst case), full_redraw:0 what changed.
// Counters: "frame_ms" and "budget_share" (over the 1.5 ms goal of a full redraw). No outside
// peer draws this table; BM_FullScreenCopyFloor, a 1024 x 768 picture copied once row by row as
// a present of the whole screen does, is a floor (no full redraw can cost less), not a peer.
// The run is checked to show the table: the hand's tiles and the rivers among the queued
// sprites and a picture that is not one colour. Each run keeps its state (logs, instance lock)
// in a folder of its own, removed at the end, so that runs at once do not meet.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Entry.h"
#include "app/GameApp.h"
#include "app/ImageManager.h"
#include "app/ScreenRegistry.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "bench/HeadlessTrainer.h"
#include "bench/PeerReporter.h"
#include "draw/FastDraw.h"
#include "mahjong/TableState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/video/Presenter.h"
#include "screens/table/HandPanel.h"
#include "screens/table/InfoPanel.h"
#include "screens/table/TableCommon.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kGoalMs = 1.5;
constexpr int kWarmFrames = 30;
constexpr int kTimedFrames = 300;
constexpr int kRiverTiles = 24;
constexpr int kRiverLayer = 30;

// The table owner of the bench: a standing position, redrawn in full every frame.
class CBenchTable : public CTaskObject {
public:
    CBenchTable() {
        GetOwner()->ShowWindowWithRegion(std::nullopt);
        CTableState& table = GlobalTableState();
        table.mode = 0;
        table.rp_ld = 30;
        for (int seat = 0; seat < 4; ++seat) {
            CSeatStats& stats = table.stats[seat];
            stats.name = SjisText("対局者");
            stats.points = 250;
            stats.level = 3 + seat;
            stats.flags = 4 * seat;
            stats.medals = seat;
            stats.sex = 1 + seat % 2;
        }
        m_info = AttachTo(this, new CInfoPanel(false, &m_phase, &m_rolling, m_dice, true));
        m_info->RefreshSeats();
        m_info->SetFirstDealerMarker(0);
        const int32_t scores[4] = {25000, 31000, 18000, 26000};
        m_info->SetSeatScores(scores);
        hand = AttachTo(this, new CHandPanel(m_info, &m_turn, 0));
        for (int kind : {0, 1, 2, 4, 5, 6, 10, 11, 12, 20, 21, 27, 27})
            hand->DealTile(MakeTile(1, kind));
        hand->SetLocked(false);
        hand->OnOwnDraw(MakeTile(2, 22), true, false, false, false);
        m_turn = 1;
        for (int position = 0; position < 4; ++position) {
            for (int i = 0; i < kRiverTiles; ++i) {
                m_river[position].push_back(MakeTile(position, (7 * i + 5 * position) % 34));
            }
        }
    }

    void Draw() override {
        CGameApp* app = GetOwner();
        CSpriteRenderer& renderer = app->GetSpriteRenderer();
        CImageManager& images = app->GetImageManager();
        for (int position = 0; position < 4; ++position) {
            for (int i = 0; i < kRiverTiles; ++i) {
                const TablePoint at =
                    TurnLocalPoint(position, -90 + 30 * (i % 6), 120 + 40 * (i / 6));
                renderer.AddSprite(
                    images.GetTile(m_river[position][static_cast<size_t>(i)], 1, 0, 0), at.x, at.y,
                    position * kQuarterTurn, kRiverLayer);
            }
        }
        if (fullRedraw) renderer.fullRefresh = 1;
    }

    bool fullRedraw = true;

    CHandPanel* hand = nullptr;

private:
    CInfoPanel* m_info = nullptr;
    int32_t m_phase = 0;
    uint8_t m_rolling = 0;
    int32_t m_dice[2] = {3, 4};
    uint8_t m_turn = 0;
    std::vector<Tile> m_river[4];
};

CBenchTable* g_table = nullptr;
// The state folders made for the runs, removed at the end.
std::vector<std::string> g_stateFolders;
bool g_fullRedraw = true;
// The mean wall time of a table frame by the full-redraw argument (the frames run on their own
// thread, so the wall time is the measure).
double g_frameMs[2] = {};

// Times the frames once the table stands, then closes the window.
class FrameWatch : public CFrameObserver {
public:
    void OnFrameEnd(CGameApp& app) override {
        const Clock::time_point now = Clock::now();
        if (g_table == nullptr) return;
        ++m_frames;
        if (m_frames == kWarmFrames) {
            Check(app);
            m_start = now;
        } else if (m_frames == kWarmFrames + kTimedFrames) {
            milliseconds =
                std::chrono::duration<double, std::milli>(now - m_start).count() / kTimedFrames;
            app.SendCloseMessage();
        }
    }
    double milliseconds = 0;
    bool tableShown = false;

private:
    void Check(CGameApp& app) {
        int handTiles = 0;
        int riverTiles = 0;
        for (const CDrawItem& item : app.GetSpriteRenderer().GetItems()) {
            if (item.layer == kRiverLayer) ++riverTiles;
        }
        for (int slot = 0; slot < g_table->hand->tileCount; ++slot) {
            handTiles += g_table->hand->tiles[static_cast<size_t>(slot)] != nullptr ? 1 : 0;
        }
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        platform::Presenter* screen = app.GetDraw()->GetPresenter();
        bool varied = false;
        if (screen != nullptr && screen->ReadFrame(pixels, width, height)) {
            for (uint32_t pixel : pixels) varied |= pixel != pixels.front();
        }
        tableShown = handTiles == 14 && riverTiles == 4 * kRiverTiles && varied &&
                     width == kWidth && height == kHeight;
    }

    int m_frames = 0;
    Clock::time_point m_start;
};

void BM_TableFrame(benchmark::State& state) {
    g_fullRedraw = state.range(0) != 0;
    const std::string stateFolder = PrepareHeadlessTrainer("scoredrill-table-bench-state");
    if (!stateFolder.empty()) g_stateFolders.push_back(stateFolder);
    RegisterScreen(SCREEN_TITLE, [](int) -> CTaskObject* {
        g_table = new CBenchTable;
        g_table->fullRedraw = g_fullRedraw;
        return g_table;
    });
    // A clock stepped by the frame timer: no frame waits, every frame is work.
    platform::ManualClock clock(1000);
    platform::SetClock(&clock);
    double total = 0;
    for (auto _ : state) {
        FrameWatch watch;
        TrainerSettings settings;
        settings.programFolder = platform::ExecutableFolder();
        settings.instanceName = "SCOREDRILL_TABLE_BENCH_" + std::to_string(getpid());
        settings.crashGuard = false;
        settings.observer = &watch;
        const int code = RunTrainer(settings);
        g_table = nullptr;
        if (code != 0 || !watch.tableShown || watch.milliseconds <= 0) {
            state.SkipWithError("the table did not show its hand, rivers and panels");
            break;
        }
        total += watch.milliseconds;
        state.SetIterationTime(watch.milliseconds / 1000.0);
    }
    platform::SetClock(nullptr);
    const double frameMs = total / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    g_frameMs[g_fullRedraw ? 1 : 0] = frameMs;
    state.counters["frame_ms"] = frameMs;
    state.counters["budget_share"] = frameMs / kGoalMs;
}
BENCHMARK(BM_TableFrame)
    ->ArgName("full_redraw")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// The floor: a whole 1024 x 768 picture copied once, row by row.
void BM_FullScreenCopyFloor(benchmark::State& state) {
    std::vector<uint32_t> from(static_cast<size_t>(kWidth) * kHeight);
    std::vector<uint32_t> to(from.size());
    for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<uint32_t>(i * 2654435761u);
    for (auto _ : state) {
        for (int row = 0; row < kHeight; ++row) {
            const size_t at = static_cast<size_t>(row) * kWidth;
            std::memcpy(&to[at], &from[at], kWidth * sizeof(uint32_t));
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    if (to != from) state.SkipWithError("the copy differs");
}
BENCHMARK(BM_FullScreenCopyFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CPeerReporter reporter;
    if (!reporter.Initialize(&argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const std::string& folder : g_stateFolders) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    const double copy = reporter.TimeOf("BM_FullScreenCopyFloor");
    const char* const kinds[2] = {"as it changes", "redrawn in full"};
    for (int full = 0; full < 2; ++full) {
        if (g_frameMs[full] <= 0 || copy <= 0) continue;
        std::printf("table frame %s / full-screen copy (a floor): %.1f (frame %.3f ms, copy %.3f "
                    "ms; goal of a full redraw: 1.5 ms)\n",
                    kinds[full], g_frameMs[full] / copy, g_frameMs[full], copy);
    }
    return 0;
}

/*
 * Times CPU play at two scales: one discard decision on a 14-tile hand, and whole seeded CPU-only
 * games. Every input comes from a fixed seed, so each run sees the same hands and games.
 * PlayOneGame is shared by the single-game timing and the thousand-game check, and returns each
 * game's end total for that check.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <random>
#include <vector>

#include "mahjong/CpuTablePlay.h"
#include "mahjong/TableState.h"

// One CPU decision (the full analysis of a 14-tile hand and the discard scores) and whole
// CPU-only games; the thousand-game run also checks that every game keeps its point total.

namespace {

// The seed is fixed, so every run deals the same 1024 hands; each hand comes from a fresh 136-tile
// wall of four copies of each of 34 kinds.
std::vector<std::vector<Tile>> MakeHands(int count) {
    std::mt19937 random(2026u);
    std::vector<std::vector<Tile>> hands;
    std::vector<Tile> wall;
    for (int i = 0; i < count; ++i) {
        wall.clear();
        for (int tile = 0; tile < 136; ++tile) wall.push_back(MakeTile(tile / 34, tile % 34));
        // Only the first 14 positions are shuffled, each swapped with a random one from j to 135,
        // which draws 14 tiles without replacement.
        for (int j = 0; j < 14; ++j) std::swap(wall[j], wall[j + random() % (136 - j)]);
        hands.emplace_back(wall.begin(), wall.begin() + 14);
    }
    return hands;
}

void CpuDecision(benchmark::State& state) {
    const std::vector<std::vector<Tile>> hands = MakeHands(1024);
    CTableState table;
    table.CreateWall();
    CComController& controller = *table.CreateSeatController(0);
    std::vector<int> scores;
    size_t i = 0;
    for (auto _ : state) {
        // The index wraps around, so iteration 1030 reuses hand 6.
        controller.OnDeal(0, true, hands[i++ % hands.size()]);
        scores.clear();
        CComPlayer::ChooseDiscard(scores, controller.hand);
        benchmark::DoNotOptimize(scores.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(CpuDecision);

// Analysis with a ready hand: the winning tiles are searched as well.
void CpuDecisionReadyHand(benchmark::State& state) {
    CTableState table;
    table.CreateWall();
    CComController& controller = *table.CreateSeatController(0);
    const std::vector<Tile> ready = {0, 1, 2, 12, 13, 14, 24, 25, 26, 27, 91, 3, 67};
    std::vector<int> scores;
    for (auto _ : state) {
        controller.OnDeal(0, true, ready);
        // The 13-tile ready hand plus this drawn tile makes the 14 tiles ChooseDiscard scores.
        controller.hand.push_back(30);
        scores.clear();
        CComPlayer::ChooseDiscard(scores, controller.hand);
        benchmark::DoNotOptimize(scores.data());
    }
}
BENCHMARK(CpuDecisionReadyHand);

int PlayOneGame(uint64_t seed) {
    CTableState table;
    table.mode = -1;
    table.rp_bk = 2;  // east and south rounds: a hanchan
    table.CreateWall()->Seed(seed);
    table.CreateAllSeatControllers();
    CCpuTablePlay play(table);
    play.PlayGame(200);
    // Each stick counts 10 in the total, and the seat points are added on top.
    int total = 10 * (table.referee.poolSticks + table.referee.handSticks);
    for (const auto& stats : table.stats) total += stats.points;
    return total;
}

void CpuHanchan(benchmark::State& state) {
    uint64_t seed = 1;
    for (auto _ : state) {
        // The seed goes up each iteration, so no game is timed twice.
        benchmark::DoNotOptimize(PlayOneGame(seed++));
    }
}
BENCHMARK(CpuHanchan)->Unit(benchmark::kMillisecond);

void ThousandCpuGames(benchmark::State& state) {
    for (auto _ : state) {
        int failures = 0;
        for (uint64_t seed = 1000; seed < 2000; ++seed) {
            // A game fails when its total is anything but 1000.
            failures += PlayOneGame(seed) != 1000 ? 1 : 0;
        }
        if (failures != 0) {
            state.SkipWithError("a game lost or made points");
            std::printf("games whose points did not sum to the start total: %d\n", failures);
        }
    }
}
// One iteration, so the thousand games are played exactly once.
BENCHMARK(ThousandCpuGames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/PeerReporter.h"
#include "mahjong/Shanten.h"

// CalcShanten on random 14-tile hands, with the kept suit table and against computing every
// suit's distances each time (the peer); prints hands per second and the ratio.

namespace {

// Hands laid out one after another, 14 tiles each.
std::vector<int> MakeHands(int count) {
    std::mt19937 random(77u);
    std::vector<int> hands;
    std::vector<int> wall;
    for (int i = 0; i < count; ++i) {
        wall.clear();
        for (int tile = 0; tile < 136; ++tile) {
            wall.push_back((tile / 34) * 64 + tile % 34);
        }
        for (int j = 0; j < 14; ++j) {
            std::swap(wall[j], wall[j + random() % (136 - j)]);
        }
        hands.insert(hands.end(), wall.begin(), wall.begin() + 14);
    }
    return hands;
}

constexpr int HAND_COUNT = 1 << 16;

const std::vector<int>& Hands() {
    static const std::vector<int> hands = MakeHands(HAND_COUNT);
    return hands;
}

void Run(benchmark::State& state, bool table) {
    UseShantenTable(table);
    const auto& hands = Hands();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CalcShanten(hands.data() + 14 * i, 14));
        i = (i + 1) & (HAND_COUNT - 1);
    }
    state.SetItemsProcessed(state.iterations());
    UseShantenTable(true);
}

void BM_CalcShanten14(benchmark::State& state) {
    Run(state, true);
}
void BM_CalcShanten14_Peer_Direct(benchmark::State& state) {
    Run(state, false);
}

BENCHMARK(BM_CalcShanten14)->MinTime(1.0);
BENCHMARK(BM_CalcShanten14_Peer_Direct);

}  // namespace

int main(int argc, char** argv) {
    CPeerReporter reporter;
    if (!reporter.Initialize(&argc, argv)) return 1;
    // Fill the table once so the measured loop sees a warm process, as the game does.
    for (int i = 0; i < HAND_COUNT; ++i) {
        CalcShanten(Hands().data() + 14 * i, 14);
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.TimeOf("BM_CalcShanten14/min_time:1.000");
    const double peer = reporter.TimeOf("BM_CalcShanten14_Peer_Direct");
    if (ours > 0 && peer > 0) {
        std::printf("CalcShanten: %.2f M hands/s, direct computation %.2f M hands/s, ratio %.1f\n",
                    1e3 / ours, 1e3 / peer, peer / ours);
    }
    return 0;
}

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/PeerReporter.h"
#include "mahjong/Shanten.h"

// CalcShanten on random 14-tile hands, three ways:
// - FirstPass: the first hands of the process, run first, each measured once: what a process
//   pays before the build-time table's pages were ever read;
// - Warm: the same kind of hands again and again, the table's pages in the cache;
// - TableOff: the same function with the table switched off, every suit worked out each call.
// No outside peer: no Debian package computes riichi shanten, so the rows compare the engine
// with itself, and the goal is a ratio of its own rows: the first pass within 2x of the warm
// rate ("first_over_warm" at most 2). After the runs, the table and the direct computation
// must agree on every hand measured, or the run fails.

namespace {

constexpr int kHandCount = 1 << 16;

// Hands laid out one after another, 14 tiles each.
std::vector<int> MakeHands(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<int> hands;
    std::vector<int> wall;
    for (int i = 0; i < kHandCount; ++i) {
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

const std::vector<int>& Hands() {
    static const std::vector<int> hands = MakeHands(77u);
    return hands;
}

// Hands of another seed, for the cold row.
const std::vector<int>& UnseenHands() {
    static const std::vector<int> hands = MakeHands(78u);
    return hands;
}

void Measure(benchmark::State& state, const std::vector<int>& hands) {
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CalcShanten(hands.data() + 14 * i, 14));
        i = (i + 1) & (kHandCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CalcShanten14_FirstPass(benchmark::State& state) {
    UseShantenTable(true);
    Measure(state, UnseenHands());
}

void BM_CalcShanten14_Warm(benchmark::State& state) {
    UseShantenTable(true);
    for (int i = 0; i < kHandCount; ++i) CalcShanten(Hands().data() + 14 * i, 14);
    Measure(state, Hands());
}

void BM_CalcShanten14_TableOff(benchmark::State& state) {
    UseShantenTable(false);
    Measure(state, Hands());
    UseShantenTable(true);
}

// First, and one pass only: nothing before it has read the table.
BENCHMARK(BM_CalcShanten14_FirstPass)->Iterations(kHandCount);
BENCHMARK(BM_CalcShanten14_Warm)->MinTime(1.0);
BENCHMARK(BM_CalcShanten14_TableOff);

// Whether the table gives what the direct computation gives on every hand measured.
bool TableAgreesWithDirect() {
    for (const std::vector<int>* hands : {&Hands(), &UnseenHands()}) {
        for (int i = 0; i < kHandCount; ++i) {
            const int* hand = hands->data() + 14 * i;
            UseShantenTable(false);
            const int direct = CalcShanten(hand, 14);
            UseShantenTable(true);
            if (CalcShanten(hand, 14) != direct) return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CPeerReporter reporter;
    if (!reporter.Initialize(&argc, argv)) return 1;
    // The hands are dealt before any run, so that the first pass times CalcShanten alone.
    Hands();
    UnseenHands();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!TableAgreesWithDirect()) {
        std::fprintf(stderr, "CalcShanten with the table differs from the direct computation\n");
        return 1;
    }
    std::printf("%d hands: the table and the direct computation agree\n", 2 * kHandCount);
    const double first = reporter.TimeOf("BM_CalcShanten14_FirstPass/iterations:65536");
    const double warm = reporter.TimeOf("BM_CalcShanten14_Warm/min_time:1.000");
    const double off = reporter.TimeOf("BM_CalcShanten14_TableOff");
    if (warm > 0 && first > 0 && off > 0) {
        std::printf(
            "CalcShanten: %.2f M hands/s on the first pass, %.2f M/s warm, %.2f M/s without the "
            "table; first_over_warm %.2f (goal at most 2), the table %.1fx the speed without it\n",
            1e3 / first, 1e3 / warm, 1e3 / off, first / warm, off / warm);
    }
    return 0;
}

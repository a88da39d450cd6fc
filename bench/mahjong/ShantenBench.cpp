#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/PeerReporter.h"
#include "mahjong/Shanten.h"

// CalcShanten on random 14-tile hands, three ways:
// - WarmTable: the suit table already holds every suit of the measured hands (its best case,
//   and the usual one once a process has run for a while);
// - ColdTable: the table emptied, then hands never seen, each measured once: what the first
//   hands of a process pay while the table fills;
// - TableOff: the same function with the table switched off, every suit worked out each call.
// Before timing, the table and the direct computation must agree on every hand.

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

void BM_CalcShanten14_WarmTable(benchmark::State& state) {
    UseShantenTable(true);
    for (int i = 0; i < kHandCount; ++i) CalcShanten(Hands().data() + 14 * i, 14);
    Measure(state, Hands());
}

void BM_CalcShanten14_ColdTable(benchmark::State& state) {
    UseShantenTable(true);
    ClearShantenTable();
    Measure(state, UnseenHands());
}

void BM_CalcShanten14_TableOff(benchmark::State& state) {
    UseShantenTable(false);
    Measure(state, Hands());
    UseShantenTable(true);
}

BENCHMARK(BM_CalcShanten14_WarmTable)->MinTime(1.0);
// One pass over the unseen hands: a second would find them in the table.
BENCHMARK(BM_CalcShanten14_ColdTable)->Iterations(kHandCount);
BENCHMARK(BM_CalcShanten14_TableOff);

// Whether the table, filling and then full, gives what the direct computation gives.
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
    if (!TableAgreesWithDirect()) {
        std::fprintf(stderr, "CalcShanten with the table differs from the direct computation\n");
        return 1;
    }
    ClearShantenTable();
    std::printf("%d hands: the table and the direct computation agree\n", 2 * kHandCount);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double warm = reporter.TimeOf("BM_CalcShanten14_WarmTable/min_time:1.000");
    const double cold = reporter.TimeOf("BM_CalcShanten14_ColdTable/iterations:65536");
    const double off = reporter.TimeOf("BM_CalcShanten14_TableOff");
    if (warm > 0 && cold > 0 && off > 0) {
        std::printf(
            "CalcShanten: %.2f M hands/s with a warm table, %.2f M/s at first sight, %.2f M/s "
            "without the table; the warm table %.1fx, the cold %.1fx the speed without it\n",
            1e3 / warm, 1e3 / cold, 1e3 / off, off / warm, off / cold);
    }
    benchmark::Shutdown();
    return 0;
}

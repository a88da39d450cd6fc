// EvaluateHand over a fixed set of seeded random winning hands (closed and open, with dora).
// No outside peer: no Debian package scores riichi hands. BM_EvaluateHand times the engine
// alone; BM_EvaluateHandAgainstOwnReference compares it with the tests' own brute-force
// reference scorer, which splits every hand every possible way, the two taking turns at going
// first on each hand ("reference_ratio" = reference time / engine time): a self-comparison,
// labelled so. Before timing, every hand must be accepted and both must score it alike.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/PeerReporter.h"
#include "mahjong/HandEvaluation.h"
#include "tests/mahjong/RandomHands.h"
#include "tests/mahjong/ReferenceScorer.h"

namespace {

std::atomic<long> allocations{0};

const std::vector<RandomHand>& HandSet() {
    static const std::vector<RandomHand> hands = [] {
        CRandomHandDealer dealer(7919);
        std::vector<RandomHand> dealt;
        for (int i = 0; i < 1024; ++i) dealt.push_back(dealer.Deal());
        return dealt;
    }();
    return hands;
}

// Index of the first hand the engine refuses or scores unlike the brute-force scorer; -1
// when there is none.
int FirstDisagreement() {
    const std::vector<RandomHand>& hands = HandSet();
    CHandResult result;
    for (size_t i = 0; i < hands.size(); ++i) {
        const RandomHand& deal = hands[i];
        if (EvaluateTestHand(result, deal.hand, deal.situation) != EVAL_OK ||
            !ScoresAsReference(result, ReferenceBestScore(deal.hand, deal.situation))) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void BM_EvaluateHand(benchmark::State& state) {
    const std::vector<RandomHand>& hands = HandSet();
    CHandResult result;
    result.c_pai.reserve(16);
    size_t next = 0;
    long before = allocations.load();
    for (auto _ : state) {
        const RandomHand& deal = hands[next];
        next = (next + 1) % hands.size();
        int status = EvaluateTestHand(result, deal.hand, deal.situation);
        if (status != EVAL_OK) {
            state.SkipWithError("EvaluateHand refused a hand of the set");
            break;
        }
        benchmark::DoNotOptimize(result.scalias);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_eval"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EvaluateHand);

void BM_EvaluateHandAgainstOwnReference(benchmark::State& state) {
    const std::vector<RandomHand>& hands = HandSet();
    CHandResult result;
    size_t next = 0;
    double engineSeconds = 0, referenceSeconds = 0;
    bool engineFirst = true;
    const auto timed = [](const auto& run, double& seconds) {
        const auto start = std::chrono::steady_clock::now();
        run();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        const RandomHand& deal = hands[next];
        next = (next + 1) % hands.size();
        const auto engine = [&] {
            benchmark::DoNotOptimize(EvaluateTestHand(result, deal.hand, deal.situation));
        };
        const auto reference = [&] {
            ReferenceScore score = ReferenceBestScore(deal.hand, deal.situation);
            benchmark::DoNotOptimize(score);
        };
        const double before = engineSeconds;
        if (engineFirst) {
            timed(engine, engineSeconds);
            timed(reference, referenceSeconds);
        } else {
            timed(reference, referenceSeconds);
            timed(engine, engineSeconds);
        }
        engineFirst = !engineFirst;
        state.SetIterationTime(engineSeconds - before);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["reference_ratio"] = referenceSeconds / engineSeconds;
}
BENCHMARK(BM_EvaluateHandAgainstOwnReference)->UseManualTime();

}  // namespace

void* operator new(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}

int main(int argc, char** argv) {
    CPeerReporter reporter;
    if (!reporter.Initialize(&argc, argv)) return 1;
    const int disagreement = FirstDisagreement();
    if (disagreement >= 0) {
        std::fprintf(stderr,
                     "hand %d of the set: EvaluateHand refuses it or scores it unlike the "
                     "brute-force reference scorer\n",
                     disagreement);
        return 1;
    }
    std::printf("%zu hands: EvaluateHand and the brute-force reference scorer agree\n",
                HandSet().size());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double engine = reporter.TimeOf("BM_EvaluateHand");
    if (engine > 0) {
        std::printf("EvaluateHand: %.0f evaluations/s (no outside peer; reference_ratio above "
                    "compares it with the tests' own brute-force scorer)\n",
                    1e9 / engine);
    }
    benchmark::Shutdown();
    return 0;
}

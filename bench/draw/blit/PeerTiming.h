#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// Runs blit, then its peer, once per iteration: the blit's time is the iteration time, and the
// counter "ratio" is the peer's total time over the blit's. prepare() runs untimed before each
// of the two, to put back what the previous one changed.
template <class Prepare, class Blit, class Peer>
void TimeAgainstPeer(benchmark::State& state, const Prepare& prepare, const Blit& blit,
                     const Peer& peer) {
    double blitSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        blit();
        benchmark::ClobberMemory();
        const auto middle = std::chrono::steady_clock::now();
        prepare();
        const auto peerStart = std::chrono::steady_clock::now();
        peer();
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(middle - start).count();
        blitSeconds += seconds;
        peerSeconds += std::chrono::duration<double>(end - peerStart).count();
        state.SetIterationTime(seconds);
    }
    state.counters["ratio"] = peerSeconds / blitSeconds;
}

template <class Blit, class Peer>
void TimeAgainstPeer(benchmark::State& state, const Blit& blit, const Peer& peer) {
    TimeAgainstPeer(
        state, [] {}, blit, peer);
}

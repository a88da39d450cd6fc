#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// Runs blit and its peer once per iteration, taking turns at going first, so that neither side
// always finds the caches as the other left them: the blit's time is the iteration time, and
// the counter "ratio" is the peer's total time over the blit's. prepare() runs untimed before
// each of the two, to put back what the previous one changed.
template <class Prepare, class Blit, class Peer>
void TimeAgainstPeer(benchmark::State& state, const Prepare& prepare, const Blit& blit,
                     const Peer& peer) {
    const auto timed = [&prepare](const auto& run) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        run();
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double blitSeconds = 0, peerSeconds = 0;
    bool blitFirst = true;
    for (auto _ : state) {
        double seconds = 0;
        if (blitFirst) {
            seconds = timed(blit);
            peerSeconds += timed(peer);
        } else {
            peerSeconds += timed(peer);
            seconds = timed(blit);
        }
        blitFirst = !blitFirst;
        blitSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ratio"] = peerSeconds / blitSeconds;
}

template <class Blit, class Peer>
void TimeAgainstPeer(benchmark::State& state, const Blit& blit, const Peer& peer) {
    TimeAgainstPeer(
        state, [] {}, blit, peer);
}

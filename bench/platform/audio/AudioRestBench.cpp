// How long a sound waits for the output to take it, from Play until the mixer has rendered its
// first block, on SDL's dummy driver (a device that takes a block every 23 ms, like a sound
// card). BM_FirstSoundAfterRest: the device was closed after the quiet spell and the sound
// has it opened again. Peer BM_FirstSoundOnAPausedDevice: the device stayed open and paused
// and the sound resumes it (the output before it was closed while quiet). Counters
// "wait_ms" (median of the runs), "least_ms", "greatest_ms" and, printed after the runs,
// the ratio of the two medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/PeerReporter.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kFrames = 4410;

// The median wait of each side's runs, for the ratio printed after them.
double g_medianMs[2] = {0, 0};

// Milliseconds from Play until the buffer's play cursor moved; -1 when it did not in 2 s.
double WaitForFirstRender(platform::AudioMixer& mixer) {
    platform::PcmFormat format;
    format.channels = 2;
    format.samplesPerSecond = 44100;
    format.bitsPerSample = 16;
    auto buffer = mixer.CreateBuffer(format, kFrames * 4);
    void* first = nullptr;
    uint32_t size = 0;
    if (buffer->Lock(0, kFrames * 4, &first, &size, nullptr, nullptr) != 0) return -1;
    std::vector<int16_t> samples(size / 2, 1000);
    std::copy(samples.begin(), samples.end(), static_cast<int16_t*>(first));
    buffer->Unlock(first, size, nullptr, 0);
    const Clock::time_point start = Clock::now();
    buffer->Play(false);
    while (Clock::now() - start < std::chrono::seconds(2)) {
        uint32_t play = 0, write = 0;
        buffer->GetCurrentPosition(&play, &write);
        if (play > 0)
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return -1;
}

// Waits until the output rests as the side wants it: closed, or open and paused.
bool WaitForRest(bool closed) {
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(5)) {
        const bool done = closed ? !platform::IsAudioOutputOpen()
                                 : platform::IsAudioOutputOpen() && platform::IsAudioOutputPaused();
        if (done) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

void Run(benchmark::State& state, bool closed) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::SetAudioRestBeforeClose(closed ? 50 : 60 * 1000);
    std::shared_ptr<platform::AudioMixer> mixer = platform::AcquireAudioMixer();
    if (!mixer) {
        state.SkipWithError("no audio output");
        return;
    }
    std::vector<double> waits;
    for (auto _ : state) {
        if (!WaitForRest(closed)) {
            state.SkipWithError("the output did not come to rest");
            break;
        }
        const double ms = WaitForFirstRender(*mixer);
        if (ms < 0) {
            state.SkipWithError("the sound was never rendered");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        waits.push_back(ms);
    }
    mixer.reset();
    platform::ReleaseAudioMixer();
    platform::SetAudioRestBeforeClose(2000);
    if (!waits.empty()) {
        std::sort(waits.begin(), waits.end());
        state.counters["wait_ms"] = waits[waits.size() / 2];
        g_medianMs[closed ? 0 : 1] = waits[waits.size() / 2];
        state.counters["least_ms"] = waits.front();
        state.counters["greatest_ms"] = waits.back();
    }
}

void BM_FirstSoundAfterRest(benchmark::State& state) {
    Run(state, true);
}
BENCHMARK(BM_FirstSoundAfterRest)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_FirstSoundOnAPausedDevice(benchmark::State& state) {
    Run(state, false);
}
BENCHMARK(BM_FirstSoundOnAPausedDevice)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CPeerReporter reporter;
    if (!reporter.Initialize(&argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_medianMs[0] > 0 && g_medianMs[1] > 0) {
        std::printf(
            "First sound after the device was closed: %.2f ms, on a paused device: %.2f ms "
            "(ratio %.2f)\n",
            g_medianMs[0], g_medianMs[1], g_medianMs[0] / g_medianMs[1]);
    }
    benchmark::Shutdown();
    return 0;
}

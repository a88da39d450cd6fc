#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace {

constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kBlock = 1024;  // frames a device callback asks for

// 32 buffers of mixed formats, rates, volumes and pans, all playing looped; each iteration
// renders one device block. The ratio of render time to the audio time it makes is the share
// of one core the mixing costs in real time.
void MixThirtyTwoBuffers(benchmark::State& state) {
    auto mixer = platform::AudioMixer::Create(kOutputRate);
    std::vector<std::shared_ptr<platform::AudioBuffer>> buffers;
    const uint16_t bits[] = {8, 16};
    const uint32_t rates[] = {22050, 44100, 48000, 11025};
    for (int i = 0; i < 32; ++i) {
        platform::PcmFormat format;
        format.channels = uint16_t(1 + i % 2);
        format.bitsPerSample = bits[(i / 2) % 2];
        format.samplesPerSecond = rates[(i / 4) % 4];
        uint32_t bytes = format.AverageBytesPerSecond();  // one second each
        auto buffer = mixer->CreateBuffer(format, bytes);
        void* first = nullptr;
        uint32_t size = 0;
        buffer->Lock(0, bytes, &first, &size, nullptr, nullptr);
        auto* p = static_cast<uint8_t*>(first);
        for (uint32_t b = 0; b < size; ++b) {
            p[b] = uint8_t(b * 31 + i);
        }
        buffer->Unlock(first, size, nullptr, 0);
        buffer->SetVolume(-100 * (i % 10));
        buffer->SetPan(-5000 + 300 * i);
        buffer->Play(true);
        buffers.push_back(buffer);
    }
    std::vector<int16_t> out(kBlock * 2);
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        mixer->Render(out.data(), kBlock);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(out.data());
    }
    double audio = double(state.iterations()) * kBlock / kOutputRate;
    state.counters["render_to_audio_ratio"] = seconds / audio;
}
BENCHMARK(MixThirtyTwoBuffers);

}  // namespace

// The mixer against SDL's own way of doing its job, in the same run with the sides taking
// turns block by block. Times are the render thread's CPU time, so other load on the machine
// does not count; the share of a core is that time over the audio time the blocks hold.
//
// BM_ThirtyTwoEffects: 32 voices as the trainer plays its effects (22,050 Hz 16-bit mono, each
// its own volume), rendered into 44,100 Hz blocks. Peer: SDL's audio stream, one per voice,
// each block summed with SDL_MixAudioFormat. Counters "mixer_core_share" (goal: at most 0.01),
// "peer_core_share" and "peer_ratio" (mixer time over the peer's).
// BM_ThirtyTwoMixedBuffers: 32 looped buffers of mixed formats and four rates (three of them
// resampled); counter "mixer_core_share", no peer.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace {

constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kEffectRate = 22050;
constexpr uint32_t kBlock = 1024;  // frames a device callback asks for
constexpr int kVoices = 32;

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::vector<int16_t> Effect(int voice, uint32_t frames) {
    std::vector<int16_t> samples(frames);
    const double tone = 300.0 + 170.0 * voice;
    for (uint32_t i = 0; i < frames; ++i) {
        samples[i] = int16_t(std::lrint(8000 * std::sin(2 * M_PI * tone * i / kEffectRate)));
    }
    return samples;
}

std::shared_ptr<platform::AudioBuffer> Load(platform::AudioMixer& mixer,
                                            const platform::PcmFormat& format,
                                            const void* bytes, uint32_t size) {
    auto buffer = mixer.CreateBuffer(format, size);
    void* first = nullptr;
    uint32_t got = 0;
    buffer->Lock(0, size, &first, &got, nullptr, nullptr);
    std::memcpy(first, bytes, got);
    buffer->Unlock(first, got, nullptr, 0);
    return buffer;
}

// SDL's way: a stream per voice, its output summed into the block.
class SdlPeer {
public:
    explicit SdlPeer(const std::vector<std::vector<int16_t>>& effects) : m_effects(effects) {
        for (size_t v = 0; v < effects.size(); ++v) {
            m_streams.push_back(
                SDL_NewAudioStream(AUDIO_S16SYS, 1, kEffectRate, AUDIO_S16SYS, 2, kOutputRate));
            m_positions.push_back(0);
        }
        m_scratch.resize(kBlock * 2);
    }
    ~SdlPeer() {
        for (SDL_AudioStream* stream : m_streams) SDL_FreeAudioStream(stream);
    }
    void Render(int16_t* out) {
        std::memset(out, 0, kBlock * 4);
        for (size_t v = 0; v < m_streams.size(); ++v) {
            SDL_AudioStream* stream = m_streams[v];
            const std::vector<int16_t>& effect = m_effects[v];
            while (SDL_AudioStreamAvailable(stream) < int(kBlock * 4)) {
                const uint32_t chunk = kBlock / 2;
                if (m_positions[v] + chunk > effect.size()) m_positions[v] = 0;
                SDL_AudioStreamPut(stream, effect.data() + m_positions[v], int(chunk * 2));
                m_positions[v] += chunk;
            }
            SDL_AudioStreamGet(stream, m_scratch.data(), int(kBlock * 4));
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out),
                               reinterpret_cast<const Uint8*>(m_scratch.data()), AUDIO_S16SYS,
                               kBlock * 4, SDL_MIX_MAXVOLUME - int(v % 10) * 8);
        }
    }

private:
    const std::vector<std::vector<int16_t>>& m_effects;
    std::vector<SDL_AudioStream*> m_streams;
    std::vector<size_t> m_positions;
    std::vector<int16_t> m_scratch;
};

void BM_ThirtyTwoEffects(benchmark::State& state) {
    auto mixer = platform::AudioMixer::Create(kOutputRate);
    platform::PcmFormat format;
    format.channels = 1;
    format.bitsPerSample = 16;
    format.samplesPerSecond = kEffectRate;
    std::vector<std::vector<int16_t>> effects;
    std::vector<std::shared_ptr<platform::AudioBuffer>> buffers;
    for (int v = 0; v < kVoices; ++v) {
        effects.push_back(Effect(v, kEffectRate));  // one second each
        buffers.push_back(
            Load(*mixer, format, effects.back().data(), uint32_t(effects.back().size() * 2)));
        buffers.back()->SetVolume(-100 * (v % 10));
        buffers.back()->SetPan(-5000 + 300 * v);
        buffers.back()->Play(true);
    }
    SdlPeer peer(effects);
    std::vector<int16_t> out(kBlock * 2);
    double mixerSeconds = 0;
    double peerSeconds = 0;
    bool mixerFirst = true;
    for (auto _ : state) {
        // The sides take turns at going first, so neither always finds the cache as the
        // other left it.
        for (int turn = 0; turn < 2; ++turn) {
            const double start = ThreadSeconds();
            if ((turn == 0) == mixerFirst) {
                mixer->Render(out.data(), kBlock);
                mixerSeconds += ThreadSeconds() - start;
            } else {
                peer.Render(out.data());
                peerSeconds += ThreadSeconds() - start;
            }
            benchmark::DoNotOptimize(out.data());
        }
        mixerFirst = !mixerFirst;
    }
    const double audio = double(state.iterations()) * kBlock / kOutputRate;
    state.counters["mixer_core_share"] = mixerSeconds / audio;
    state.counters["peer_core_share"] = peerSeconds / audio;
    state.counters["peer_ratio"] = peerSeconds > 0 ? mixerSeconds / peerSeconds : 0;
}
BENCHMARK(BM_ThirtyTwoEffects);

void BM_ThirtyTwoMixedBuffers(benchmark::State& state) {
    auto mixer = platform::AudioMixer::Create(kOutputRate);
    std::vector<std::shared_ptr<platform::AudioBuffer>> buffers;
    const uint16_t bits[] = {8, 16};
    const uint32_t rates[] = {22050, 44100, 48000, 11025};
    for (int i = 0; i < kVoices; ++i) {
        platform::PcmFormat format;
        format.channels = uint16_t(1 + i % 2);
        format.bitsPerSample = bits[(i / 2) % 2];
        format.samplesPerSecond = rates[(i / 4) % 4];
        const uint32_t bytes = format.AverageBytesPerSecond();  // one second each
        std::vector<uint8_t> data(bytes);
        for (uint32_t b = 0; b < bytes; ++b) data[b] = uint8_t(b * 31 + i);
        buffers.push_back(Load(*mixer, format, data.data(), bytes));
        buffers.back()->SetVolume(-100 * (i % 10));
        buffers.back()->SetPan(-5000 + 300 * i);
        buffers.back()->Play(true);
    }
    std::vector<int16_t> out(kBlock * 2);
    double seconds = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        mixer->Render(out.data(), kBlock);
        seconds += ThreadSeconds() - start;
        benchmark::DoNotOptimize(out.data());
    }
    const double audio = double(state.iterations()) * kBlock / kOutputRate;
    state.counters["mixer_core_share"] = seconds / audio;
}
BENCHMARK(BM_ThirtyTwoMixedBuffers);

}  // namespace

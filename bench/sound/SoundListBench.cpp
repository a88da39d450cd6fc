// The sound list loaded as the program loads it before its first frame (a CSeList made on the
// offline mixer), from the built audio.qzd and from audio.qzd at its costliest within the
// README's bounds. Its sounds: waves of MPEG layer III at 16 kHz, one channel and the highest bit
// rate (the dearest codec taken, at its dearest), each decoding to just under the 16 MiB cut.
// Argument 1: the list's rows on five such waves in turn, as many as an archive holds: two fill
// the 32 MiB the effects may hold, and the others are refused once they go past it. Argument 2:
// every row on one such wave, which the list decodes once. The peers are the built list
// (argument 0) and the outside one, BM_DecoderLibrary: the decoder library (libsndfile) alone
// reading one such wave whole into memory, what its samples cost to decode. Each load runs in
// a process of its own. Counters "load_ms" (median of the runs), "least_ms", "greatest_ms",
// "held_mb" (the samples the list holds); printed after the runs, each costly list against
// the built one and against the library (the list on five waves holds two waves' samples). The
// goal: the costliest list loads within a second, so that the title (some 0.5 s with the
// built data) shows within 2 s.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/ForkedRun.h"
#include "bench/PeerReporter.h"
#include "bench/Spread.h"
#include "data/ArchiveReader.h"
#include "data/FilePath.h"
#include "platform/Files.h"
#include "platform/audio/AudioDevice.h"
#include "sound/SeList.h"
#include "tests/data/ArchiveImages.h"
#include "tests/sound/WaveBytes.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr int kRate = 16000;
// Samples a wave holds: 16-bit samples just under the 16 MiB cut.
constexpr sf_count_t kSamples = (16 << 20) / 2 - 4096;
constexpr int kCostlyWaves = 5;

double g_medianMs[3] = {0, 0, 0};
double g_libraryMs = 0;

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A wave of MPEG layer III frames of noise at the highest bit rate the encoder gives, made
// through a file of the encoder's own; empty when the library cannot write MPEG audio.
Bytes CostlyWave(const std::filesystem::path& scratch) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(scratch.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return {};
    int mode = SF_BITRATE_MODE_CONSTANT;
    sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    double level = 0.0;
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    std::vector<short> block(1 << 16);
    std::uint32_t noise = 1;
    for (sf_count_t done = 0; done < kSamples;) {
        const sf_count_t count = std::min<sf_count_t>(block.size(), kSamples - done);
        for (sf_count_t i = 0; i < count; ++i) {
            noise = noise * 1664525u + 1013904223u;
            block[i] = static_cast<short>(noise >> 16);
        }
        sf_writef_short(file, block.data(), count);
        done += count;
    }
    sf_close(file);
    return wavebytes::Mp3Wave(ReadFile(scratch));
}

// The program folder of a run: the built parameter archive and an audio archive of the kind.
class SoundFolder {
public:
    explicit SoundFolder(int kind) {
        namespace fs = std::filesystem;
        const fs::path built = platform::ToNativePath(platform::ExecutableFolder());
        if (!m_folder.IsMade()) return;
        fs::create_symlink(built / "param.qzd", m_folder.Native() / "param.qzd");
        if (kind == 0) {
            fs::create_symlink(built / "audio.qzd", m_folder.Native() / "audio.qzd");
            program = m_folder.Program();
            return;
        }
        const Bytes wave = CostlyWave(m_folder.Native() / "costly.mp3");
        if (wave.empty()) return;
        const int waves = kind == 1 ? kCostlyWaves : 1;
        const Bytes image =
            PackWithRows(ReadFile(built / "audio.qzd"), [&](auto& bodies, auto& rows) {
                const std::size_t first = bodies.size();
                for (int i = 0; i < waves; ++i) bodies.push_back(wave);
                std::size_t turn = 0;
                for (IndexRow& row : rows) {
                    if (row.name.ends_with(".wav")) row = {row.name, first + turn++ % waves, 0};
                }
            });
        if (image.size() > kLargestArchive) return;
        std::ofstream(m_folder.Native() / "audio.qzd", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
        program = m_folder.Program();
    }
    std::string program;  // empty when it could not be made

private:
    BenchFolder m_folder{"mjsounds"};
};

// What one load of the list in a fresh process gives.
struct Load {
    double milliseconds = 0;
    std::uint64_t heldBytes = 0;
};

void BM_SoundList(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const SoundFolder folder(kind);
    if (folder.program.empty()) {
        state.SkipWithError("the sounds could not be made");
        return;
    }
    std::vector<double> loads;
    Load load;
    for (auto _ : state) {
        // Each load in a process of its own, as the program loads the list once, into memory
        // it has not touched before.
        const bool loaded = RunForked(load, [&folder](Load& made) {
            platform::SelectAudioBackend(platform::AudioBackend::OFFLINE);
            std::shared_ptr<platform::AudioMixer> mixer = platform::AcquireAudioMixer();
            SetBaseDirectory(folder.program.c_str());
            const Clock::time_point start = Clock::now();
            CSeList list;
            made.milliseconds =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            made.heldBytes = list.GetHeldBytes();
            return mixer != nullptr;
        });
        if (!loaded) {
            state.SkipWithError("the list did not load");
            return;
        }
        state.SetIterationTime(load.milliseconds / 1000.0);
        loads.push_back(load.milliseconds);
    }
    const Spread spread = SpreadOf(loads);
    state.counters["load_ms"] = spread.median;
    state.counters["least_ms"] = spread.least;
    state.counters["greatest_ms"] = spread.greatest;
    state.counters["held_mb"] = static_cast<double>(load.heldBytes) / (1 << 20);
    g_medianMs[kind] = spread.median;
}
BENCHMARK(BM_SoundList)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The decoder library alone reads one costly wave's MPEG frames whole into memory.
void BM_DecoderLibrary(benchmark::State& state) {
    const BenchFolder folder("mjdecode");
    const std::filesystem::path costly = folder.Native() / "costly.mp3";
    if (!folder.IsMade() || CostlyWave(costly).empty()) {
        state.SkipWithError("the wave could not be made");
        return;
    }
    std::vector<double> decodes;
    double milliseconds = 0;
    for (auto _ : state) {
        const bool decoded = RunForked(milliseconds, [&costly](double& made) {
            const Clock::time_point start = Clock::now();
            SF_INFO info{};
            SNDFILE* file = sf_open(costly.c_str(), SFM_READ, &info);
            if (file == nullptr) return false;
            std::vector<short> samples(kSamples + 4096);
            sf_count_t got = 0;
            while (got < static_cast<sf_count_t>(samples.size())) {
                const sf_count_t n = sf_readf_short(file, samples.data() + got,
                                                    static_cast<sf_count_t>(samples.size()) - got);
                if (n <= 0) break;
                got += n;
            }
            sf_close(file);
            made = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            return got >= kSamples;
        });
        if (!decoded) {
            state.SkipWithError("the wave did not decode");
            return;
        }
        state.SetIterationTime(milliseconds / 1000.0);
        decodes.push_back(milliseconds);
    }
    const Spread spread = SpreadOf(decodes);
    state.counters["load_ms"] = spread.median;
    state.counters["least_ms"] = spread.least;
    state.counters["greatest_ms"] = spread.greatest;
    g_libraryMs = spread.median;
}
BENCHMARK(BM_DecoderLibrary)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CPeerReporter reporter;
    if (!reporter.Initialize(&argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* kinds[] = {"", "on five costly waves", "on one costly wave"};
    // The waves' worth of samples each costly list decodes: the 32 MiB bound holds two.
    const int decodedWaves[] = {0, 2, 1};
    for (int kind = 1; kind < 3; ++kind) {
        if (g_medianMs[0] > 0 && g_medianMs[kind] > 0) {
            std::printf("The sound list %s: %.0f ms, the built one: %.0f ms (ratio %.1f)\n",
                        kinds[kind], g_medianMs[kind], g_medianMs[0],
                        g_medianMs[kind] / g_medianMs[0]);
        }
        if (g_libraryMs > 0 && g_medianMs[kind] > 0) {
            const double library = g_libraryMs * decodedWaves[kind];
            std::printf("The sound list %s against libsndfile decoding its %d wave(s): %.0f ms "
                        "(ratio %.2f)\n",
                        kinds[kind], decodedWaves[kind], library, g_medianMs[kind] / library);
        }
    }
    benchmark::Shutdown();
    return 0;
}

// The sound list loaded as the program loads it before its first frame (a CSeList made on the
// offline mixer), from the built audio.qzd and from audio.qzd at its costliest within the
// README's bounds. The costly sounds are MPEG layer I frames of noise at 32 kbit/s, 48 kHz, one
// channel: 24 bytes of samples for each byte of data, the most of any MPEG audio, and the
// dearest samples to decode of any codec taken (the decoder takes the frames for broken ones).
// The argument says how the rows lie on them:
//   1  every row on one body decoding past the 16 MiB cut of one sound, which the list decodes
//      once;
//   2  the rows in turn on two such bodies, filling the 32 MiB the effects may hold together;
//   3  every effect past the room, each on a body of its own: the bodies of the first two effects
//      the list loads just over 8 MiB each, every other one past the cut (63 MB, within the
//      64 MiB of an archive), so that each later effect goes past the room left;
//   4  the bodies of 3 as loose files beside the program, in place of the archive's.
// Each load runs in a process of its own. The peers: the built list (argument 0), and the outside
// one, BM_DecoderLibrary with the same argument: the decoder library (libsndfile) alone decoding
// the same bodies whole into memory, each body once, in a process of its own. Counters "load_ms"
// (median of the runs), "least_ms", "greatest_ms", "held_mb" (the samples the list holds) and
// "decoded_mb" (those it decoded, kept and refused together); printed after the runs, each list
// against the built one and against the library decoding its bodies. The goal: the title
// within 2 s on a quiet machine whatever the sounds (some 0.2 s with the built data); the
// list's share of that is what is timed here, about a second at its costliest.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/ForkedRun.h"
#include "bench/PeerReporter.h"
#include "bench/Spread.h"
#include "data/ArchiveReader.h"
#include "data/DataFile.h"
#include "data/FilePath.h"
#include "platform/Files.h"
#include "platform/audio/AudioDevice.h"
#include "sound/SeList.h"
#include "tests/data/ArchiveImages.h"
#include "tests/sound/WaveBytes.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr int kKinds = 5;
constexpr int kLooseKind = 4;
// The peer decodes a list's bodies whole: 89 bodies past the cut take some 40 s.
constexpr std::chrono::seconds kLibraryLimit{600};

double g_listMs[kKinds] = {};
double g_decodedMb[kKinds] = {};
double g_libraryMs[kKinds] = {};

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A body of layer I frames of noise decoding just past `bytes` bytes of samples.
Bytes NoiseBody(std::uint32_t bytes, std::uint32_t seed) {
    return wavebytes::LayerIStream(bytes / wavebytes::kLayerISampleBytes + 1, seed);
}

// The audio archive's entry names of the list's effects, in the order the list loads them.
std::vector<std::string> EffectEntries(const fs::path& built) {
    const std::string oldBase = GetBaseDirectory();
    SetBaseDirectory(platform::FromNativePath(built.string()).c_str());
    CDataFile list;
    const bool read = list.Read(CSeList::kListFile) == READ_OK;
    SetBaseDirectory(oldBase.c_str());
    if (!read) return {};
    std::map<std::int32_t, std::string> named;
    std::istringstream lines(std::string(list.GetData(), list.GetData() + list.GetSize()));
    const std::string folder = "audio\\";
    for (std::string line; std::getline(lines, line);) {
        const std::size_t comma = line.find(',');
        if (line.rfind(folder, 0) != 0 || comma == std::string::npos) continue;
        named[std::atoi(line.c_str() + comma + 1)] =
            line.substr(folder.size(), comma - folder.size());
    }
    std::vector<std::string> entries;
    for (int effect = 0; effect < CSeList::kEffectCount; ++effect) {
        const auto found = named.find(CSeList::ListNumberOf(effect));
        if (found != named.end() &&
            std::find(entries.begin(), entries.end(), found->second) == entries.end()) {
            entries.push_back(found->second);
        }
    }
    return entries;
}

// The bodies of a kind, and the body of each effect's entry (by the load order of the list).
struct Layout {
    std::vector<Bytes> bodies;
    std::vector<std::size_t> bodyOfEntry;
};

Layout LayoutOf(int kind, std::size_t entries) {
    constexpr std::uint32_t kCut = 16u << 20;
    Layout layout;
    if (kind == 1 || kind == 2) {
        for (int i = 0; i < kind; ++i) layout.bodies.push_back(NoiseBody(kCut, 7 + i));
        for (std::size_t i = 0; i < entries; ++i) layout.bodyOfEntry.push_back(i % kind);
        return layout;
    }
    const Bytes first = NoiseBody(kCut / 2, 7);
    const Bytes other = NoiseBody(kCut, 8);
    for (std::size_t i = 0; i < entries; ++i) {
        layout.bodies.push_back(i < 2 ? first : other);
        layout.bodyOfEntry.push_back(i);
    }
    return layout;
}

// The program folder of a run: the built parameter archive and the sounds of the kind.
class SoundFolder {
public:
    explicit SoundFolder(int kind) {
        const fs::path built = platform::ToNativePath(platform::ExecutableFolder());
        if (!m_folder.IsMade()) return;
        fs::create_symlink(built / "param.qzd", m_folder.Native() / "param.qzd");
        if (kind == 0) {
            fs::create_symlink(built / "audio.qzd", m_folder.Native() / "audio.qzd");
            program = m_folder.Program();
            return;
        }
        const std::vector<std::string> entries = EffectEntries(built);
        if (entries.empty()) return;
        const Layout layout = LayoutOf(kind, entries.size());
        if (kind == kLooseKind) {
            fs::create_symlink(built / "audio.qzd", m_folder.Native() / "audio.qzd");
            for (std::size_t i = 0; i < entries.size(); ++i) {
                std::string path = "audio/" + entries[i];
                std::replace(path.begin(), path.end(), '\\', '/');
                WriteFile(m_folder.Native() / path, layout.bodies[layout.bodyOfEntry[i]]);
            }
            program = m_folder.Program();
            return;
        }
        const Bytes image =
            PackWithRows(ReadFile(built / "audio.qzd"), [&](auto& bodies, auto& rows) {
                const std::size_t first = bodies.size();
                bodies.insert(bodies.end(), layout.bodies.begin(), layout.bodies.end());
                for (IndexRow& row : rows) {
                    const auto at = std::find(entries.begin(), entries.end(), row.name);
                    if (at == entries.end()) continue;
                    row = {row.name, first + layout.bodyOfEntry[at - entries.begin()], 0};
                }
            });
        if (image.size() > kLargestArchive) return;
        WriteFile(m_folder.Native() / "audio.qzd", image);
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
    std::uint64_t decodedBytes = 0;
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
            made.decodedBytes = list.GetDecodedBytes();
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
    g_decodedMb[kind] = static_cast<double>(load.decodedBytes) / (1 << 20);
    state.counters["decoded_mb"] = g_decodedMb[kind];
    g_listMs[kind] = spread.median;
}
BENCHMARK(BM_SoundList)
    ->DenseRange(0, kKinds - 1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The decoder library alone decodes every body of a kind whole into memory, from files of
// their own.
void BM_DecoderLibrary(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const BenchFolder folder("mjdecode");
    const std::vector<std::string> entries =
        EffectEntries(platform::ToNativePath(platform::ExecutableFolder()));
    if (!folder.IsMade() || entries.empty()) {
        state.SkipWithError("the bodies could not be made");
        return;
    }
    std::vector<fs::path> files;
    {
        const Layout layout = LayoutOf(kind, entries.size());
        for (const Bytes& body : layout.bodies) {
            files.push_back(folder.Native() / (std::to_string(files.size()) + ".mp3"));
            WriteFile(files.back(), body);
        }
    }
    std::vector<double> decodes;
    double milliseconds = 0;
    for (auto _ : state) {
        const bool decoded = RunForked(
            milliseconds,
            [&files](double& made) {
                const Clock::time_point start = Clock::now();
                std::vector<short> block(1 << 16);
                for (const fs::path& path : files) {
                    SF_INFO info{};
                    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
                    if (file == nullptr) return false;
                    std::vector<short> samples;
                    for (sf_count_t n; (n = sf_read_short(file, block.data(), 1 << 16)) > 0;) {
                        samples.insert(samples.end(), block.begin(), block.begin() + n);
                    }
                    sf_close(file);
                    if (samples.empty()) return false;
                }
                made = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                return true;
            },
            kLibraryLimit);
        if (!decoded) {
            state.SkipWithError("the bodies did not decode");
            return;
        }
        state.SetIterationTime(milliseconds / 1000.0);
        decodes.push_back(milliseconds);
    }
    const Spread spread = SpreadOf(decodes);
    state.counters["load_ms"] = spread.median;
    state.counters["least_ms"] = spread.least;
    state.counters["greatest_ms"] = spread.greatest;
    g_libraryMs[kind] = spread.median;
}
BENCHMARK(BM_DecoderLibrary)
    ->DenseRange(1, 3)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    CPeerReporter reporter;
    if (!reporter.Initialize(&argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* kinds[kKinds] = {"", "on one layer I body at the cut",
                                 "on two layer I bodies filling the room",
                                 "of every effect past the room, each on a body of its own",
                                 "of every effect past the room, as loose files"};
    for (int kind = 1; kind < kKinds; ++kind) {
        if (g_listMs[kind] <= 0) continue;
        if (g_listMs[0] > 0) {
            std::printf("The sound list %s: %.0f ms, the built one: %.0f ms (ratio %.1f)\n",
                        kinds[kind], g_listMs[kind], g_listMs[0], g_listMs[kind] / g_listMs[0]);
        }
        // The loose files are the bodies of the archive's list.
        const double library = g_libraryMs[kind == kLooseKind ? 3 : kind];
        if (library > 0) {
            std::printf(
                "The sound list %s (%.1f MiB decoded) against libsndfile decoding its "
                "bodies whole: %.0f ms (ratio %.2f)\n",
                kinds[kind], g_decodedMb[kind], library, g_listMs[kind] / library);
        }
    }
    benchmark::Shutdown();
    return 0;
}

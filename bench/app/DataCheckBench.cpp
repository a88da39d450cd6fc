// The start-up check of the data files (CheckDataFiles), wall time of one check, against its
// floor in the same run: the same four files read whole with plain read(2), which no check of
// them can beat. Cases (the argument):
//   0 the files the build writes;
//   1 the three archives each just under the largest size the check takes (64 MiB), in the
//     entries the program reads: big pictures stored plain, long sounds, texts near 1 MiB;
//   2 param.qzd with 10,000 text names nothing reads, sharing one body of some 1 KB that
//     inflates to 1 MiB (it kept the previous check busy for 398 s);
//   3 the image set's rows sharing one 4096 x 4096 picture (refused: too large together);
//   4 the built files, and beside them loose files of the names the program reads: in the
//     pictures' and the sounds' folders nearly as much as the check takes of a folder
//     (64 MiB), big pictures stored plain and long sounds; the texts with long comments, each
//     near 1 MiB, the longest a text may be.
// Counters: "check_ms" and "floor_ms" (medians of the runs; the floor reads the loose files too),
// "floor_share" (check over floor),
// "budget_share" (check over its goal of 1 s) and "archives_mb", the three archives' size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "app/DataCheck.h"
#include "app/Entry.h"
#include "bench/BenchFiles.h"
#include "bench/Spread.h"
#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/CompressedBuffer.h"
#include "data/FilePath.h"
#include "data/ParamTable.h"
#include "platform/Files.h"
#include "tests/data/ArchiveImages.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr double kGoalMs = 1000;
constexpr std::uint64_t kNearlyLargest = std::uint64_t{63} << 20;
const char* const kDataFiles[] = {"audio.qzd", "image.qzd", "param.qzd", "qzs.dat"};

fs::path BuiltFolder() {
    return platform::ToNativePath(platform::ExecutableFolder());
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The built archive packed again, as the build packs it, with `change` made to its entries.
Bytes Changed(const std::string& file,
              const std::function<void(std::vector<ArchiveInput>&)>& change) {
    return RepackedArchive(ReadBytes(BuiltFolder() / file), change);
}

// A PCM wave of `bytes` bytes of silence.
Bytes SilentWave(std::uint32_t bytes) {
    // Mono, 16 bits, 22050 frames a second.
    const std::uint8_t head[] = {'R', 'I', 'F',  'F',  0,   0,   0,    0,    'W', 'A', 'V',
                                 'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                 1,   0,   0x22, 0x56, 0,   0,   0x44, 0xAC, 0,   0,   2,
                                 0,   16,  0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
    Bytes wave(sizeof head + bytes, 0);
    std::copy(std::begin(head), std::end(head), wave.begin());
    WriteLittle32(wave.data() + 4, 36 + bytes);
    WriteLittle32(wave.data() + 40, bytes);
    return wave;
}

// Entries of the kind chosen, each made `each` bytes larger (of the same kind), until the
// archive is close to the largest the check takes.
void Enlarge(std::vector<ArchiveInput>& entries, std::uint64_t total, const std::string& ending,
             const std::function<Bytes(std::uint64_t)>& make) {
    for (ArchiveInput& entry : entries) {
        if (total >= kNearlyLargest) break;
        if (!entry.name.ends_with(ending)) continue;
        const std::uint64_t room = kNearlyLargest - total;
        Bytes bigger = make(std::min<std::uint64_t>(room, 16u << 20));
        if (bigger.size() <= entry.content.size()) continue;
        total += bigger.size() - entry.content.size();
        entry.content = std::move(bigger);
    }
}

std::uint64_t SizeOf(const std::vector<ArchiveInput>& entries) {
    std::uint64_t total = 0;
    for (const ArchiveInput& entry : entries) total += entry.content.size() + entry.name.size() + 9;
    return total;
}

// The text with comment lines of noise after it, `bytes` long in all.
Bytes LongText(Bytes text, std::uint64_t bytes) {
    std::mt19937 random(7);
    while (text.size() + 80 < bytes) {
        const std::string line = "// ";
        text.insert(text.end(), line.begin(), line.end());
        for (int i = 0; i < 70; ++i) text.push_back(static_cast<std::uint8_t>('a' + random() % 26));
        text.push_back('\r');
        text.push_back('\n');
    }
    return text;
}

// Loose files in `folder` beside the program for the entries of the archive named after it
// that end with `ending`, each made from its entry by `make` with the room left (16 MiB at most),
// until they are nearly as large together as the check takes of a folder.
void PutLoose(const fs::path& program, const std::string& folder, const std::string& ending,
              const std::function<Bytes(const Bytes& entry, std::uint64_t room)>& make) {
    std::vector<ArchiveInput> entries;
    ReadArchiveImage(ReadBytes(BuiltFolder() / (folder + ".qzd")), entries);
    std::uint64_t total = 0;
    for (const ArchiveInput& entry : entries) {
        if (!entry.name.ends_with(ending)) continue;
        const Bytes bytes =
            make(entry.content, std::min<std::uint64_t>(kNearlyLargest - total, 16u << 20));
        if (total + bytes.size() > kNearlyLargest) break;
        total += bytes.size();
        const fs::path path = program / folder / platform::ToNativePath(entry.name);
        fs::create_directories(path.parent_path());
        WriteBytes(path, bytes);
    }
}

// The data files of one case in a folder of their own.
class CaseFolder {
public:
    explicit CaseFolder(int which) : m_files("mjcheck"), m_folder(m_files.Native()) {
        if (!m_files.IsMade()) return;
        for (const char* name : kDataFiles) fs::copy_file(BuiltFolder() / name, m_folder / name);
        switch (which) {
            case 1: {
                auto pictures = Changed("image.qzd", [](std::vector<ArchiveInput>& e) {
                    Enlarge(e, SizeOf(e), ".psd", [](std::uint64_t room) {
                        const auto side = static_cast<std::uint32_t>(std::sqrt(double(room) / 4));
                        return FlatPicture(std::min<std::uint32_t>(side, 2000),
                                           std::min<std::uint32_t>(side, 2000), false);
                    });
                });
                WriteBytes(m_folder / "image.qzd", pictures);
                WriteBytes(m_folder / "audio.qzd",
                           Changed("audio.qzd", [](std::vector<ArchiveInput>& e) {
                               Enlarge(e, SizeOf(e), ".wav", [](std::uint64_t room) {
                                   return SilentWave(static_cast<std::uint32_t>(
                                       std::min<std::uint64_t>(room, 1u << 20)));
                               });
                           }));
                WriteBytes(
                    m_folder / "param.qzd", Changed("param.qzd", [](std::vector<ArchiveInput>& e) {
                        for (ArchiveInput& entry : e) {
                            if (entry.name.ends_with(".txt"))
                                entry.content = LongText(entry.content, kLongestExpandedText - 100);
                        }
                    }));
                break;
            }
            case 2: {
                const Bytes text = CompressedText(std::string(kLongestExpandedText - 1, ' '));
                WriteBytes(
                    m_folder / "param.qzd",
                    PackWithRows(ReadBytes(BuiltFolder() / "param.qzd"),
                                 [&](std::vector<Bytes>& bodies, std::vector<IndexRow>& rows) {
                                     bodies.push_back(text);
                                     for (int i = 0; i < 10000; ++i) {
                                         rows.push_back({"extra\\" + std::to_string(i) + ".txt",
                                                         bodies.size() - 1, 0});
                                     }
                                 }));
                break;
            }
            case 4:
                PutLoose(m_folder, "image", ".psd", [](const Bytes&, std::uint64_t room) {
                    const auto side = static_cast<std::uint32_t>(std::sqrt(double(room) / 4));
                    return FlatPicture(std::min<std::uint32_t>(side, 2000),
                                       std::min<std::uint32_t>(side, 2000), false);
                });
                PutLoose(m_folder, "audio", ".wav", [](const Bytes&, std::uint64_t room) {
                    return SilentWave(
                        static_cast<std::uint32_t>(std::min<std::uint64_t>(room, 1u << 20) - 44));
                });
                // A text is held to the longest an inflated one may be, loose or not.
                PutLoose(m_folder, "param", ".txt", [](const Bytes& text, std::uint64_t room) {
                    return LongText(text, std::min<std::uint64_t>(room, kLongestExpandedText - 100));
                });
                break;
            case 3: {
                std::vector<Bytes> bodies{FlatPicture(4096, 4096)};
                std::vector<IndexRow> rows;
                for (const ArchiveInput& entry :
                     StoredArchiveEntries(ReadBytes(BuiltFolder() / "image.qzd"))) {
                    rows.push_back({entry.name, 0, 0});
                }
                WriteBytes(m_folder / "image.qzd", PackRows(bodies, rows));
                break;
            }
            default:
                break;
        }
        ready = true;
    }
    std::string Program() const { return m_files.Program(); }
    const fs::path& Native() const { return m_folder; }

    bool ready = false;

private:
    BenchFolder m_files;
    const fs::path m_folder;
};

// The floor: every file of the folder (the four, and the loose files) read whole with read(2).
double ReadFloorMs(const fs::path& folder) {
    const Clock::time_point start = Clock::now();
    std::vector<char> buffer(1 << 20);
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder)) {
        if (!file.is_regular_file()) continue;
        const int handle = open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
        while (read(handle, buffer.data(), buffer.size()) > 0) {
        }
        close(handle);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_StartCheck(benchmark::State& state) {
    const CaseFolder folder(static_cast<int>(state.range(0)));
    if (!folder.ready) {
        state.SkipWithError("the case's files could not be made");
        return;
    }
    const int expected = state.range(0) == 3 ? EXIT_DATA_BROKEN : EXIT_NORMAL;
    std::vector<double> checks;
    std::vector<double> floors;
    for (auto _ : state) {
        // As a start does: the archives' indexes and kept files are the process's, made anew.
        CloseKeptArchives();
        ArchiveIndexCache().clear();
        CParamTable::Unload();
        SetBaseDirectory(folder.Program().c_str());
        std::string box;
        const Clock::time_point start = Clock::now();
        const int code = CheckDataFiles(folder.Program(), box);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (code != expected) {
            state.SkipWithError(
                ("the check ended with " + std::to_string(code) + ": " + box).c_str());
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        checks.push_back(ms);
        floors.push_back(ReadFloorMs(folder.Native()));
    }
    CloseKeptArchives();
    ArchiveIndexCache().clear();
    CParamTable::Unload();
    SetBaseDirectoryToExecutable();
    std::uintmax_t archives = 0;
    for (const char* name : kDataFiles) {
        if (std::string(name) != "qzs.dat") archives += fs::file_size(folder.Native() / name);
    }
    const Spread spread = SpreadOf(checks);
    const double check = spread.median;
    const double floor = SpreadOf(floors).median;
    state.counters["check_ms"] = check;
    state.counters["check_max_ms"] = spread.greatest;
    state.counters["floor_ms"] = floor;
    state.counters["floor_share"] = floor > 0 ? check / floor : 0;
    state.counters["budget_share"] = check / kGoalMs;
    state.counters["archives_mb"] = static_cast<double>(archives) / (1 << 20);
}
BENCHMARK(BM_StartCheck)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

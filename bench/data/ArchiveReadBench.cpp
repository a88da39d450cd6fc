// Reading one entry of a packed archive whose index is cached, against reading the same bytes
// from a loose file as the peer. The archive holds many entries: a read must cost one index
// lookup, not a scan of the names.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/ArchiveWriter.h"
#include "data/DataFile.h"
#include "data/FilePath.h"
#include "platform/Files.h"

namespace {

namespace fs = std::filesystem;

struct Archive {
    fs::path folder;
    int entries = 0;
    explicit Archive(int count) : entries(count) {
        std::string pattern = (fs::temp_directory_path() / "mjbenchXXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder = pattern;
        std::vector<ArchiveInput> inputs;
        for (int i = 0; i < count; ++i) {
            char name[64];
            std::snprintf(name, sizeof(name), "folder%02d\\image%05d.kga", i % 20, i);
            inputs.push_back({name, std::vector<std::uint8_t>(4096, static_cast<std::uint8_t>(i))});
        }
        std::vector<std::uint8_t> image;
        std::string failed;
        BuildArchive(inputs, TextPacking::STORED, image, failed);
        fs::create_directories(folder / "game");
        std::ofstream(folder / "game" / "image.qzd", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
        fs::create_directories(folder / "game" / "loose");
        std::ofstream(folder / "game" / "loose" / "one.kga", std::ios::binary)
            .write(reinterpret_cast<const char*>(inputs[0].content.data()), 4096);
    }
    ~Archive() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void UseAsBase() const {
        SetBaseDirectory((platform::FromNativePath(folder.string()) + "\\game").c_str());
    }
};

void ArchiveEntryRead(benchmark::State& state) {
    const Archive archive(static_cast<int>(state.range(0)));
    archive.UseAsBase();
    CDataFile file;
    int i = 0;
    char name[64];
    for (auto _ : state) {
        std::snprintf(name, sizeof(name), "image\\folder%02d\\image%05d.kga", i % 20, i);
        if (file.Read(name) != READ_OK) {
            state.SkipWithError("entry not read");
            break;
        }
        benchmark::DoNotOptimize(file.GetData());
        i = (i + 7919) % archive.entries;
    }
}
BENCHMARK(ArchiveEntryRead)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void LooseFileReadPeer(benchmark::State& state) {
    const Archive archive(1);
    archive.UseAsBase();
    CDataFile file;
    for (auto _ : state) {
        if (file.Read("loose\\one.kga") != READ_OK) {
            state.SkipWithError("loose file not read");
            break;
        }
        benchmark::DoNotOptimize(file.GetData());
    }
}
BENCHMARK(LooseFileReadPeer)->Unit(benchmark::kMicrosecond);

}  // namespace

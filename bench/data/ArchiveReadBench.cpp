// Reading one entry of a packed archive whose index is cached, against reading the same bytes
// from a loose file as the peer. The archive holds many entries: a read must cost one index
// lookup, not a scan of the names.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "data/ArchiveWriter.h"
#include "data/DataFile.h"
#include "data/FilePath.h"
#include "platform/Files.h"

namespace {

namespace fs = std::filesystem;

struct Archive {
    BenchFolder files{"mjbench"};
    fs::path folder = files.Native();
    int entries = 0;
    explicit Archive(int count) : entries(count) {
        if (!files.IsMade()) {
            std::abort();
        }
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
    void UseAsBase() const {
        SetBaseDirectory((platform::FromNativePath(folder.string()) + "\\game").c_str());
    }
};

// True when the file holds the 4096 bytes of value `fill` that entry `fill` was packed with.
bool HoldsEntry(CDataFile& file, int fill) {
    const std::uint8_t* data = file.GetData();
    return file.GetSize() == 4096 && data != nullptr &&
           std::all_of(data, data + 4096, [fill](std::uint8_t byte) {
               return byte == static_cast<std::uint8_t>(fill);
           });
}

void ArchiveEntryRead(benchmark::State& state) {
    const Archive archive(static_cast<int>(state.range(0)));
    archive.UseAsBase();
    CDataFile file;
    int i = 0;
    int last = -1;
    char name[64];
    for (auto _ : state) {
        std::snprintf(name, sizeof(name), "image\\folder%02d\\image%05d.kga", i % 20, i);
        if (file.Read(name) != READ_OK) {
            state.SkipWithError("entry not read");
            return;
        }
        benchmark::DoNotOptimize(file.GetData());
        last = i;
        i = (i + 7919) % archive.entries;
    }
    // The bytes of the last read, checked outside the timing.
    if (last >= 0 && !HoldsEntry(file, last)) {
        state.SkipWithError("the entry read holds other bytes than were packed");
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
            return;
        }
        benchmark::DoNotOptimize(file.GetData());
    }
    if (!HoldsEntry(file, 0)) {
        state.SkipWithError("the loose file holds other bytes than were written");
    }
}
BENCHMARK(LooseFileReadPeer)->Unit(benchmark::kMicrosecond);

}  // namespace

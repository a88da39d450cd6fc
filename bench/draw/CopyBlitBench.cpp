// Same-type 32-bit copy and the copy of an alpha frame to an X back plane, against memcpy of
// the same frame in the same iteration; the counter "ratio" is memcpy time / blit time.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/draw/PeerTiming.h"
#include "draw/SurfaceInfo.h"
#include "draw/blit/BlendTables.h"
#include "draw/blit/BlitLoop.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ClipBlit.h"

namespace {

// 1024 x 768 pixels at 4 bytes each is a 3 MiB frame.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Frame {
    explicit Frame(int type) : pixels(size_t(kWidth) * kHeight * 4) {
        // The pitch is exactly kWidth * 4, so rows lie back to back with no padding.
        info.SetMemory(pixels.data(), kWidth * 4, SIZE{kWidth, kHeight}, type);
    }
    std::vector<uint8_t> pixels;
    CSurfaceInfo info;
};

void CompareWithMemcpy(benchmark::State& state, int destinationType, bool generic) {
    Frame source(ARGB8888), destination(destinationType);
    // Random bytes from a fixed seed put varied alpha values into every source pixel.
    std::mt19937 random(1);
    for (uint8_t& b : source.pixels) {
        b = static_cast<uint8_t>(random());
    }
    std::vector<uint8_t> peer(source.pixels.size());
    // The generic-only setting is put back to false after timing, so the benchmarks that follow
    // start from the default path.
    SetGenericBlitOnly(generic);
    BlitPosition position;
    TimeAgainstPeer(
        state, [&] { destination.info.EffectBlit(0, &source.info, &position, nullptr); },
        [&] { std::memcpy(peer.data(), source.pixels.data(), peer.size()); });
    SetGenericBlitOnly(false);
    // Counts the 3 MiB source frame once per iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.pixels.size()));
}

void BM_CopyARGB8888ToARGB8888(benchmark::State& state) {
    CompareWithMemcpy(state, ARGB8888, false);
}
void BM_CopyARGB8888ToXRGB8888(benchmark::State& state) {
    CompareWithMemcpy(state, XRGB8888, false);
}
void BM_CopyARGB8888ToXRGB8888Generic(benchmark::State& state) {
    CompareWithMemcpy(state, XRGB8888, true);
}

BENCHMARK(BM_CopyARGB8888ToARGB8888)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyARGB8888ToXRGB8888)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyARGB8888ToXRGB8888Generic)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

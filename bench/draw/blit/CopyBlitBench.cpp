// Same-type 32-bit copy and the copy of an alpha frame to an X back plane (operation 0, the
// routines the pair table serves), against memcpy of the same frame in the same iteration; the
// counter "ratio" is memcpy time / blit time. Before timing, the bytes the copy writes are
// checked against the source's.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/draw/blit/PeerTiming.h"
#include "draw/blit/BlitLoop.h"
#include "draw/blit/BlitPairTable.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ClipBlit.h"
#include "draw/blit/SurfaceView.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Frame {
    explicit Frame(int type)
        : pixels(size_t(kWidth) * kHeight * 4),
          view{pixels.data(), kWidth * 4, kWidth, kHeight, type} {}
    std::vector<uint8_t> pixels;
    SurfaceView view;
};

// The frame a copy of source must leave: the same bytes, except an X byte, which is written as 0.
std::vector<uint8_t> ExpectedCopy(const std::vector<uint8_t>& source, int destinationType) {
    std::vector<uint8_t> expected = source;
    if (destinationType == XRGB8888) {
        for (size_t i = 3; i < expected.size(); i += 4) {
            expected[i] = 0;
        }
    }
    return expected;
}

void CompareWithMemcpy(benchmark::State& state, int destinationType, bool generic) {
    Frame source(ARGB8888), destination(destinationType);
    std::mt19937 random(1);
    for (uint8_t& b : source.pixels) {
        b = static_cast<uint8_t>(random());
    }
    std::vector<uint8_t> peer(source.pixels.size());
    const BlitRoutine routine =
        FindBlitCell(static_cast<int>(BlitEffect::Copy), destinationType, ARGB8888).routine;
    if (routine == nullptr) {
        state.SkipWithError("the pair table serves no copy routine for the pair");
        return;
    }
    SetGenericBlitOnly(generic);
    BlitPosition position;
    routine(source.view, destination.view, {}, &position);
    if (destination.pixels != ExpectedCopy(source.pixels, destinationType)) {
        SetGenericBlitOnly(false);
        state.SkipWithError("the copy wrote other bytes than the source's");
        return;
    }
    TimeAgainstPeer(
        state, [&] { routine(source.view, destination.view, {}, &position); },
        [&] { std::memcpy(peer.data(), source.pixels.data(), peer.size()); });
    SetGenericBlitOnly(false);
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

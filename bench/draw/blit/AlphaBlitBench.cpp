// Per-pixel alpha (operation 10, ARGB8888 onto ARGB8888) on sprite-like content against
// pixman's OVER on the same bytes in the same iteration; "ratio" is pixman time / blit time.
// Before timing, the blit's output is checked against the per-pixel rule on the generic path.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/draw/blit/PeerTiming.h"
#include "draw/blit/BlendTables.h"
#include "draw/blit/BlitPairTable.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ClipBlit.h"
#include "draw/blit/PixelFunctors.h"
#include "draw/blit/SurfaceView.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Runs of transparent, opaque and partly transparent pixels in the proportions 30 / 50 / 20,
// as sprites with soft edges give.
std::vector<uint8_t> SpritePixels(uint32_t seed) {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    std::mt19937 random(seed);
    size_t i = 0;
    while (i < size_t(kWidth) * kHeight) {
        const unsigned kind = random() % 10;
        const size_t run = 1 + random() % 24;
        for (size_t k = 0; k < run && i < size_t(kWidth) * kHeight; ++k, ++i) {
            uint8_t* p = &pixels[i * 4];
            p[0] = static_cast<uint8_t>(random());
            p[1] = static_cast<uint8_t>(random());
            p[2] = static_cast<uint8_t>(random());
            p[3] = kind < 3 ? 0 : kind < 8 ? 255 : static_cast<uint8_t>(1 + random() % 254);
        }
    }
    return pixels;
}

void BM_AlphaBlendARGB8888VersusPixmanOver(benchmark::State& state) {
    BuildBlendTables();
    std::vector<uint8_t> sourcePixels = SpritePixels(3);
    std::vector<uint8_t> destinationPixels(sourcePixels.size());
    std::mt19937 random(4);
    for (size_t i = 0; i < destinationPixels.size(); ++i) {
        destinationPixels[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(random());
    }
    const SurfaceView source{sourcePixels.data(), kWidth * 4, kWidth, kHeight, ARGB8888};
    const SurfaceView destination{destinationPixels.data(), kWidth * 4, kWidth, kHeight, ARGB8888};
    const BlitRoutine routine =
        FindBlitCell(static_cast<int>(BlitEffect::AlphaBlend), ARGB8888, ARGB8888).routine;
    BlitPosition position;

    // The fast row must give the bytes of the per-pixel rule.
    const std::vector<uint8_t> original = destinationPixels;
    std::vector<uint8_t> expected = original;
    for (size_t i = 0; i < expected.size(); i += 4) {
        PixelAlphaOver_ARGB8888{}(&expected[i], &sourcePixels[i]);
    }
    routine(source, destination, {}, &position);
    if (destinationPixels != expected) {
        state.SkipWithError("fast alpha blend differs from the per-pixel rule");
        return;
    }

    std::vector<uint8_t> peerPixels = original;
    pixman_image_t* peerSource =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                 reinterpret_cast<uint32_t*>(sourcePixels.data()), kWidth * 4);
    pixman_image_t* peerDestination =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                 reinterpret_cast<uint32_t*>(peerPixels.data()), kWidth * 4);
    TimeAgainstPeer(
        state, [&] { routine(source, destination, {}, &position); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_OVER, peerSource, nullptr, peerDestination, 0, 0, 0,
                                     0, 0, 0, kWidth, kHeight);
        });
    pixman_image_unref(peerSource);
    pixman_image_unref(peerDestination);
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

BENCHMARK(BM_AlphaBlendARGB8888VersusPixmanOver)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

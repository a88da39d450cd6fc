// Per-pixel alpha (operation 10, ARGB8888 onto ARGB8888) against pixman's OVER on the same
// pixels in the same iteration, on two sources: sprite-like content (runs of clear, opaque and
// partial pixels) and the hard case, every pixel partly transparent; "ratio" is pixman time /
// blit time; "avx2" 1 when the row ran its AVX2 form (pixman has SSE2 and SSSE3 forms).
// Our pixels are straight alpha and pixman's premultiplied, so pixman gets the premultiplied
// form of the sprite; the destination is opaque, where both forms are the same bytes. Before
// timing, the blit's output is checked against the per-pixel rule, and pixman's against ours.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/draw/blit/PeerTiming.h"
#include "bench/draw/blit/PixmanPeer.h"
#include "draw/blit/BlendTables.h"
#include "draw/blit/BlitPairTable.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ClipBlit.h"
#include "draw/blit/PixelFunctors.h"
#include "draw/blit/SimdLevel.h"
#include "draw/blit/SurfaceView.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

enum class Content { SPRITE, PARTIAL };

// SPRITE: runs of transparent, opaque and partly transparent pixels in the proportions
// 30 / 50 / 20, as sprites with soft edges give. PARTIAL: every pixel's alpha 1..254.
std::vector<uint8_t> SourcePixels(Content content, uint32_t seed) {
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
            const bool partial = content == Content::PARTIAL || kind >= 8;
            p[3] = partial ? static_cast<uint8_t>(1 + random() % 254) : kind < 3 ? 0 : 255;
        }
    }
    return pixels;
}

// A blended byte is two weighted terms, source and destination. We round each down, pixman
// rounds each to the nearest, so the two results may differ by up to 2 in any byte.
constexpr int kRoundingTolerance = 2;

// Offset of the first byte where a and b differ by more than the tolerance, or -1.
long FirstFarByte(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::abs(a[i] - b[i]) > kRoundingTolerance) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

void BM_AlphaBlendARGB8888VersusPixmanOver(benchmark::State& state, Content content) {
    BuildBlendTables();
    std::vector<uint8_t> sourcePixels = SourcePixels(content, 3);
    std::vector<uint8_t> destinationPixels(sourcePixels.size());
    std::mt19937 random(4);
    for (size_t i = 0; i < destinationPixels.size(); ++i) {
        destinationPixels[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(random());
    }
    const SurfaceView source{sourcePixels.data(), kWidth * 4, kWidth, kHeight, ARGB8888};
    const SurfaceView destination{destinationPixels.data(), kWidth * 4, kWidth, kHeight, ARGB8888};
    const BlitRoutine routine =
        FindBlitCell(static_cast<int>(BlitEffect::AlphaBlend), ARGB8888, ARGB8888).routine;
    if (routine == nullptr) {
        state.SkipWithError("the pair table serves no alpha routine for the pair");
        return;
    }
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

    std::vector<uint8_t> peerSourcePixels = Premultiplied(sourcePixels);
    std::vector<uint8_t> peerPixels = original;
    const PixmanImage peerSource = WrapPixels(peerSourcePixels, kWidth, kHeight);
    const PixmanImage peerDestination = WrapPixels(peerPixels, kWidth, kHeight);
    const auto peerOver = [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, peerSource.get(), nullptr, peerDestination.get(),
                                 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    };
    peerOver();
    const long far = FirstFarByte(peerPixels, expected);
    if (far >= 0) {
        const std::string message =
            "pixman's OVER differs from ours by more than rounding at byte " + std::to_string(far) +
            ": " + std::to_string(peerPixels[far]) + " against " + std::to_string(expected[far]);
        state.SkipWithError(message.c_str());
        return;
    }
    // Both frames go back to the same start before each side runs.
    TimeAgainstPeer(
        state,
        [&] {
            std::copy(original.begin(), original.end(), destinationPixels.begin());
            std::copy(original.begin(), original.end(), peerPixels.begin());
        },
        [&] { routine(source, destination, {}, &position); }, peerOver);
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    state.counters["avx2"] = BlitSimdLevel() == SimdLevel::AVX2 ? 1 : 0;
}

BENCHMARK_CAPTURE(BM_AlphaBlendARGB8888VersusPixmanOver, sprite, Content::SPRITE)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AlphaBlendARGB8888VersusPixmanOver, every_pixel_partial, Content::PARTIAL)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

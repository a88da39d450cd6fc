// The bilinear rotation of a 128 x 128 sprite about its centre against pixman's bilinear
// transform of the same sprite composited OVER the same destination, in the same iteration;
// "ratio" is pixman time / rotation time. Two sprites: opaque, and soft-edged (opaque within a
// radius of 40 pixels, its alpha falling to 0 at 64, clear beyond: about half its pixels
// partly transparent). Before timing, the two pictures are compared: "meanDiff" is their mean
// channel difference over the rotated box (0..255).

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/draw/blit/PeerTiming.h"
#include "bench/draw/blit/PixmanPeer.h"
#include "draw/FastPlane.h"
#include "draw/Rotation.h"
#include "draw/blit/SimdLevel.h"

namespace {

constexpr int kSprite = 128;
constexpr int kTarget = 256;
constexpr int kCentre = 128;
// About 35 degrees: a turn that is no quarter turn.
constexpr int kAngle = 100;

enum class Edge { OPAQUE, SOFT };

// Alpha of the soft-edged sprite at (x, y): 255 within the inner radius, falling linearly to 0
// at the outer one.
uint32_t SoftAlpha(int x, int y) {
    constexpr double kInner = 40, kOuter = 64;
    const double r = std::hypot(x + 0.5 - kSprite / 2.0, y + 0.5 - kSprite / 2.0);
    if (r <= kInner) return 255;
    if (r >= kOuter) return 0;
    return static_cast<uint32_t>(std::lround(255 * (kOuter - r) / (kOuter - kInner)));
}

// A sprite with smooth shading, so both filters see the same picture.
void MakeSprite(CFastPlane& sprite, Edge edge) {
    sprite.CreateSurface(kSprite, kSprite, ARGB8888);
    CSurfaceInfo* info = sprite.GetSurfaceInfo();
    for (int y = 0; y < kSprite; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(info->GetPixels() + y * info->GetPitch());
        for (int x = 0; x < kSprite; ++x) {
            row[x] = (edge == Edge::OPAQUE ? 255 : SoftAlpha(x, y)) << 24 |
                     uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 | uint32_t((x + y) & 0xFF);
        }
    }
}

void Fill(CFastPlane& target) {
    target.SetFillColor(0xFF204060);
    target.Clear();
}

void BM_RotateBilinearVersusPixman(benchmark::State& state, Edge edge) {
    CFastPlane sprite, target;
    MakeSprite(sprite, edge);
    target.CreateSurface(kTarget, kTarget, ARGB8888);
    Fill(target);
    const RECT clip{0, 0, kTarget, kTarget};

    std::vector<uint32_t> peerPixels(kTarget * kTarget, 0xFF204060);
    // pixman takes premultiplied pixels.
    CSurfaceInfo* spriteInfo = sprite.GetSurfaceInfo();
    std::vector<uint8_t> peerSprite(spriteInfo->GetPixels(),
                                    spriteInfo->GetPixels() + kSprite * kSprite * 4);
    peerSprite = Premultiplied(peerSprite);
    pixman_image_t* peerSource =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite,
                                 reinterpret_cast<uint32_t*>(peerSprite.data()), kSprite * 4);
    pixman_image_t* peerTarget =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kTarget, kTarget, peerPixels.data(), kTarget * 4);
    // Destination to source, as the rotation walks: the same table entry and centre.
    const RotationEntry e = RotationTable[kAngle];
    pixman_transform_t transform;
    pixman_transform_init_identity(&transform);
    transform.matrix[0][0] = e.cos;
    transform.matrix[0][1] = -e.sin;
    transform.matrix[1][0] = e.sin;
    transform.matrix[1][1] = e.cos;
    transform.matrix[0][2] = kSprite / 2 * 65536 - e.cos * kCentre + e.sin * kCentre;
    transform.matrix[1][2] = kSprite / 2 * 65536 - e.sin * kCentre - e.cos * kCentre;
    pixman_image_set_transform(peerSource, &transform);
    pixman_image_set_filter(peerSource, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    int ex = 0, ey = 0;
    RotatedHalfExtents(kSprite / 2, kSprite / 2, e, ex, ey);
    const int left = kCentre - ex, top = kCentre - ey, size = 2 * ex + 1;
    auto peer = [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, peerSource, nullptr, peerTarget, left, top, 0, 0,
                                 left, top, size, 2 * ey + 1);
    };
    auto rotate = [&] {
        RotateBlitBilinear(&target, &sprite, kAngle, kCentre, kCentre, 0, 0, &clip);
    };

    rotate();
    peer();
    const uint8_t* ours = target.GetSurfaceInfo()->GetPixels();
    const auto* theirs = reinterpret_cast<const uint8_t*>(peerPixels.data());
    double difference = 0;
    int count = 0;
    for (int y = top; y < top + 2 * ey + 1; ++y) {
        for (int x = left; x < left + size; ++x) {
            for (int k = 0; k < 3; ++k) {
                difference +=
                    std::abs(ours[(y * kTarget + x) * 4 + k] - theirs[(y * kTarget + x) * 4 + k]);
                ++count;
            }
        }
    }
    state.counters["meanDiff"] = difference / count;
    if (difference / count > 8) {
        state.SkipWithError("the rotation does not show the peer's picture");
        return;
    }
    // Both targets go back to the background before each side runs.
    TimeAgainstPeer(
        state,
        [&] {
            Fill(target);
            std::fill(peerPixels.begin(), peerPixels.end(), 0xFF204060);
        },
        rotate, peer);
    pixman_image_unref(peerSource);
    pixman_image_unref(peerTarget);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprite * kSprite);
    state.counters["avx2"] = BlitSimdLevel() == SimdLevel::AVX2 ? 1 : 0;
}

BENCHMARK_CAPTURE(BM_RotateBilinearVersusPixman, opaque, Edge::OPAQUE)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RotateBilinearVersusPixman, soft_edged, Edge::SOFT)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

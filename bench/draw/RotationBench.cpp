// The bilinear rotation of a 128 x 128 sprite about its centre against pixman's bilinear
// transform of the same sprite composited OVER the same destination, in the same iteration;
// "ratio" is pixman time / rotation time. Before timing, the two pictures are compared:
// "meanDiff" is their mean channel difference over the rotated box (0..255).

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/draw/blit/PeerTiming.h"
#include "draw/FastPlane.h"
#include "draw/Rotation.h"

namespace {

constexpr int kSprite = 128;
constexpr int kTarget = 256;
constexpr int kCentre = 128;
// About 35 degrees: a turn that is no quarter turn.
constexpr int kAngle = 100;

// An opaque sprite with smooth shading, so both filters see the same picture.
void MakeSprite(CFastPlane& sprite) {
    sprite.CreateSurface(kSprite, kSprite, ARGB8888);
    CSurfaceInfo* info = sprite.GetSurfaceInfo();
    for (int y = 0; y < kSprite; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(info->GetPixels() + y * info->GetPitch());
        for (int x = 0; x < kSprite; ++x) {
            row[x] = 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 |
                     uint32_t((x + y) & 0xFF);
        }
    }
}

void Fill(CFastPlane& target) {
    target.SetFillColor(0xFF204060);
    target.Clear();
}

void BM_RotateBilinearVersusPixman(benchmark::State& state) {
    CFastPlane sprite, target;
    MakeSprite(sprite);
    target.CreateSurface(kTarget, kTarget, ARGB8888);
    Fill(target);
    const RECT clip{0, 0, kTarget, kTarget};

    std::vector<uint32_t> peerPixels(kTarget * kTarget, 0xFF204060);
    CSurfaceInfo* spriteInfo = sprite.GetSurfaceInfo();
    pixman_image_t* peerSource = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kSprite, kSprite, reinterpret_cast<uint32_t*>(spriteInfo->GetPixels()),
        spriteInfo->GetPitch());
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
    TimeAgainstPeer(state, rotate, peer);
    pixman_image_unref(peerSource);
    pixman_image_unref(peerTarget);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprite * kSprite);
}

BENCHMARK(BM_RotateBilinearVersusPixman)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

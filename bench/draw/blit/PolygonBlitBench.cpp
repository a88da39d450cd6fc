// A 256 by 256 ARGB8888 texture mapped onto a rotated and scaled quadrilateral of about its own
// area in a 768 by 768 ARGB8888 frame, by the polygon copy (operation 0) and the polygon alpha
// blend (operation 10), and the blend again magnified 1.8 times (each texel drawn about three
// times, the spans long), against pixman's composite of the same texture through the same affine
// transform with the nearest filter (SRC for the copy; OVER of the premultiplied texture for
// the blend, which onto an opaque frame is the same mix). pixman is clipped to the pixels our
// walk draws, one rectangle a row, so both do the same pixels; "ratio" is pixman time / ours.
// Before timing, the two outputs are checked against each other: both sample the same texel
// give or take one (the walk interpolates in 14.18 fixed point along the edges, pixman
// transforms each pixel centre in 16.16), and our blend equals the per-pixel rule on the texels
// our copy took.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/draw/blit/PeerTiming.h"
#include "bench/draw/blit/PixmanPeer.h"
#include "draw/blit/BlendTables.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/PixelFunctors.h"
#include "draw/blit/PolygonPairTable.h"
#include "draw/blit/SurfaceView.h"

namespace {

constexpr int kTexture = 256;
constexpr int kFrame = 768;
constexpr double kAngle = 30 * M_PI / 180;
constexpr double kScaleX = 1.1, kScaleY = 0.9;

// The texel (u, v): red u, green v, blue 255 - (u + v) / 4 (never 0, so a copied texel always
// shows on a zero frame), alpha (u + v) / 2. Neighbours differ by at most 1 in every byte.
std::vector<uint8_t> CodedTexture() {
    std::vector<uint8_t> texture(size_t(kTexture) * kTexture * 4);
    for (int v = 0; v < kTexture; ++v) {
        for (int u = 0; u < kTexture; ++u) {
            uint8_t* p = &texture[(size_t(v) * kTexture + u) * 4];
            p[0] = static_cast<uint8_t>(255 - (u + v) / 4);
            p[1] = static_cast<uint8_t>(v);
            p[2] = static_cast<uint8_t>(u);
            p[3] = static_cast<uint8_t>((u + v) / 2);
        }
    }
    return texture;
}

// The texture's corners (pixel centres) and where they land: scaled, rotated about the
// texture's centre and moved to the frame's centre, rounded to whole pixels.
struct Quad {
    std::vector<PolygonPoint> source;
    std::vector<PolygonPoint> destination;
};

Quad MappedQuad(double magnification) {
    Quad quad;
    const int last = kTexture - 1;
    for (const auto& [u, v] : {std::pair{0, 0}, {last, 0}, {last, last}, {0, last}}) {
        const double x = (u - last / 2.0) * kScaleX * magnification;
        const double y = (v - last / 2.0) * kScaleY * magnification;
        quad.source.push_back({u, v});
        quad.destination.push_back(
            {int(std::lround(kFrame / 2.0 + x * std::cos(kAngle) - y * std::sin(kAngle))),
             int(std::lround(kFrame / 2.0 + x * std::sin(kAngle) + y * std::cos(kAngle)))});
    }
    return quad;
}

// pixman's transform from frame to texture for the affine map that takes texture corners 0, 1
// and 3 of the quad to theirs. pixman addresses pixel centres at + 0.5 on both sides.
pixman_transform_t PeerTransform(const Quad& quad) {
    const double last = kTexture - 1;
    const double a = (quad.destination[1].x - quad.destination[0].x) / last;
    const double c = (quad.destination[1].y - quad.destination[0].y) / last;
    const double b = (quad.destination[3].x - quad.destination[0].x) / last;
    const double d = (quad.destination[3].y - quad.destination[0].y) / last;
    const double determinant = a * d - b * c;
    const double i00 = d / determinant, i01 = -b / determinant;
    const double i10 = -c / determinant, i11 = a / determinant;
    const double tx = quad.destination[0].x + 0.5, ty = quad.destination[0].y + 0.5;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(i00);
    t.matrix[0][1] = pixman_double_to_fixed(i01);
    t.matrix[0][2] = pixman_double_to_fixed(0.5 - i00 * tx - i01 * ty);
    t.matrix[1][0] = pixman_double_to_fixed(i10);
    t.matrix[1][1] = pixman_double_to_fixed(i11);
    t.matrix[1][2] = pixman_double_to_fixed(0.5 - i10 * tx - i11 * ty);
    return t;
}

// Everything both sides of one comparison need.
struct Setup {
    std::vector<uint8_t> texture = CodedTexture();
    std::vector<uint8_t> peerTexture;
    Quad quad;
    PolygonBlitRecord record;
    std::vector<pixman_box32_t> rows;  // the pixels our walk draws, one box a row
    long pixels = 0;
    std::vector<uint8_t> copied;  // our copy onto a zero frame
};

// Runs our copy onto a zero frame and takes the rows it drew. False when they are not one run
// of pixels each or a drawn pixel is no texel.
bool Prepare(Setup& s, int op) {
    s.record.sourcePoints = s.quad.source.data();
    s.record.destPoints = s.quad.destination.data();
    s.record.count = 4;
    s.peerTexture = op == static_cast<int>(BlitEffect::Copy) ? s.texture : Premultiplied(s.texture);
    s.copied.assign(size_t(kFrame) * kFrame * 4, 0);
    const SurfaceView texture{s.texture.data(), kTexture * 4, kTexture, kTexture, ARGB8888};
    const SurfaceView frame{s.copied.data(), kFrame * 4, kFrame, kFrame, ARGB8888};
    RunPolygonBlit(static_cast<int>(BlitEffect::Copy), texture, frame, &s.record);
    for (int y = 0; y < kFrame; ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < kFrame; ++x) {
            const uint8_t* p = &s.copied[(size_t(y) * kFrame + x) * 4];
            if (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0) {
                continue;
            }
            if (p[0] != 255 - (p[2] + p[1]) / 4 || p[3] != (p[2] + p[1]) / 2 ||
                (last >= 0 && last != x - 1)) {
                return false;
            }
            first = first < 0 ? x : first;
            last = x;
        }
        if (first >= 0) {
            s.rows.push_back({first, y, last + 1, y + 1});
            s.pixels += last + 1 - first;
        }
    }
    return true;
}

// pixman's composite of a texture through the quad's transform onto a frame, clipped to the
// rows our walk draws.
class PeerBlit {
public:
    PeerBlit(std::vector<uint8_t>& texture, std::vector<uint8_t>& frame, const Setup& s,
             pixman_op_t op)
        : m_texture(WrapPixels(texture, kTexture, kTexture)),
          m_frame(WrapPixels(frame, kFrame, kFrame)),
          m_op(op) {
        pixman_transform_t transform = PeerTransform(s.quad);
        pixman_image_set_transform(m_texture.get(), &transform);
        pixman_image_set_filter(m_texture.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_set_repeat(m_texture.get(), PIXMAN_REPEAT_NONE);
        pixman_region32_t region;
        pixman_region32_init_rects(&region, s.rows.data(), static_cast<int>(s.rows.size()));
        pixman_image_set_clip_region32(m_frame.get(), &region);
        pixman_region32_fini(&region);
    }
    void operator()() const {
        pixman_image_composite32(m_op, m_texture.get(), nullptr, m_frame.get(), 0, 0, 0, 0, 0, 0,
                                 kFrame, kFrame);
    }

private:
    PixmanImage m_texture, m_frame;
    pixman_op_t m_op;
};

// Texels may differ by one. A blended byte may then differ by one for the texel's colour, one
// for its alpha and two for the rounding of its two terms (we round each down, pixman each to
// the nearest).
constexpr int kTexelTolerance = 1;
constexpr int kBlendTolerance = 4;
// pixman finds a few edge pixels just outside the texture that the walk takes from its edge.
constexpr double kOutsideShare = 0.01;

// Checks pixman's copy against ours: the texels taken differ by at most the tolerance, and few
// pixels fall outside the texture for pixman. Returns pixman's copy, or an error.
std::string CheckPeerCopy(Setup& s, std::vector<uint8_t>& peerCopied) {
    peerCopied.assign(s.copied.size(), 0);
    PeerBlit(s.texture, peerCopied, s, PIXMAN_OP_SRC)();
    int texels = 0;
    long outside = 0;
    for (size_t i = 0; i < s.copied.size(); i += 4) {
        if (s.copied[i] == 0) {
            continue;
        }
        if (peerCopied[i] == 0) {
            ++outside;
            continue;
        }
        texels = std::max({texels, std::abs(s.copied[i + 1] - peerCopied[i + 1]),
                           std::abs(s.copied[i + 2] - peerCopied[i + 2])});
    }
    if (texels > kTexelTolerance || outside > kOutsideShare * s.pixels) {
        return "pixman sampled texels up to " + std::to_string(texels) + " away, and " +
               std::to_string(outside) + " pixels outside the texture";
    }
    return {};
}

void RunComparison(benchmark::State& state, int op, double magnification) {
    BuildBlendTables();
    Setup s;
    s.quad = MappedQuad(magnification);
    if (!Prepare(s, op)) {
        state.SkipWithError("the polygon copy drew something other than runs of texels");
        return;
    }
    std::vector<uint8_t> peerCopied;
    const std::string copyError = CheckPeerCopy(s, peerCopied);
    if (!copyError.empty()) {
        state.SkipWithError(copyError.c_str());
        return;
    }
    const bool blend = op == static_cast<int>(BlitEffect::AlphaBlend);
    std::vector<uint8_t> start(size_t(kFrame) * kFrame * 4, 0);
    if (blend) {
        std::mt19937 random(7);
        for (size_t i = 0; i < start.size(); ++i) {
            start[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(random());
        }
    }
    std::vector<uint8_t> ours = start, peer = start;
    const SurfaceView texture{s.texture.data(), kTexture * 4, kTexture, kTexture, ARGB8888};
    const SurfaceView frame{ours.data(), kFrame * 4, kFrame, kFrame, ARGB8888};
    const PolygonRoutine routine = FindPolygonRoutine(op, ARGB8888, ARGB8888);
    const auto ourBlit = [&] { routine(texture, frame, 0, &s.record); };
    const PeerBlit peerBlit(s.peerTexture, peer, s, blend ? PIXMAN_OP_OVER : PIXMAN_OP_SRC);

    ourBlit();
    peerBlit();
    if (blend) {
        // Ours: the rule on the texels our copy took. pixman: within the tolerance of ours,
        // where it found a texel.
        std::vector<uint8_t> expected = start;
        int far = 0;
        for (size_t i = 0; i < expected.size(); i += 4) {
            if (s.copied[i] != 0) {
                PixelAlphaBytes<FourthByte::OPAQUE>{}(&expected[i], &s.copied[i]);
                for (size_t c = i; c < i + 3 && peerCopied[i] != 0; ++c) {
                    far = std::max(far, std::abs(peer[c] - expected[c]));
                }
            }
        }
        if (ours != expected) {
            state.SkipWithError("the polygon blend differs from the per-pixel rule");
            return;
        }
        if (far > kBlendTolerance) {
            const std::string message =
                "pixman's blend differs from ours by " + std::to_string(far);
            state.SkipWithError(message.c_str());
            return;
        }
    } else if (ours != s.copied) {
        state.SkipWithError("the polygon copy drew differently the second time");
        return;
    }
    // The blend's frames go back to the start before each run, so that no run finds the
    // texture's colours already in place.
    TimeAgainstPeer(
        state,
        [&] {
            if (blend) {
                ours = start;
                peer = start;
            }
        },
        ourBlit, peerBlit);
    state.SetItemsProcessed(int64_t(state.iterations()) * s.pixels);
}

void BM_PolygonCopyARGB8888VersusPixmanNearestSrc(benchmark::State& state) {
    RunComparison(state, static_cast<int>(BlitEffect::Copy), 1);
}
void BM_PolygonAlphaBlendARGB8888VersusPixmanNearestOver(benchmark::State& state) {
    RunComparison(state, static_cast<int>(BlitEffect::AlphaBlend), 1);
}
void BM_PolygonAlphaBlendARGB8888VersusPixmanNearestOver_Magnified1_8(benchmark::State& state) {
    RunComparison(state, static_cast<int>(BlitEffect::AlphaBlend), 1.8);
}

BENCHMARK(BM_PolygonCopyARGB8888VersusPixmanNearestSrc)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PolygonAlphaBlendARGB8888VersusPixmanNearestOver)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PolygonAlphaBlendARGB8888VersusPixmanNearestOver_Magnified1_8)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

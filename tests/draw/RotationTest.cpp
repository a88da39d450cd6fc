#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "draw/FastPlane.h"
#include "draw/Rotation.h"
#include "draw/blit/SimdLevel.h"
#include "tests/draw/PlaneTestSupport.h"

namespace {

// A w x h ARGB8888 plane of random pixels; some fully transparent, some opaque, the rest
// anything.
void RandomPlane(CFastPlane& plane, int w, int h, std::mt19937& random) {
    plane.CreateSurface(w, h, ARGB8888);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t v = static_cast<uint32_t>(random());
            switch (random() % 4) {
                case 0:
                    v &= 0x00FFFFFF;
                    break;
                case 1:
                    v |= 0xFF000000;
                    break;
                default:
                    break;
            }
            SetPixel(plane, x, y, v);
        }
    }
}

// Runs the body at every vector level the processor has, lowest first, then restores the
// processor's own.
template <class Body>
void AtEveryVectorLevel(Body&& body) {
    for (SimdLevel level : {SimdLevel::SSE2, SimdLevel::AVX2}) {
        if (level > ProcessorSimdLevel()) continue;
        SetBlitSimdLevel(level);
        body(level);
    }
    SetBlitSimdLevel(ProcessorSimdLevel());
}

uint32_t At(const std::vector<uint32_t>& pixels, int w, int x, int y) {
    return pixels[static_cast<size_t>(y) * w + x];
}

TEST(RotationTest, TablesHoldTheirFixedValues) {
    // clang-format off
    const struct { int k; int32_t cos, sin; } rows[] = {
        {0, 65536, 0}, {256, 0, 65536}, {512, -65536, 0}, {768, 0, -65536},
        {1, 65534, 402}, {257, -403, 65534},
    };
    // clang-format on
    for (const auto& row : rows) {
        EXPECT_EQ(RotationTable[row.k].cos, row.cos) << row.k;
        EXPECT_EQ(RotationTable[row.k].sin, row.sin) << row.k;
    }
    BuildFadeTable();
    EXPECT_EQ(FadeTable[255][255], 206);
    for (int m = 0; m < 256; ++m) EXPECT_EQ(FadeTable[m][0], 0);
    for (int c = 0; c < 256; ++c) EXPECT_EQ(FadeTable[0][c], c);
    EXPECT_EQ(ShiftTable[1], 0);
    EXPECT_EQ(ShiftTable[40], 6);
    EXPECT_EQ(ShiftTable[200], 8);
    EXPECT_EQ(ImageKey(3, 5, 7), (3 << 16) + (7 << 8) + 5);
}

TEST(RotationTest, RectangleFunctions) {
    CFastPlane plane;
    plane.CreateSurface(100, 50, ARGB8888);
    RECT r{};
    EXPECT_EQ(RotatedBounds(&r, &plane, 0, 200, 100), 0);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 75);
    EXPECT_EQ(r.right, 251);
    EXPECT_EQ(r.bottom, 126);
    EXPECT_EQ(RotatedBounds(&r, &plane, 256, 200, 100), 0);
    EXPECT_EQ(r.left, 175);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 226);
    EXPECT_EQ(r.bottom, 151);
    RotatedRect(10, 20, &plane, &r, 0);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 111);
    EXPECT_EQ(r.bottom, 71);
    // A quarter turn clockwise about the top-left corner.
    RotatedRect(10, 20, &plane, &r, 64);
    EXPECT_EQ(r.left, -40);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 11);
    EXPECT_EQ(r.bottom, 121);
    EXPECT_EQ(RectsOverlap({0, 0, 10, 10}, {10, 0, 20, 10}), 0);
    EXPECT_EQ(RectsOverlap({0, 0, 10, 10}, {9, 9, 20, 20}), 1);
    EXPECT_EQ(RectsOverlap({0, 0, 10, 10}, {0, 10, 10, 20}), 0);
    CFastPlane empty;
    r = {1, 2, 3, 4};
    EXPECT_EQ(RotatedBounds(&r, &empty, 0, 5, 5), 0);
    EXPECT_EQ(r.left, 1);
}

TEST(RotationTest, PixelOperations) {
    uint32_t d = 0xFF000000;
    BlendArgbOver256(0x80FF8040, &d);
    EXPECT_EQ(d, 0xFF000000u | (255 * 128 >> 8) << 16 | (0x80 * 128 >> 8) << 8 | (0x40 * 128 >> 8));
    d = 0x12345678;
    BlendArgbOver256(0x00FFFFFF, &d);
    EXPECT_EQ(d, 0x12345678u);
    BlendArgbOver256(0xFF010203, &d);
    EXPECT_EQ(d, 0xFF010203u);
    // Opaque with transparent: the opaque colour, alpha scaled by its weight.
    EXPECT_EQ(LerpArgbByAlpha(0xFF102030, 0x00FFFFFF, 192, 64), 0xBF102030u);
    EXPECT_EQ(LerpArgbByAlpha(0x00FFFFFF, 0xFF102030, 64, 192), 0xBF102030u);
}

// The weights once wrapped at low alphas, throwing channels far outside the two colours (and
// into their neighbours); a mean must stay between its two inputs.
TEST(RotationTest, LerpByAlphaStaysBetweenItsInputsAtEveryAlpha) {
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t a = static_cast<uint32_t>(random()), b = static_cast<uint32_t>(random());
        const uint32_t wb = random() % 257, wa = 256 - wb;
        const uint32_t v = LerpArgbByAlpha(a, b, wa, wb);
        EXPECT_EQ(v >> 24, ((a >> 24) * wa + (b >> 24) * wb) >> 8);
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t ca = a >> shift & 0xFF, cb = b >> shift & 0xFF, cv = v >> shift & 0xFF;
            ASSERT_GE(cv + 1, std::min(ca, cb)) << std::hex << a << " " << b << " " << wa;
            ASSERT_LE(cv, std::max(ca, cb)) << std::hex << a << " " << b << " " << wa;
        }
    }
}

// How much of a source is opaque: pixels of any alpha; all opaque (every block takes the
// opaque filter, at every fraction the walk meets); opaque within a border of any alpha one
// or three pixels wide, as a tile's soft edge (rows of opaque blocks with a few others at
// their ends); opaque within a one-pixel border but for one clear pixel left of the middle;
// islands of 2 x 2 nearly opaque pixels on a clear ground (alphas 255 but one 253: the block's
// alphas sum to 1018, and it is the only block that reaches its stamps at full strength).
enum class Opacity { ANY, OPAQUE, OPAQUE_INSIDE, OPAQUE_INSIDE_WIDE, HOLED, NEARLY_OPAQUE };

void MakeOpaque(CFastPlane& plane, Opacity opacity) {
    if (opacity == Opacity::ANY) return;
    int w = 0, h = 0;
    plane.GetSize(w, h);
    const int border = opacity == Opacity::OPAQUE               ? 0
                       : opacity == Opacity::OPAQUE_INSIDE_WIDE ? 3
                                                                : 1;
    const std::vector<uint32_t> pixels = PlanePixels(plane);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (std::min({x, y, w - 1 - x, h - 1 - y}) >= border) {
                SetPixel(plane, x, y, At(pixels, w, x, y) | 0xFF000000u);
            }
        }
    }
    if (opacity == Opacity::HOLED && w > 4 && h > 4) SetPixel(plane, w / 2 - 1, h / 2, 0);
    if (opacity != Opacity::NEARLY_OPAQUE) return;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool island = x % 4 < 2 && y % 4 < 2;
            const uint32_t alpha = !island ? 0 : x % 4 == 0 && y % 4 == 0 ? 253 : 255;
            SetPixel(plane, x, y, (At(pixels, w, x, y) & 0xFFFFFF) | alpha << 24);
        }
    }
}

// Every quarter turn, at the processor's vector level and below, for a small sprite inside the
// clip, a larger one placed where the clip cuts it on each side, and one opaque within its
// edge (rows of opaque pixels taken as they are).
TEST(RotationTest, QuarterTurnsPlaceEveryPixel) {
    // clang-format off
    const struct { int angle; int q; } rows[] = {{0, 0}, {-1, 0}, {256, 1}, {300, 1}, {512, 2}, {800, 3}, {1024, 0}};
    struct Placement { int w, h, x, y; Opacity opacity; };
    const Placement placements[] = {{7, 5, 10, 9, Opacity::ANY}, {13, 11, 3, 4, Opacity::ANY},
                                    {13, 11, 16, 15, Opacity::ANY}, {17, 15, 1, 2, Opacity::OPAQUE_INSIDE}};
    // clang-format on
    AtEveryVectorLevel([&](SimdLevel level) {
        std::mt19937 random(3);
        for (const Placement& place : placements) {
            CFastPlane source;
            RandomPlane(source, place.w, place.h, random);
            MakeOpaque(source, place.opacity);
            const std::vector<uint32_t> src = PlanePixels(source);
            for (const auto& row : rows) {
                SCOPED_TRACE(testing::Message()
                             << "level " << static_cast<int>(level) << " angle " << row.angle
                             << " at " << place.x << "," << place.y);
                CFastPlane target;
                RandomPlane(target, 20, 20, random);
                std::vector<uint32_t> expected = PlanePixels(target);
                const RECT clip{2, 3, 18, 16};
                RotateBlitQuarter(&target, &source, row.angle, place.x, place.y, 0, 0, &clip);
                for (int j = 0; j < place.h; ++j) {
                    for (int i = 0; i < place.w; ++i) {
                        const int X[4] = {place.x + i, place.x - j, place.x - i, place.x + j};
                        const int Y[4] = {place.y + j, place.y + i, place.y - j, place.y - i};
                        const int x = X[row.q], y = Y[row.q];
                        if (x >= 2 && x < 18 && y >= 3 && y < 16) {
                            BlendArgbOver256(At(src, place.w, i, j), &expected[y * 20 + x]);
                        }
                    }
                }
                EXPECT_EQ(PlanePixels(target), expected);
            }
        }
    });
}

// The source position of destination pixel (X, Y), computed directly rather than by walking.
struct Position {
    int64_t sx;
    int64_t sy;
    bool inside;
};

Position SourceOf(int w, int h, int angle, int x, int y, int fx, int fy, int X, int Y) {
    const RotationEntry e = RotationTable[angle & 0x3FF];
    const int64_t dx = X - x, dy = Y - y;
    const int64_t sx = int64_t{w / 2} * 65536 + (fx & 0xFFFF) + e.cos * dx - e.sin * dy;
    const int64_t sy = int64_t{h / 2} * 65536 + (fy & 0xFFFF) + e.sin * dx + e.cos * dy;
    return {
        sx, sy,
        sx >= 0 && sx <= int64_t{w} * 65536 - 65537 && sy >= 0 && sy <= int64_t{h} * 65536 - 65537};
}

// Destination pixels the blit may touch: its box about (x, y), the clip and the target.
template <class Visit>
void ForBox(int w, int h, int angle, int x, int y, const RECT& clip, int tw, int th,
            Visit&& visit) {
    int ex = 0, ey = 0;
    RotatedHalfExtents(w / 2, h / 2, RotationTable[angle & 0x3FF], ex, ey);
    for (int Y = std::max({y - ey, clip.top, 0}); Y < std::min({y + ey + 1, clip.bottom, th});
         ++Y) {
        for (int X = std::max({x - ex, clip.left, 0}); X < std::min({x + ex + 1, clip.right, tw});
             ++X) {
            visit(X, Y);
        }
    }
}

// One bilinear and one tinted blit of a random sprite against the per-pixel rule.
void CheckAgainstTheReference(int kTarget, int angle, int w, int h, int x, int y, int fx, int fy,
                              Opacity opacity, std::mt19937& random) {
    const uint32_t tint = static_cast<uint32_t>(random());
    const RECT clip{static_cast<int>(random() % 8) - 4, static_cast<int>(random() % 8),
                    kTarget - static_cast<int>(random() % 8), kTarget + 4};
    CFastPlane source, bilinear, tinted;
    RandomPlane(source, w, h, random);
    MakeOpaque(source, opacity);
    RandomPlane(bilinear, kTarget, kTarget, random);
    RandomPlane(tinted, kTarget, kTarget, random);
    const std::vector<uint32_t> src = PlanePixels(source);
    std::vector<uint32_t> expectBilinear = PlanePixels(bilinear);
    std::vector<uint32_t> expectTinted = PlanePixels(tinted);
    ForBox(w, h, angle, x, y, clip, kTarget, kTarget, [&](int X, int Y) {
        const Position p = SourceOf(w, h, angle, x, y, fx, fy, X, Y);
        if (!p.inside) return;
        const int ix = static_cast<int>(p.sx >> 16), iy = static_cast<int>(p.sy >> 16);
        const uint32_t u = (p.sx >> 8) & 0xFF, v = (p.sy >> 8) & 0xFF;
        const uint32_t top =
            LerpArgbByAlpha(At(src, w, ix, iy), At(src, w, ix + 1, iy), 256 - u, u);
        const uint32_t bottom =
            LerpArgbByAlpha(At(src, w, ix, iy + 1), At(src, w, ix + 1, iy + 1), 256 - u, u);
        BlendArgbOver256(LerpArgbByAlpha(top, bottom, 256 - v, v),
                         &expectBilinear[Y * kTarget + X]);
        const uint32_t near = At(src, w, ix, iy);
        uint32_t t = 0;
        for (int s = 0; s < 32; s += 8) t |= ((near >> s & 0xFF) * (tint >> s & 0xFF) / 255) << s;
        BlendArgbOver256(t, &expectTinted[Y * kTarget + X]);
    });
    RotateBlitBilinear(&bilinear, &source, angle, x, y, fx, fy, &clip);
    RotateBlitTinted(&tinted, &source, tint, angle, x, y, fx, fy, &clip);
    EXPECT_EQ(PlanePixels(bilinear), expectBilinear);
    EXPECT_EQ(PlanePixels(tinted), expectTinted);
}

// Small sprites at every 37th angle, then larger ones whose rows run long enough for the
// eight-wide filter, then quarter turns from whole positions (every sample on a whole source
// pixel), then opaque sprites and sprites with a soft edge, at every vector level the
// processor has.
TEST(RotationTest, ArbitraryAnglesMatchAPerPixelReference) {
    // clang-format off
    struct Size { int target, sizeLimit, angleStep; bool wholePositions; Opacity opacity; };
    const Size sizes[] = {
        {48, 20, 37, false, Opacity::ANY},
        {96, 80, 53, false, Opacity::ANY},
        {96, 80, 256, true, Opacity::ANY},
        {96, 80, 256, true, Opacity::OPAQUE_INSIDE},
        {96, 80, 41, false, Opacity::OPAQUE},
        {96, 80, 43, false, Opacity::OPAQUE_INSIDE},
    };
    // clang-format on
    AtEveryVectorLevel([&](SimdLevel level) {
        for (const Size& size : sizes) {
            const int kTarget = size.target;
            for (int angle = size.wholePositions ? -256 : -37; angle < 1100;
                 angle += size.angleStep) {
                SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level) << " target "
                                                << kTarget << " angle " << angle);
                std::mt19937 random(static_cast<unsigned>(angle + 100));
                const int w = 3 + random() % size.sizeLimit, h = 3 + random() % size.sizeLimit;
                const int x = random() % kTarget, y = random() % kTarget;
                int fx = static_cast<int>(random()), fy = static_cast<int>(random());
                if (size.wholePositions) fx = fy = 0;
                CheckAgainstTheReference(kTarget, angle, w, h, x, y, fx, fy, size.opacity, random);
            }
        }
    });
}

// The vector filter works its weights out where the per-pixel one reads tables: every
// fraction of a pixel across and down (at turn 0 a sprite's samples all share the offset the
// position gives them; at turn 1 they drift across a row), on opaque sprites and on sprites of
// every alpha, at every vector level.
TEST(RotationTest, EveryFractionMatchesThePerPixelReference) {
    AtEveryVectorLevel([&](SimdLevel level) {
        for (Opacity opacity : {Opacity::OPAQUE, Opacity::ANY}) {
            for (int angle : {0, 1}) {
                for (int k = 0; k < 256; ++k) {
                    SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level)
                                                    << " angle " << angle << " fraction " << k);
                    std::mt19937 random(static_cast<unsigned>(k));
                    CheckAgainstTheReference(64, angle, 40, 40, 32, 32, k << 8,
                                             ((k * 37) % 256) << 8, opacity, random);
                }
            }
        }
    });
}

// The bilinear alpha of the block at p, and whether all four pixels are nearly opaque.
uint32_t ReferenceAlpha(const std::vector<uint32_t>& src, int w, const Position& p, bool& opaque) {
    const int ix = static_cast<int>(p.sx >> 16), iy = static_cast<int>(p.sy >> 16);
    const uint32_t u = (p.sx >> 8) & 0xFF, v = (p.sy >> 8) & 0xFF;
    const uint32_t a00 = At(src, w, ix, iy) >> 24, a10 = At(src, w, ix + 1, iy) >> 24;
    const uint32_t a01 = At(src, w, ix, iy + 1) >> 24, a11 = At(src, w, ix + 1, iy + 1) >> 24;
    opaque = a00 + a10 + a01 + a11 >= 1018;
    return ((a01 * (256 - u) + a11 * u) * v + (a00 * (256 - u) + a10 * u) * (256 - v)) >> 16;
}

void RaiseReference(std::vector<uint8_t>& mask, int mw, int mh, int x, int y, uint32_t value) {
    if (x < 0 || y < 0 || x >= mw || y >= mh) return;
    mask[y * mw + x] = std::max<uint8_t>(mask[y * mw + x], static_cast<uint8_t>(value));
}

// The masks once wrote past the end of a mask of exactly the screen's size when a sprite sat
// at its bottom-right corner; stamps that fall outside the mask are dropped. Small sprites at
// every 61st angle, then sprites whose turned boxes are wider than 32 bytes under clips that
// cut them, then such sprites with opaque cores of every kind and with nearly opaque islands (a
// full stamp for the plain shadow, three quarters of the filtered alpha for the soft one), at
// every vector level the processor has.
TEST(RotationTest, ShadowMasksMatchAPerPixelReferenceUpToTheMaskEdge) {
    // clang-format off
    struct Size { int mask, sizeLimit, angleStep; bool clipped; Opacity opacity; };
    const Size sizes[] = {
        {40, 16, 61, false, Opacity::ANY},
        {120, 70, 47, true, Opacity::ANY},
        {120, 70, 53, true, Opacity::OPAQUE},
        {120, 70, 59, true, Opacity::OPAQUE_INSIDE},
        {120, 70, 67, false, Opacity::OPAQUE_INSIDE_WIDE},
        {120, 70, 71, true, Opacity::HOLED},
        {120, 70, 73, true, Opacity::NEARLY_OPAQUE},
    };
    // clang-format on
    AtEveryVectorLevel([&](SimdLevel level) {
        for (const Size& size : sizes) {
            const int kMask = size.mask;
            for (int angle = 5; angle < 1024; angle += size.angleStep) {
                SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level) << " mask "
                                                << kMask << " angle " << angle);
                std::mt19937 random(static_cast<unsigned>(angle));
                const int w = 3 + random() % size.sizeLimit, h = 3 + random() % size.sizeLimit;
                // Some sprites sit on the far corner of the mask.
                const int x = angle % 3 == 0 ? kMask - 2 : static_cast<int>(random() % kMask);
                const int y = angle % 3 == 0 ? kMask - 1 : static_cast<int>(random() % kMask);
                const int fx = static_cast<int>(random()), fy = static_cast<int>(random());
                RECT clip{0, 0, kMask, kMask};
                if (size.clipped) {
                    clip = {static_cast<int>(random() % 30), static_cast<int>(random() % 30),
                            kMask - static_cast<int>(random() % 30),
                            kMask - static_cast<int>(random() % 30)};
                }
                CFastPlane source;
                RandomPlane(source, w, h, random);
                MakeOpaque(source, size.opacity);
                const std::vector<uint32_t> src = PlanePixels(source);
                ByteMask plain, soft;
                plain.Alloc(kMask, kMask);
                soft.Alloc(kMask, kMask);
                // Masks that already hold shades: a stamp only ever raises a byte.
                std::vector<uint8_t> expectPlain(kMask * kMask), expectSoft(kMask * kMask);
                for (int i = 0; i < kMask * kMask; ++i) {
                    plain.pixels[i] = soft.pixels[i] = expectPlain[i] = expectSoft[i] =
                        static_cast<uint8_t>(random() % 4 == 0 ? random() : 0);
                }
                ForBox(w, h, angle, x, y, clip, kMask, kMask, [&](int X, int Y) {
                    const Position p = SourceOf(w, h, angle, x, y, fx, fy, X, Y);
                    if (!p.inside) return;
                    bool opaque = false;
                    const uint32_t s = ReferenceAlpha(src, w, p, opaque);
                    for (int k = 1; k <= 5; ++k) {
                        RaiseReference(expectPlain, kMask, kMask, X + k, Y + k, opaque ? 255 : s);
                    }
                    // Three quarters of s, and of that, each half and quarter rounded down.
                    const uint32_t tt = (s >> 1) + (s >> 2), uu = (tt >> 1) + (tt >> 2);
                    for (int k = 0; k < 4; ++k) {
                        RaiseReference(expectSoft, kMask, kMask, X + 3 + k, Y + 4 + k, tt);
                        RaiseReference(expectSoft, kMask, kMask, X + 4 + k, Y + 3 + k, tt);
                    }
                    RaiseReference(expectSoft, kMask, kMask, X + 7, Y + 7, uu);
                });
                RotatedShadowMask(&plain, &source, angle, x, y, fx, fy, &clip);
                RotatedShadowMaskSoft(&soft, &source, angle, x, y, fx, fy, &clip);
                EXPECT_EQ(std::vector<uint8_t>(plain.pixels, plain.pixels + kMask * kMask),
                          expectPlain);
                EXPECT_EQ(std::vector<uint8_t>(soft.pixels, soft.pixels + kMask * kMask),
                          expectSoft);
            }
        }
    });
}

TEST(RotationTest, OpaqueBlocksStampFixedStrengths) {
    CFastPlane source;
    source.CreateSurface(4, 4, ARGB8888);
    source.SetFillColor(0xFF808080);
    source.Clear();
    ByteMask plain, soft;
    plain.Alloc(20, 20);
    soft.Alloc(20, 20);
    plain.Clear();
    soft.Clear();
    RotatedShadowMask(&plain, &source, 0, 5, 5, 0x1234, 0x5678, nullptr);
    RotatedShadowMaskSoft(&soft, &source, 0, 5, 5, 0, 0, nullptr);
    EXPECT_EQ(plain.pixels[(5 + 1) * 20 + 5 + 1], 255);
    EXPECT_EQ(soft.pixels[(5 + 4) * 20 + 5 + 3], 190);
    // The far corner of the soft band of the bottom-right pixel has only the fainter stamp.
    EXPECT_EQ(soft.pixels[(5 + 7) * 20 + 5 + 7], 142);
    source.SetFillColor(0x00808080);
    source.Clear();
    soft.Clear();
    RotatedShadowMaskSoft(&soft, &source, 100, 5, 5, 0, 0, nullptr);
    EXPECT_TRUE(std::all_of(soft.pixels, soft.pixels + 400, [](uint8_t b) { return b == 0; }));
}

TEST(RotationTest, MaskFillsAndRectangleBlendsStayInsideTheirSurfaces) {
    BuildFadeTable();
    ByteMask mask;
    mask.Alloc(6, 4);
    std::fill(mask.pixels, mask.pixels + 24, 255);
    ClearAlphaMask(&mask, RECT{-3, 1, 2, 9});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(mask.pixels[y * 6 + x], (y >= 1 && x < 2) ? 0 : 255) << x << "," << y;
        }
    }
    CFastPlane plane;
    plane.CreateSurface(8, 8, ARGB8888);
    plane.SetFillColor(0x10FF8040);
    plane.Clear();
    ApplyAlphaMask(&mask, &plane, RECT{-10, -10, 100, 100});
    std::vector<uint32_t> pixels = PlanePixels(plane);
    EXPECT_EQ(pixels[0], 0xFF000000u | uint32_t(FadeTable[255][0xFF]) << 16 |
                             uint32_t(FadeTable[255][0x80]) << 8 | FadeTable[255][0x40]);
    EXPECT_EQ(pixels[1 * 8 + 0], 0xFFFF8040u);
    EXPECT_EQ(pixels[7 * 8 + 7], 0x10FF8040u);
    ForEachPixelInRect(0x80000000, &plane, RECT{6, 6, 20, 20});
    pixels = PlanePixels(plane);
    EXPECT_EQ(pixels[7 * 8 + 7],
              0xFF000000u | (0xFF * 128 >> 8) << 16 | (0x80 * 128 >> 8) << 8 | (0x40 * 128 >> 8));
    EXPECT_EQ(pixels[5 * 8 + 5], 0x10FF8040u);
}

TEST(RotationTest, ShadeMaskFadesEachPixelByItsByteAcrossUnshadedRuns) {
    // Zero runs of every length and offset between shaded bytes, on pixels of every alpha:
    // shades in one byte of 7, of 60 (unshaded runs past 32 bytes) and of 2, at every vector
    // level the processor has.
    BuildFadeTable();
    // clang-format off
    struct Row { int width, height, shadeOneIn; };
    const Row rows[] = {{45, 3, 7}, {150, 4, 60}, {150, 4, 2}, {37, 2, 1}};
    // clang-format on
    AtEveryVectorLevel([&](SimdLevel level) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(level) << " width "
                                            << row.width << " one in " << row.shadeOneIn);
            const int kWidth = row.width, kHeight = row.height;
            ByteMask mask;
            mask.Alloc(kWidth, kHeight);
            CFastPlane plane;
            plane.CreateSurface(kWidth, kHeight, ARGB8888);
            std::vector<uint32_t> before(kWidth * kHeight);
            uint32_t seed = 12345;
            auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
            for (int i = 0; i < kWidth * kHeight; ++i) {
                mask.pixels[i] = static_cast<int>((next() >> 16) % row.shadeOneIn) == 0
                                     ? static_cast<uint8_t>(next() >> 24)
                                     : 0;
                before[i] = next();
                SetPixel(plane, i % kWidth, i / kWidth, before[i]);
            }
            const RECT area{1, 0, kWidth - 2, kHeight};
            ApplyAlphaMask(&mask, &plane, area);
            const std::vector<uint32_t> after = PlanePixels(plane);
            for (int i = 0; i < kWidth * kHeight; ++i) {
                const int x = i % kWidth;
                const uint32_t p = before[i];
                const uint8_t* fade = FadeTable[mask.pixels[i]];
                const uint32_t expected =
                    x < area.left || x >= area.right
                        ? p
                        : 0xFF000000u | uint32_t{fade[(p >> 16) & 0xFF]} << 16 |
                              uint32_t{fade[(p >> 8) & 0xFF]} << 8 | fade[p & 0xFF];
                ASSERT_EQ(after[i], expected) << x << "," << i / kWidth;
            }
        }
    });
}

}  // namespace

namespace {

// A colour of each kind (clear, opaque, partly clear) over random pixels, across rectangles of
// ragged widths cut by the plane's edges, at every vector level: each pixel as
// BlendArgbOver256 leaves it.
TEST(RotationTest, ColourOverRectanglesMatchesThePixelRule) {
    // clang-format off
    const uint32_t colours[] = {0x00123456, 0xFF123456, 0x80FF8040, 0x01FFFFFF, 0xFE000000};
    const RECT rects[] = {{0, 0, 37, 5}, {3, 1, 12, 9}, {-4, -2, 9, 3}, {30, 6, 60, 20}};
    // clang-format on
    AtEveryVectorLevel([&](SimdLevel level) {
        std::mt19937 random(41);
        for (uint32_t colour : colours) {
            for (const RECT& rect : rects) {
                CFastPlane plane;
                RandomPlane(plane, 37, 11, random);
                std::vector<uint32_t> expected = PlanePixels(plane);
                for (int y = std::max(0, rect.top); y < std::min(11, rect.bottom); ++y) {
                    for (int x = std::max(0, rect.left); x < std::min(37, rect.right); ++x) {
                        BlendArgbOver256(colour, &expected[y * 37 + x]);
                    }
                }
                ForEachPixelInRect(colour, &plane, rect);
                EXPECT_EQ(PlanePixels(plane), expected)
                    << "level " << static_cast<int>(level) << " colour " << std::hex << colour;
            }
        }
    });
}

// Copying a background in and shading it in one pass leaves what a copy followed by
// ApplyAlphaMask leaves: mask runs of zeros of every length between shaded bytes, rectangles
// cut by the edges.
TEST(RotationTest, CopyWithAlphaMaskEqualsCopyThenShade) {
    BuildFadeTable();
    constexpr int kWidth = 53, kHeight = 9;
    std::mt19937 random(43);
    ByteMask mask;
    mask.Alloc(kWidth, kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        mask.pixels[i] = (i / 7) % 3 == 0 ? static_cast<uint8_t>(random()) : 0;
    }
    CFastPlane background, copied, expected;
    RandomPlane(background, kWidth, kHeight, random);
    RandomPlane(copied, kWidth, kHeight, random);
    const std::vector<uint32_t> start = PlanePixels(copied);
    // clang-format off
    const RECT rects[] = {{0, 0, kWidth, kHeight}, {5, 2, 40, 7}, {-3, -1, 20, 4}, {17, 3, 99, 99}};
    // clang-format on
    for (const RECT& rect : rects) {
        expected.CreateSurface(kWidth, kHeight, ARGB8888);
        copied.CreateSurface(kWidth, kHeight, ARGB8888);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                SetPixel(expected, x, y, start[y * kWidth + x]);
                SetPixel(copied, x, y, start[y * kWidth + x]);
            }
        }
        const std::vector<uint32_t> back = PlanePixels(background);
        const RECT cut{std::max(0, rect.left), std::max(0, rect.top), std::min(kWidth, rect.right),
                       std::min(kHeight, rect.bottom)};
        for (int y = cut.top; y < cut.bottom; ++y) {
            for (int x = cut.left; x < cut.right; ++x)
                SetPixel(expected, x, y, back[y * kWidth + x]);
        }
        ApplyAlphaMask(&mask, &expected, rect);
        CopyWithAlphaMask(&mask, &copied, &background, rect);
        EXPECT_EQ(PlanePixels(copied), PlanePixels(expected))
            << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    }
}

// Planes of another type take the copy (with its conversion) and the shading as two steps.
TEST(RotationTest, CopyWithAlphaMaskOfOtherTypesTakesTheTwoSteps) {
    BuildFadeTable();
    constexpr int kWidth = 21, kHeight = 5;
    std::mt19937 random(47);
    ByteMask mask;
    mask.Alloc(kWidth, kHeight);
    for (int i = 0; i < kWidth * kHeight; ++i) mask.pixels[i] = i % 4 == 0 ? 200 : 0;
    CFastPlane background, copied, expected;
    RandomPlane(background, kWidth, kHeight, random);
    copied.CreateSurface(kWidth, kHeight, XRGB8888);
    expected.CreateSurface(kWidth, kHeight, XRGB8888);
    const RECT rect{2, 1, 19, 4};
    expected.BltPlane(&background, 0, 0, nullptr, nullptr, &rect);
    ApplyAlphaMask(&mask, &expected, rect);
    CopyWithAlphaMask(&mask, &copied, &background, rect);
    EXPECT_EQ(PlanePixels(copied), PlanePixels(expected));
    EXPECT_NE(PlanePixels(copied), std::vector<uint32_t>(kWidth * kHeight, 0)) << "it drew";
}

}  // namespace

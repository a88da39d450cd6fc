#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "draw/blit/BlendTables.h"
#include "draw/blit/BlitLoop.h"
#include "draw/blit/PolygonMembers.h"
#include "draw/blit/PolygonPairTable.h"
#include "draw/blit/SimdLevel.h"
#include "tests/draw/blit/PolygonReference.h"
#include "tests/draw/blit/TestPixels.h"

namespace {

class PolygonMembersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
};

using Bytes = std::array<uint8_t, 4>;

// The corners of a square of half side `half` about (centre, centre), turned by angle
// (radians), rounded to whole pixels, clockwise from the top-left.
std::vector<PolygonPoint> TurnedSquare(int centre, double half, double angle) {
    std::vector<PolygonPoint> points;
    for (const auto& [cx, cy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
        const double x = cx * half, y = cy * half;
        points.push_back({int(std::lround(centre + x * std::cos(angle) - y * std::sin(angle))),
                          int(std::lround(centre + x * std::sin(angle) + y * std::cos(angle)))});
    }
    return points;
}

void Fill(TestPixels& pixels, const Bytes& value) {
    for (int y = 0; y < pixels.Height(); ++y) {
        for (int x = 0; x < pixels.Width(); ++x) {
            std::copy_n(value.begin(), BytesPerPixelOf(pixels.Type()), pixels.Pixel(x, y));
        }
    }
}

Bytes PixelAt(TestPixels& pixels, int x, int y) {
    Bytes b{};
    std::copy_n(pixels.Pixel(x, y), BytesPerPixelOf(pixels.Type()), b.begin());
    return b;
}

std::string Hex(const Bytes& b, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X ", b[i]);
        text += digits;
    }
    return text;
}

// One pixel rule: a uniform source drawn by a 2 by 2 polygon into the top-left corner of a
// uniform 3 by 3 destination. Bytes beyond a type's pixel size are not used.
struct PixelCase {
    int op;
    int destination;
    int source;
    Bytes before;
    Bytes sourcePixel;
    uint32_t key;  // the source's colour key, 0xAARRGGBB
    Bytes after;
};

// 0x1234 as a colour key: RGB565 (16, 68, 160), RGB555 (32, 136, 160).
constexpr uint32_t kKey565 = 0x001044A0;
constexpr uint32_t kKey555 = 0x002088A0;

// clang-format off
const PixelCase kPixelCases[] = {
    // Copy within a type and into a cell.
    {0, ARGB4565, RGB565, {0xAA, 0xAA, 0xAA, 0xAA}, {0x34, 0x12}, 0, {0x34, 0x12, 0x0F, 0xAA}},
    {0, ARGB4555, ARGB4555, {0xAA, 0xAA, 0xAA, 0x77}, {0x11, 0x22, 0x05, 0x99}, 0, {0x11, 0x22, 0x05, 0x77}},
    {0, XRGB8888, XRGB8888, {0, 0, 0, 0}, {0x01, 0x02, 0x03, 0x44}, 0, {0x01, 0x02, 0x03, 0x44}},
    {0, RGB555, RGB555, {0, 0}, {0x34, 0x92}, 0, {0x34, 0x92}},
    // Copy between alpha and plain types: alpha is not looked at.
    {0, RGB565, ARGB4565, {0, 0}, {0xFF, 0xFF, 0x00, 0x00}, 0, {0xFF, 0xFF}},
    {0, RGB555, ARGB4555, {0, 0}, {0x34, 0x92, 0x0F, 0x00}, 0, {0x34, 0x12}},
    {0, RGB888, ARGB8888, {0, 0, 0}, {0x10, 0x20, 0x30, 0x80}, 0, {0x10, 0x20, 0x30}},
    {0, XRGB8888, ARGB8888, {0, 0, 0, 0x77}, {0x10, 0x20, 0x30, 0x80}, 0, {0x10, 0x20, 0x30, 0x00}},
    {0, ARGB8888, BGR888, {0, 0, 0, 0}, {0x11, 0x22, 0x33}, 0, {0x33, 0x22, 0x11, 0xFF}},
    {0, ABGR8888, BGR888, {0, 0, 0, 0}, {0x11, 0x22, 0x33}, 0, {0x11, 0x22, 0x33, 0xFF}},
    {0, ABGR8888, XRGB8888, {0, 0, 0, 0}, {0x11, 0x22, 0x33, 0x5A}, 0, {0x33, 0x22, 0x11, 0xFF}},
    // Colour key within a type: the compared bits only.
    {1, RGB565, RGB565, {0, 0}, {0x34, 0x12}, kKey565, {0, 0}},
    {1, RGB565, RGB565, {0, 0}, {0x35, 0x12}, kKey565, {0x35, 0x12}},
    {1, XRGB8888, XRGB8888, {9, 9, 9, 9}, {0x01, 0x02, 0x03, 0x01}, 0x030201, {0x01, 0x02, 0x03, 0x01}},
    {1, XRGB8888, XRGB8888, {9, 9, 9, 9}, {0x01, 0x02, 0x03, 0x00}, 0x030201, {9, 9, 9, 9}},
    {1, ARGB8888, ARGB8888, {9, 9, 9, 9}, {0x01, 0x02, 0x03, 0x00}, 0x030201, {9, 9, 9, 9}},
    {1, ARGB8888, ARGB8888, {9, 9, 9, 9}, {0x01, 0x02, 0x03, 0xFF}, 0xFF030201, {9, 9, 9, 9}},
    {1, ARGB8888, ARGB8888, {9, 9, 9, 9}, {0x01, 0x02, 0x04, 0x80}, 0x030201, {0x01, 0x02, 0x04, 0x80}},
    {1, ARGB4565, ARGB4565, {9, 9, 9, 9}, {0x34, 0x12, 0x07, 0x55}, kKey565, {9, 9, 9, 9}},
    {1, ARGB4555, RGB555, {9, 9, 9, 9}, {0x34, 0x12}, kKey555, {9, 9, 9, 9}},
    {1, ARGB4555, RGB555, {9, 9, 9, 9}, {0x35, 0x12}, kKey555, {0x35, 0x12, 0x0F, 0x09}},
    // Colour key between alpha and plain types: alphas never compared.
    {1, RGB888, ARGB8888, {9, 9, 9}, {0x10, 0x20, 0x30, 0x80}, 0xAA302010, {9, 9, 9}},
    {1, XRGB8888, ARGB8888, {9, 9, 9, 9}, {0x10, 0x20, 0x30, 0x00}, 0x302010, {9, 9, 9, 9}},
    {1, BGR888, ABGR8888, {9, 9, 9}, {0x10, 0x20, 0x30, 0xFF}, 0x102030, {9, 9, 9}},
    {1, XBGR8888, ABGR8888, {9, 9, 9, 9}, {0x10, 0x20, 0x30, 0x80}, 0x55102030, {9, 9, 9, 9}},
    {1, RGB565, ARGB4565, {0, 0}, {0x34, 0x12, 0x00, 0x00}, kKey565 | 0xF0000000, {0, 0}},
    {1, RGB565, ARGB4565, {0, 0}, {0x35, 0x12, 0x00, 0x00}, kKey565, {0x35, 0x12}},
    {1, RGB555, ARGB4555, {0, 0}, {0x34, 0x92, 0x0F, 0x00}, kKey555, {0x34, 0x12}},
    {1, ARGB8888, XRGB8888, {9, 9, 9, 9}, {0x10, 0x20, 0x30, 0x00}, 0x302010, {9, 9, 9, 9}},
    {1, ARGB8888, XRGB8888, {9, 9, 9, 9}, {0x10, 0x20, 0x30, 0x01}, 0x302010, {0x10, 0x20, 0x30, 0xFF}},
    {1, ARGB8888, BGR888, {9, 9, 9, 9}, {0x11, 0x22, 0x33}, 0x112233, {9, 9, 9, 9}},
    {1, ARGB8888, RGB888, {9, 9, 9, 9}, {0x11, 0x22, 0x33}, 0, {0x11, 0x22, 0x33, 0xFF}},
    {1, ABGR8888, RGB888, {9, 9, 9, 9}, {0x11, 0x22, 0x33}, 0, {0x33, 0x22, 0x11, 0xFF}},
    {1, XRGB8888, ARGB8888, {9, 9, 9, 9}, {0x11, 0x22, 0x33, 0x80}, 0, {0x11, 0x22, 0x33, 0x00}},
    // Level rule: a cell's level over its 16-bit type.
    {10, RGB565, ARGB4565, {0, 0}, {0xFF, 0xFF, 0x0F, 0x00}, 0, {0xFF, 0xFF}},
    {10, RGB565, ARGB4565, {0x34, 0x12}, {0xFF, 0xFF, 0x00, 0x00}, 0, {0x34, 0x12}},
    {10, RGB555, ARGB4555, {0x34, 0x92}, {0xFF, 0x7F, 0x00, 0x00}, 0, {0x34, 0x12}},
    {10, RGB565, ARGB4565, {0, 0}, {0xFF, 0xFF, 0x08, 0x00}, 0, {0x30, 0x84}},
    {10, RGB555, ARGB4555, {0, 0}, {0xFF, 0x7F, 0x08, 0x00}, 0, {0x10, 0x42}},
    // Fixed bug: the whole alpha byte indexed the sixteen levels; only its low four bits count.
    {10, RGB565, ARGB4565, {0, 0}, {0xFF, 0xFF, 0x1F, 0x00}, 0, {0xFF, 0xFF}},
    {10, RGB555, ARGB4555, {0, 0}, {0xFF, 0x7F, 0xF8, 0x00}, 0, {0x10, 0x42}},
    // Cell rule: weight 16 times the level, the destination's alpha untouched.
    {10, ARGB4565, ARGB4565, {0, 0, 0x03, 0x44}, {0xFF, 0xFF, 0x0F, 0x00}, 0, {0x7D, 0xEF, 0x03, 0x44}},
    {10, ARGB4565, ARGB4565, {0xFF, 0xFF, 0x0F, 0x44}, {0xFF, 0xFF, 0x0F, 0x00}, 0, {0xDE, 0xF7, 0x0F, 0x44}},
    {10, ARGB4565, ARGB4565, {0, 0, 0x00, 0x44}, {0xFF, 0xFF, 0x08, 0x00}, 0, {0xEF, 0x7B, 0x00, 0x44}},
    {10, ARGB4555, ARGB4555, {0x34, 0x92, 0x05, 0x44}, {0xFF, 0x7F, 0x00, 0x00}, 0, {0x34, 0x12, 0x05, 0x44}},
    // Byte rule.
    {10, RGB888, ARGB8888, {0, 0, 0}, {0x11, 0x22, 0x33, 0xFF}, 0, {0x11, 0x22, 0x33}},
    {10, XRGB8888, ARGB8888, {0x01, 0x02, 0x03, 0x77}, {0x11, 0x22, 0x33, 0x00}, 0, {0x01, 0x02, 0x03, 0x00}},
    {10, XRGB8888, ARGB8888, {0x11, 0x22, 0x33, 0x77}, {0x11, 0x22, 0x33, 0x00}, 0, {0x11, 0x22, 0x33, 0x77}},
    {10, BGR888, ABGR8888, {0x00, 0xFF, 0x00}, {0xFF, 0x00, 0x00, 0x80}, 0, {0x80, 0x7F, 0x00}},
    // Byte rule with an opaque result.
    {10, ARGB8888, ARGB8888, {0x01, 0x02, 0x03, 0x00}, {0x11, 0x22, 0x33, 0x00}, 0, {0x01, 0x02, 0x03, 0xFF}},
    {10, ARGB8888, ARGB8888, {0x11, 0x22, 0x33, 0x40}, {0x11, 0x22, 0x33, 0x00}, 0, {0x11, 0x22, 0x33, 0x40}},
    {10, ABGR8888, ABGR8888, {0, 0, 0, 0}, {0xFF, 0x00, 0x80, 0x80}, 0, {0x80, 0x00, 0x40, 0xFF}},
    // Sources without alpha at the full weight.
    {10, RGB565, RGB565, {0xAB, 0xCD}, {0x10, 0x84}, 0, {0x10, 0x84}},
    {10, RGB555, RGB555, {0, 0}, {0xFF, 0xFF}, 0, {0xFF, 0x7F}},
    {10, RGB555, RGB555, {0x00, 0x80}, {0x34, 0x12}, 0, {0x34, 0x12}},
    {10, ARGB4565, RGB565, {0x00, 0x00, 0x07, 0x5A}, {0x34, 0x12}, 0, {0x34, 0x12, 0x07, 0x5A}},
    {10, ARGB4555, RGB555, {0x00, 0x00, 0x07, 0x5A}, {0xFF, 0xFF}, 0, {0xFF, 0x7F, 0x07, 0x5A}},
    {10, ARGB8888, RGB888, {0x10, 0x20, 0x30, 0x40}, {0x10, 0x20, 0x30}, 0, {0x10, 0x20, 0x30, 0x40}},
    {10, ARGB8888, RGB888, {0x11, 0x20, 0x30, 0x40}, {0x10, 0x20, 0x30}, 0, {0x10, 0x20, 0x30, 0xFF}},
    {10, ARGB8888, BGR888, {0x10, 0x20, 0x30, 0x40}, {0x30, 0x20, 0x10}, 0, {0x10, 0x20, 0x30, 0x40}},
    {10, ARGB8888, BGR888, {0x30, 0x20, 0x10, 0x40}, {0x30, 0x20, 0x10}, 0, {0x10, 0x20, 0x30, 0xFF}},
    {10, XRGB8888, XRGB8888, {0x01, 0x02, 0x03, 0x55}, {0x01, 0x02, 0x03, 0x77}, 0, {0x01, 0x02, 0x03, 0x55}},
    {10, XRGB8888, XRGB8888, {0x01, 0x02, 0x04, 0x55}, {0x01, 0x02, 0x03, 0x77}, 0, {0x01, 0x02, 0x03, 0x00}},
    {10, ABGR8888, XBGR8888, {0, 0, 0, 0}, {0x11, 0x22, 0x33, 0xEE}, 0, {0x11, 0x22, 0x33, 0xFF}},
    {10, ARGB8888, XBGR8888, {0, 0, 0, 0}, {0x11, 0x22, 0x33, 0xEE}, 0, {0x33, 0x22, 0x11, 0xFF}},
};
// clang-format on

TEST_F(PolygonMembersTest, PixelRulesGiveThePublishedBytes) {
    const std::vector<PolygonPoint> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    PolygonBlitRecord record;
    record.sourcePoints = square.data();
    record.destPoints = square.data();
    record.count = 4;
    for (const PixelCase& c : kPixelCases) {
        TestPixels destination(3, 3, c.destination), source(2, 2, c.source);
        Fill(destination, c.before);
        Fill(source, c.sourcePixel);
        source.View().colorKey = c.key;
        ASSERT_EQ(RunPolygonBlit(c.op, source.View(), destination.View(), &record), 0);
        const int bytes = BytesPerPixelOf(c.destination);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                const Bytes& expected = x < 2 && y < 2 ? c.after : c.before;
                EXPECT_EQ(Hex(PixelAt(destination, x, y), bytes), Hex(expected, bytes))
                    << "op " << c.op << " " << TypeName(c.destination) << " from "
                    << TypeName(c.source) << " source " << Hex(c.sourcePixel, 4) << " at " << x
                    << ", " << y;
            }
        }
        EXPECT_TRUE(destination.GuardsIntact());
    }
}

// Every key drawn from a texture whose colours code the source column and row, over random
// pixels, through a rotated quadrilateral: the destination must hold exactly what the model
// walk and the model pixel rule give, so every routine visits the same pixels and takes each
// from the same source pixel. Seeded by case number.
TEST_F(PolygonMembersTest, EveryKeyVisitsTheModelsPixelsFromTheModelsSources) {
    constexpr int kSize = 24, kTexture = 16;
    int runs = 0;
    for (const PolygonCell& cell : PolygonCells()) {
        for (const int op : {0, 1, 10}) {
            for (int n = 0; n < 3; ++n) {
                std::mt19937 random(runs++);
                TestPixels destination(kSize, kSize, cell.destination, int(random() % 3));
                TestPixels source(kTexture, kTexture, cell.source, int(random() % 3));
                destination.FillRandom(random);
                for (int v = 0; v < kTexture; ++v) {
                    for (int u = 0; u < kTexture; ++u) {
                        const uint32_t alpha = random() & 0xFF;
                        const uint32_t green = random() & 0xFF;
                        reference::EncodeArgb(cell.source, source.Pixel(u, v),
                                              alpha << 24 | (16 * u) << 16 | green << 8 | 16 * v);
                        // The X byte, zero or not; a cell's fourth byte and the high bits of
                        // its alpha byte, which no rule may read.
                        uint8_t* texel = source.Pixel(u, v);
                        if (cell.source == XRGB8888 || cell.source == XBGR8888) {
                            texel[3] = random() % 2 ? uint8_t(random()) : 0;
                        } else if (cell.source == ARGB4565 || cell.source == ARGB4555) {
                            texel[2] = uint8_t(texel[2] | (random() % 4 == 0 ? 0x30 : 0));
                            texel[3] = uint8_t(random());
                        }
                    }
                }
                // The key is the colour of one texel.
                const reference::Colour keyColour =
                    reference::Decode(cell.source, source.Pixel(5, 7));
                const uint32_t key = uint32_t(keyColour.a) << 24 | keyColour.r << 16 |
                                     keyColour.g << 8 | keyColour.b;
                source.View().colorKey = key;

                const double angle = (random() % 360) * M_PI / 180,
                             scale = 0.6 + (random() % 8) / 10.0;
                const std::vector<PolygonPoint> destinationPoints =
                    TurnedSquare(12, 8 * scale, angle);
                const std::vector<PolygonPoint> sourcePoints = {
                    {0, 0}, {kTexture, 0}, {kTexture, kTexture}, {0, kTexture}};
                const RECT clip{int(random() % 6), int(random() % 6), kSize - int(random() % 6),
                                kSize - int(random() % 6)};
                PolygonBlitRecord record;
                record.sourcePoints = sourcePoints.data();
                record.destPoints = destinationPoints.data();
                record.clip = random() % 2 ? &clip : nullptr;
                record.sourceEndExclusive = uint8_t(random() % 2);
                record.count = 4;

                std::vector<uint8_t> expected = destination.Bytes();
                const std::vector<reference::Visit> visits =
                    reference::PolygonVisits(record, kSize, kSize, kTexture, kTexture);
                ASSERT_FALSE(visits.empty());
                for (const reference::Visit& visit : visits) {
                    const size_t at =
                        destination.Pixel(visit.x, visit.y) - destination.Bytes().data();
                    reference::PolygonPixel(op, cell.destination, cell.source, &expected[at],
                                            source.Pixel(visit.u, visit.v), key);
                }
                ASSERT_EQ(RunPolygonBlit(op, source.View(), destination.View(), &record), 0);
                ASSERT_EQ(destination.Bytes(), expected)
                    << "op " << op << " " << TypeName(cell.destination) << " from "
                    << TypeName(cell.source) << ", run " << runs - 1;
            }
        }
    }
}

// The blend of a 32-bit alpha texture into a 32-bit frame, magnified 1.8 times and turned, so
// that spans run long and every texel is drawn several times, with a third of the frame already
// of its texel's colour: the fast span at every vector level, and the generic walk, give what
// the model walk and the model pixel rule give. Seeded by case number.
TEST_F(PolygonMembersTest, MagnifiedAlphaBlendSpansGiveTheModelsBytes) {
    constexpr int kSize = 64, kTexture = 24;
    // clang-format off
    const std::pair<int, int> cells[] = {
        {ARGB8888, ARGB8888},
        {XRGB8888, ARGB8888},
        {ABGR8888, ABGR8888},
    };
    // clang-format on
    const auto runWith = [](SimdLevel level, bool generic) {
        SetBlitSimdLevel(level);
        SetGenericBlitOnly(generic);
    };
    int run = 0;
    for (const auto& [destinationType, sourceType] : cells) {
        for (const auto& [level, generic] : {std::pair{SimdLevel::AVX2, false},
                                             {SimdLevel::SSE2, false},
                                             {SimdLevel::SSE2, true}}) {
            std::mt19937 random(run++);
            runWith(level, generic);
            TestPixels destination(kSize, kSize, destinationType);
            TestPixels source(kTexture, kTexture, sourceType);
            destination.FillRandom(random);
            source.FillRandom(random);
            const double angle = (random() % 360) * M_PI / 180;
            const std::vector<PolygonPoint> destinationPoints = TurnedSquare(32, 12 * 1.8, angle);
            const std::vector<PolygonPoint> sourcePoints = {
                {0, 0}, {kTexture - 1, 0}, {kTexture - 1, kTexture - 1}, {0, kTexture - 1}};
            PolygonBlitRecord record;
            record.sourcePoints = sourcePoints.data();
            record.destPoints = destinationPoints.data();
            record.count = 4;
            const std::vector<reference::Visit> visits =
                reference::PolygonVisits(record, kSize, kSize, kTexture, kTexture);
            ASSERT_FALSE(visits.empty());
            for (size_t i = 0; i < visits.size(); i += 3) {
                uint8_t* d = destination.Pixel(visits[i].x, visits[i].y);
                std::copy_n(source.Pixel(visits[i].u, visits[i].v), 3, d);
            }
            std::vector<uint8_t> expected = destination.Bytes();
            for (const reference::Visit& visit : visits) {
                const size_t at = destination.Pixel(visit.x, visit.y) - destination.Bytes().data();
                reference::PolygonPixel(10, destinationType, sourceType, &expected[at],
                                        source.Pixel(visit.u, visit.v), 0);
            }
            ASSERT_EQ(RunPolygonBlit(10, source.View(), destination.View(), &record), 0);
            runWith(ProcessorSimdLevel(), false);
            ASSERT_EQ(destination.Bytes(), expected)
                << TypeName(destinationType) << " from " << TypeName(sourceType) << " level "
                << static_cast<int>(level) << (generic ? " generic" : "") << ", run " << run - 1;
        }
    }
}

// A 24-bit row ends exactly at its last pixel: drawing up to it leaves the byte after it (here
// the first byte of the pitch's padding) alone, and reading the last pixel of a 24-bit source
// reads nothing past it (the source buffer ends there, for the address sanitizer to see).
TEST_F(PolygonMembersTest, TwentyFourBitPixelsTouchNothingPastTheirThreeBytes) {
    constexpr int kWidth = 5, kHeight = 4;
    const std::vector<PolygonPoint> corners = {
        {0, 0}, {kWidth - 1, 0}, {kWidth - 1, kHeight - 1}, {0, kHeight - 1}};
    PolygonBlitRecord record;
    record.sourcePoints = corners.data();
    record.destPoints = corners.data();
    record.count = 4;
    int checked = 0;
    for (const PolygonCell& cell : PolygonCells()) {
        if (BytesPerPixelOf(cell.destination) != 3 && BytesPerPixelOf(cell.source) != 3) {
            continue;
        }
        for (const int op : {0, 1, 10}) {
            TestPixels destination(kWidth, kHeight, cell.destination, 1);
            std::mt19937 random(op);
            destination.FillRandom(random);
            const int sourceBytes = BytesPerPixelOf(cell.source);
            std::vector<uint8_t> sourcePixels(size_t(kWidth) * kHeight * sourceBytes);
            for (uint8_t& b : sourcePixels) {
                b = uint8_t(random());
            }
            const SurfaceView source{
                sourcePixels.data(), kWidth * sourceBytes, kWidth, kHeight, cell.source, 0x123456};
            ASSERT_EQ(RunPolygonBlit(op, source, destination.View(), &record), 0);
            if (BytesPerPixelOf(cell.destination) == 3) {
                for (int y = 0; y < kHeight; ++y) {
                    EXPECT_EQ(destination.Pixel(kWidth, y)[0], TestPixels::kGuardByte)
                        << "op " << op << " " << TypeName(cell.destination) << " row " << y;
                }
            }
            EXPECT_TRUE(destination.GuardsIntact());
            ++checked;
        }
    }
    EXPECT_EQ(checked, 3 * 8);
}

}  // namespace

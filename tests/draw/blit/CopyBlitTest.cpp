#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/blit/BlendTables.h"
#include "draw/blit/ClipBlit.h"
#include "tests/draw/blit/BlitCellRunner.h"
#include "tests/draw/blit/TestPixels.h"

namespace {

class PublishedValues : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
};

// One source pixel drawn onto one destination pixel, values as the pixel layouts publish them.
struct PixelCase {
    const char* name;
    BlitEffect op;
    int sourceType;
    std::vector<uint8_t> source;
    uint32_t key;
    int destinationType;
    std::vector<uint8_t> destination;
    std::vector<uint8_t> expected;
};

// clang-format off
const PixelCase kPixelCases[] = {
    {"RGB565WhiteToRGB888", BlitEffect::Copy, RGB565, {0xFF, 0xFF}, 0, RGB888, {0, 0, 0}, {0xF8, 0xFC, 0xF8}},
    {"RGB565WhiteToXRGB8888", BlitEffect::Copy, RGB565, {0xFF, 0xFF}, 0, XRGB8888, {9, 9, 9, 9}, {0xF8, 0xFC, 0xF8, 0}},
    {"RGB565GreenToRGB555", BlitEffect::Copy, RGB565, {0xE0, 0x07}, 0, RGB555, {0, 0}, {0xE0, 0x03}},
    {"RGB555WhiteToRGB565", BlitEffect::Copy, RGB555, {0xFF, 0x7F}, 0, RGB565, {0, 0}, {0xDF, 0xFF}},
    {"RGB555Bit15IgnoredToRGB565", BlitEffect::Copy, RGB555, {0x00, 0x80}, 0, RGB565, {1, 1}, {0, 0}},
    {"OpaqueCellToARGB8888", BlitEffect::Copy, ARGB4565, {0x00, 0xF8, 15, 0}, 0, ARGB8888, {0, 0, 0, 0}, {0, 0, 248, 240}},
    {"ARGB8888ToCell565KeepsByte3", BlitEffect::Copy, ARGB8888, {64, 128, 255, 128}, 0, ARGB4565, {0, 0, 0, 0x77}, {0x08, 0xFC, 8, 0x77}},
    {"ARGB8888ToCell555", BlitEffect::Copy, ARGB8888, {64, 128, 255, 128}, 0, ARGB4555, {0, 0, 0, 0x77}, {0x08, 0x7E, 8, 0x77}},
    {"XByteNeverCarriedToARGB8888", BlitEffect::Copy, XRGB8888, {1, 2, 3, 171}, 0, ARGB8888, {0, 0, 0, 0}, {1, 2, 3, 255}},
    {"XByteNeverCarriedToXBGR8888", BlitEffect::Copy, XRGB8888, {1, 2, 3, 171}, 0, XBGR8888, {0, 0, 0, 9}, {3, 2, 1, 0}},
    {"RGB888ToBGR888", BlitEffect::Copy, RGB888, {10, 20, 30}, 0, BGR888, {0, 0, 0}, {30, 20, 10}},
    {"RGB888ToXRGB8888", BlitEffect::Copy, RGB888, {10, 20, 30}, 0, XRGB8888, {9, 9, 9, 9}, {10, 20, 30, 0}},
    {"SameTypeARGB8888KeepsAlpha", BlitEffect::Copy, ARGB8888, {1, 2, 3, 4}, 0, ARGB8888, {0, 0, 0, 0}, {1, 2, 3, 4}},
    {"SameTypeCellKeepsByte3", BlitEffect::Copy, ARGB4555, {1, 2, 3, 4}, 0, ARGB4555, {0, 0, 0, 9}, {1, 2, 3, 9}},
    {"KeyXByte255IsDrawn", BlitEffect::ColorKey, XRGB8888, {64, 128, 255, 255}, 0x00FF8040, XRGB8888, {0, 0, 0, 0}, {64, 128, 255, 255}},
    {"KeyXByte0IsSkipped", BlitEffect::ColorKey, XRGB8888, {64, 128, 255, 0}, 0x00FF8040, XRGB8888, {5, 5, 5, 5}, {5, 5, 5, 5}},
    {"KeyIgnoresAlpha", BlitEffect::ColorKey, ARGB8888, {64, 128, 255, 18}, 0x00FF8040, ARGB8888, {5, 5, 5, 5}, {5, 5, 5, 5}},
    {"KeyBlueOffByOneIsDrawn", BlitEffect::ColorKey, ARGB8888, {65, 128, 255, 18}, 0x00FF8040, ARGB8888, {5, 5, 5, 5}, {65, 128, 255, 18}},
    {"KeyIgnoresCellAlpha", BlitEffect::ColorKey, ARGB4565, {0x08, 0xFC, 3, 0}, 0x80FF8040, ARGB4565, {5, 5, 5, 5}, {5, 5, 5, 5}},
    {"KeyRGB555Bit15IsDrawn", BlitEffect::ColorKey, RGB555, {0x1F, 0xFC}, 0x00FF00FF, RGB555, {5, 5}, {0x1F, 0xFC}},
    {"KeyDroppedBitsSelectBlack", BlitEffect::ColorKey, RGB565, {0, 0}, 0x00070307, RGB565, {5, 5}, {5, 5}},
    {"KeyedCellFromRGB565", BlitEffect::ColorKey, RGB565, {0x34, 0x12}, 0, ARGB4565, {0, 0, 0, 9}, {0x34, 0x12, 15, 9}},
    // Red 16, green 33, blue 16: each channel maximum * 8 / 15.
    {"AlphaCell8WhiteOverBlack", BlitEffect::AlphaBlend, ARGB4565, {0xFF, 0xFF, 8, 0}, 0, RGB565, {0, 0}, {0x30, 0x84}},
    {"AlphaCell0LeavesThePixel", BlitEffect::AlphaBlend, ARGB4565, {0xFF, 0xFF, 0, 0}, 0, RGB565, {0x34, 0x12}, {0x34, 0x12}},
    {"AlphaCell15CopiesTheWord", BlitEffect::AlphaBlend, ARGB4555, {0x34, 0x12, 15, 0}, 0, RGB555, {0xFF, 0x7F}, {0x34, 0x12}},
    {"AlphaEqualColoursKeepTheXByte", BlitEffect::AlphaBlend, ARGB8888, {1, 2, 3, 100}, 0, XRGB8888, {1, 2, 3, 77}, {1, 2, 3, 77}},
    {"AlphaZeroClearsTheXByte", BlitEffect::AlphaBlend, ARGB8888, {1, 2, 3, 0}, 0, XRGB8888, {1, 2, 4, 77}, {1, 2, 4, 0}},
    {"AlphaOverClearSourceMakesOpaque", BlitEffect::AlphaBlend, ARGB8888, {9, 9, 9, 0}, 0, ARGB8888, {1, 2, 3, 100}, {1, 2, 3, 255}},
    {"AlphaOverBothClearLeaves", BlitEffect::AlphaBlend, ARGB8888, {9, 9, 9, 0}, 0, ARGB8888, {1, 2, 3, 0}, {1, 2, 3, 0}},
    {"AlphaCellOverLowersAlpha", BlitEffect::AlphaBlend, ARGB4565, {9, 9, 0, 0}, 0, ARGB4565, {1, 2, 1, 7}, {1, 2, 0, 7}},
};
// clang-format on

TEST_F(PublishedValues, OnePixelBlits) {
    for (const PixelCase& c : kPixelCases) {
        SCOPED_TRACE(c.name);
        TestPixels source(1, 1, c.sourceType), destination(1, 1, c.destinationType);
        std::copy(c.source.begin(), c.source.end(), source.Pixel(0, 0));
        std::copy(c.destination.begin(), c.destination.end(), destination.Pixel(0, 0));
        source.View().colorKey = c.key;
        BlitPosition position;
        ASSERT_EQ(BlitCell(c.op, destination, source, position), 0);
        EXPECT_EQ(std::vector<uint8_t>(destination.Pixel(0, 0),
                                       destination.Pixel(0, 0) + c.expected.size()),
                  c.expected);
    }
}

// Source columns read by a stretch of a row of sw pixels onto dw pixels.
struct StretchCase {
    int sourceWidth;
    int destinationWidth;
    std::vector<int> columns;
};

// clang-format off
const StretchCase kStretchCases[] = {
    {2, 5, {0, 0, 1, 1, 1}},
    {5, 2, {0, 2}},
    {4, 3, {0, 1, 2}},
    {4, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
    {8, 4, {0, 2, 4, 6}},
    {5, 3, {0, 2, 3}},
};
// clang-format on

TEST_F(PublishedValues, StretchedColumnsAndRows) {
    for (const StretchCase& c : kStretchCases) {
        for (bool vertical : {false, true}) {
            SCOPED_TRACE(std::to_string(c.sourceWidth) + " onto " +
                         std::to_string(c.destinationWidth) + (vertical ? " rows" : " columns"));
            const int sw = vertical ? 1 : c.sourceWidth, sh = vertical ? c.sourceWidth : 1;
            const int dw = vertical ? 1 : c.destinationWidth,
                      dh = vertical ? c.destinationWidth : 1;
            TestPixels source(sw, sh, RGB565, 2), destination(dw, dh, RGB565, 2);
            for (int i = 0; i < c.sourceWidth; ++i) {
                uint8_t* p = vertical ? source.Pixel(0, i) : source.Pixel(i, 0);
                p[0] = static_cast<uint8_t>(i);
                p[1] = 0;
            }
            const int32_t size[2] = {dw, dh};
            BlitPosition position;
            position.size = size;
            ASSERT_EQ(BlitCell(BlitEffect::Copy, destination, source, position), 0);
            std::vector<int> columns;
            for (int i = 0; i < c.destinationWidth; ++i) {
                columns.push_back(
                    (vertical ? destination.Pixel(0, i) : destination.Pixel(i, 0))[0]);
            }
            EXPECT_EQ(columns, c.columns);
        }
    }
}

TEST_F(PublishedValues, SixteenBitCopiesTouchOnlyTheirPixels) {
    for (int width : {1, 2, 7, 8, 37}) {
        for (int x : {0, 1}) {
            SCOPED_TRACE("width " + std::to_string(width) + " at " + std::to_string(x));
            TestPixels source(width, 1, RGB565), destination(40, 1, RGB565);
            std::fill(source.Pixel(0, 0), source.Pixel(0, 0) + 2 * width, 0x11);
            const std::vector<uint8_t> before = destination.Bytes();
            const int32_t point[2] = {x, 0};
            BlitPosition position;
            position.point = point;
            ASSERT_EQ(BlitCell(BlitEffect::Copy, destination, source, position), 0);
            for (size_t i = 0; i < before.size(); ++i) {
                const long offset = static_cast<long>(i) - TestPixels::kGuard;
                const bool inside = offset >= 2 * x && offset < 2 * (x + width);
                ASSERT_EQ(destination.Bytes()[i], inside ? 0x11 : before[i]) << "byte " << offset;
            }
        }
    }
}

}  // namespace

/*
 * Checks copy behaviour through the blit cell table in two ways. The first checks which source
 * columns and rows a stretch reads, for the RGB565 copy and for the XRGB8888 blend at a rate. The
 * second checks that an unstretched RGB565 copy writes only the bytes of its own pixels.
 * BuildBlendTables runs once before any test of the suite.
 */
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

// Source columns read by a stretch of a row of sw pixels onto dw, by the copy and by the MMX
// blend at a rate, which reads before it steps (at rate 255 it shows a byte v as v - 1).
struct StretchCase {
    // Selects the XRGB8888 blend-at-rate routine instead of the RGB565 copy.
    bool mmxBlend;
    int sourceWidth;
    int destinationWidth;
    // The source index read for each destination pixel. Copying 2 onto 5 reads 0, 0, 1, 1, 1.
    std::vector<int> columns;
};

// clang-format off
const StretchCase kStretchCases[] = {
    {false, 2, 5, {0, 0, 1, 1, 1}},
    {false, 5, 2, {0, 2}},
    {false, 4, 3, {0, 1, 2}},
    {false, 4, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
    {false, 8, 4, {0, 2, 4, 6}},
    {false, 5, 3, {0, 2, 3}},
    {true, 4, 8, {0, 0, 0, 1, 1, 2, 2, 3}},
    {true, 5, 3, {0, 1, 3}},
};
// clang-format on

TEST_F(PublishedValues, StretchedColumnsAndRows) {
    const BlitRoutine copy =
        FindBlitCell(static_cast<int>(BlitEffect::Copy), RGB565, RGB565).routine;
    const BlitRoutine mmx =
        FindBlitCell(static_cast<int>(BlitEffect::BlendRate), XRGB8888, XRGB8888).routine;
    for (const StretchCase& c : kStretchCases) {
        // The same sampling is expected along rows as along columns.
        for (bool vertical : {false, true}) {
            EXPECT_EQ(StretchedSamples(c.mmxBlend ? mmx : copy, c.mmxBlend ? XRGB8888 : RGB565,
                                       c.sourceWidth, c.destinationWidth, vertical, 255),
                      c.columns)
                << (c.mmxBlend ? "MMX blend " : "copy ") << c.sourceWidth << " onto "
                << c.destinationWidth << (vertical ? " rows" : " columns");
        }
    }
}

TEST_F(PublishedValues, SixteenBitCopiesTouchOnlyTheirPixels) {
    for (int width : {1, 2, 7, 8, 37}) {
        for (int x : {0, 1}) {
            SCOPED_TRACE("width " + std::to_string(width) + " at " + std::to_string(x));
            TestPixels source(width, 1, RGB565), destination(40, 1, RGB565);
            // Only the source pixels hold 0x11.
            std::fill(source.Pixel(0, 0), source.Pixel(0, 0) + 2 * width, 0x11);
            const std::vector<uint8_t> before = destination.Bytes();
            const int32_t point[2] = {x, 0};
            BlitPosition position;
            position.point = point;
            ASSERT_EQ(BlitCell(BlitEffect::Copy, destination, source, position), 0);
            for (size_t i = 0; i < before.size(); ++i) {
                // Byte indices include the leading guard. Pixel x covers offsets 2x and 2x + 1.
                const long offset = static_cast<long>(i) - TestPixels::kGuard;
                const bool inside = offset >= 2 * x && offset < 2 * (x + width);
                ASSERT_EQ(destination.Bytes()[i], inside ? 0x11 : before[i]) << "byte " << offset;
            }
        }
    }
}

}  // namespace

/*
 * Drives ClipBlit through a table of placements and checks the three rectangles it writes into
 * BlitClip and, for stretches, the x stepping terms. Each row builds XRGB8888 surfaces of the
 * given sizes and a TestPosition from the optional point, size, source rectangle and clip
 * rectangle, plus an anchor. Rows expecting a non-zero result stop after checking the return
 * value; the rest compare every field.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "draw/blit/ClipBlit.h"
#include "tests/draw/blit/TestPixels.h"
#include "tests/draw/blit/TestPosition.h"

namespace {

// One placement and what ClipBlit must give for it. The trailing fields are read only when result
// is 0, and the x terms only when size is set, so failing rows leave them empty or zero.
struct ClipCase {
    const char* name;
    int destinationWidth, destinationHeight, sourceWidth, sourceHeight;
    std::optional<std::pair<int32_t, int32_t>> point;
    std::optional<std::pair<int32_t, int32_t>> size;
    std::optional<RECT> sourceRect;
    std::optional<RECT> clipRect;
    // Picks which point of the drawn rectangle lands on point. With 320, 240 and a 100 by 50
    // source, 4 expects 270..370 by 215..265 (centred) and 8 expects 220..320 by 190..240 (bottom
    // right). A value of 9 is expected to act as 0 (top left).
    int32_t anchor;
    int result;
    // Checked when result is 0.
    RECT source;
    RECT destination;
    RECT clip;
    // Checked for a stretch: error start, remainder, divisor, whole step of x.
    int32_t xErrorStart, xRemainder, xDivisor, xWholeStep;
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// clang-format off
const ClipCase kCases[] = {
    {"WholeSourceAtOrigin", 640, 480, 100, 50, {}, {}, {}, {}, 0, 0, {0, 0, 100, 50}, {0, 0, 100, 50}, {0, 0, 640, 480}, 0, 0, 0, 0},
    {"CentreAnchor", 640, 480, 100, 50, {{320, 240}}, {}, {}, {}, 4, 0, {0, 0, 100, 50}, {270, 215, 370, 265}, {0, 0, 640, 480}, 0, 0, 0, 0},
    {"BottomRightAnchor", 640, 480, 100, 50, {{320, 240}}, {}, {}, {}, 8, 0, {0, 0, 100, 50}, {220, 190, 320, 240}, {0, 0, 640, 480}, 0, 0, 0, 0},
    {"AnchorOutsideRangeIsTopLeft", 640, 480, 100, 50, {{10, 20}}, {}, {}, {}, 9, 0, {0, 0, 100, 50}, {10, 20, 110, 70}, {0, 0, 640, 480}, 0, 0, 0, 0},
    {"NegativePointCutsSource", 640, 480, 100, 50, {{-10, -20}}, {}, {}, {}, 0, 0, {10, 20, 100, 50}, {0, 0, 90, 30}, {0, 0, 640, 480}, 0, 0, 0, 0},
    {"SourceRectOutsideSource", 640, 480, 100, 50, {}, {}, RECT{200, 0, 300, 10}, {}, 0, 1, {}, {}, {}, 0, 0, 0, 0},
    {"ClipRectClampedToDestination", 64, 48, 100, 50, {}, {}, {}, RECT{-5, 10, 80, 20}, 0, 0, {0, 10, 64, 20}, {0, 10, 64, 20}, {0, 10, 64, 20}, 0, 0, 0, 0},
    {"WhollyOutsideClip", 64, 48, 10, 10, {{70, 0}}, {}, {}, {}, 0, 1, {}, {}, {}, 0, 0, 0, 0},
    {"StretchDouble", 640, 480, 10, 10, {}, {{20, 10}}, {}, {}, 0, 0, {0, 0, 10, 10}, {0, 0, 20, 10}, {0, 0, 640, 480}, -21, 10, 20, 0},
    {"StretchClippedLeft", 640, 480, 10, 10, {{-5, 0}}, {{20, 10}}, {}, {}, 0, 0, {2, 0, 10, 10}, {0, 0, 15, 10}, {0, 0, 640, 480}, -11, 10, 20, 0},
    {"StretchZeroWidth", 640, 480, 10, 10, {}, {{0, 5}}, {}, {}, 0, 1, {}, {}, {}, 0, 0, 0, 0},
    {"StretchNegativeHeight", 640, 480, 10, 10, {}, {{5, -5}}, {}, {}, 0, 1, {}, {}, {}, 0, 0, 0, 0},
    // Clipping one pixel off an axis the stretch leaves unscaled moves the source by one.
    {"StretchUnscaledAxisClippedByOne", 640, 480, 10, 10, {{-1, 0}}, {{10, 20}}, {}, {}, 0, 0, {1, 0, 10, 10}, {0, 0, 9, 20}, {0, 0, 640, 480}, -11, 0, 10, 1},
    // Positions far out of range must not overflow the arithmetic.
    {"HugeStretchFarLeft", 640, 480, 1000, 1000, {{INT_MIN + 5, 0}}, {{1000000, 10}}, {}, {}, 0, 1, {}, {}, {}, 0, 0, 0, 0},
    {"HugePointRight", 640, 480, 100, 50, {{INT_MAX - 10, 0}}, {}, {}, {}, 0, 1, {}, {}, {}, 0, 0, 0, 0},
    {"HugeStretchVisible", 640, 480, 1000, 10, {{-1000000000, 0}}, {{2000000000, 10}}, {}, {}, 0, 0, {500, 0, 1000, 10}, {0, 0, 640, 10}, {0, 0, 640, 480}, -2000000001, 1000, 2000000000, 0},
};
// clang-format on

TEST(ClipBlitCases, GivesTheRectanglesAndStepping) {
    for (const ClipCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TestPixels destination(c.destinationWidth, c.destinationHeight, XRGB8888);
        TestPixels source(c.sourceWidth, c.sourceHeight, XRGB8888);
        TestPosition position(c.point, c.size, c.sourceRect, c.clipRect, c.anchor);
        // Value-initialised, so any field ClipBlit does not write reads as 0.
        BlitClip clip{};
        ASSERT_EQ(ClipBlit(destination.View(), source.View(), position.Get(), clip), c.result);
        // A non-zero result is expected to leave nothing to draw, so the clip contents are not
        // checked.
        if (c.result != 0) {
            continue;
        }
        EXPECT_TRUE(SameRect(clip.source, c.source));
        EXPECT_TRUE(SameRect(clip.destination, c.destination));
        EXPECT_TRUE(SameRect(clip.clip, c.clip));
        EXPECT_EQ(clip.noScale, c.size ? 0 : 1);
        // In every stretch row xDivisor is the destination width, and xWholeStep and xRemainder
        // are the quotient and remainder of source width over it. For example, 10 onto 20 gives 0
        // and 10, and 10 onto 10 gives 1 and 0.
        if (c.size) {
            EXPECT_EQ(clip.xErrorStart, c.xErrorStart);
            EXPECT_EQ(clip.xRemainder, c.xRemainder);
            EXPECT_EQ(clip.xDivisor, c.xDivisor);
            EXPECT_EQ(clip.xWholeStep, c.xWholeStep);
        }
    }
}

}  // namespace

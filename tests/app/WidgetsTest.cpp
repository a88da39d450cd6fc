#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "app/SpriteRenderer.h"
#include "app/Widgets.h"

namespace {

// The fill rectangles a panel queues, by (x, y): colour and style.
std::map<std::pair<int, int>, std::pair<uint32_t, int>> PanelFills(uint32_t colour) {
    CSpriteRenderer renderer;
    renderer.SetScreenSize(1024, 768);
    DrawGradientFrame(renderer, 96, 96, 576, 576, colour, 500);
    std::map<std::pair<int, int>, std::pair<uint32_t, int>> fills;
    for (const CDrawItem& item : renderer.GetItems()) {
        EXPECT_EQ(item.kind, CDrawItem::FILLED_RECT);
        EXPECT_EQ(item.layer, 500);
        fills[{item.x, item.y}] = {item.colour, item.style};
    }
    return fills;
}

// The white bands fade in over the first eight columns by steps of a 255th of 8; a wrap of
// i x 0x1FE00000 in signed arithmetic made columns 5 to 7 wrong.
TEST(GradientFrameTest, EndColumnsFadeAsTheirFormulaSays) {
    const uint32_t colour = 0xC0000000;
    const auto fills = PanelFills(colour);
    // Seven bands x (middle + 48 columns).
    EXPECT_EQ(fills.size(), 7u * 49u);
    // clang-format off
    const uint32_t whiteAlpha[8] = {0, 31, 63, 95, 127, 159, 191, 223};
    // clang-format on
    for (int i = 0; i < 24; ++i) {
        const uint32_t white = i < 8 ? whiteAlpha[i] : 255;
        // The colour bands: (i A) >> 3 before column 8, then from 255 down towards A.
        const int a = 0xC0;
        const uint32_t band = i < 8 ? static_cast<uint32_t>((i * a) >> 3)
                                    : static_cast<uint32_t>(((i - 8) * (a - 255) - 1) >> 4) & 0xFF;
        for (int x : {96 + i, 96 + 575 - i}) {
            EXPECT_EQ(fills.at({x, 96}).first, (white << 24) | 0xFFFFFF) << i;
            EXPECT_EQ(fills.at({x, 96 + 10}).first, band << 24) << i;
            EXPECT_EQ(fills.at({x, 96 + 10}).second, 1);
        }
    }
    EXPECT_EQ(fills.at({96 + 8, 96 + 10}).first >> 24, 255u);
    EXPECT_EQ(fills.at({96 + 23, 96 + 10}).first >> 24, 196u);
    // The middle part: the thin coloured bands opaque (style 0), the large one with its alpha.
    EXPECT_EQ(fills.at({120, 96 + 4}), std::make_pair(colour, 0));
    EXPECT_EQ(fills.at({120, 96 + 10}), std::make_pair(colour, 1));
    EXPECT_EQ(fills.at({120, 96 + 576 - 7}), std::make_pair(colour, 0));
    EXPECT_EQ(fills.at({120, 96 + 576 - 4}), std::make_pair(0xFFFFFFFFu, 1));
}

TEST(FrameBoxTest, EdgesAndInsideAreFiveRectangles) {
    CSpriteRenderer renderer;
    renderer.SetScreenSize(640, 480);
    DrawFrameBox(renderer, 10, 20, 30, 40, 0x11223344, 0xFF000000, 1, 7);
    std::set<std::tuple<int, int, int, int, uint32_t>> rects;
    for (const CDrawItem& item : renderer.GetItems()) {
        rects.insert({item.x, item.y, item.width, item.height, item.colour});
    }
    // clang-format off
    const std::set<std::tuple<int, int, int, int, uint32_t>> expected = {
        {10, 20, 1, 40, 0xFF000000}, {39, 20, 1, 40, 0xFF000000},
        {11, 20, 28, 1, 0xFF000000}, {11, 59, 28, 1, 0xFF000000},
        {11, 21, 28, 38, 0x11223344},
    };
    // clang-format on
    EXPECT_EQ(rects, expected);
}

TEST(FontTextWidgetTest, FrameFollowsTheQuarterTurn) {
    // clang-format off
    struct Row { int angle; int x, y, width, height; };
    const Row rows[] = {
        {0, 98, 198, 60, 20},
        {256, 98, 142, 20, 60},
        {512, 42, 182, 60, 20},
        {768, 82, 198, 20, 60},
        {1023, 82, 198, 20, 60},
    };
    // clang-format on
    for (const Row& row : rows) {
        const CFontTextWidget::FrameBox box = CFontTextWidget::FrameOf(100, 200, row.angle, 60, 20);
        EXPECT_EQ(box.x, row.x) << row.angle;
        EXPECT_EQ(box.y, row.y) << row.angle;
        EXPECT_EQ(box.width, row.width) << row.angle;
        EXPECT_EQ(box.height, row.height) << row.angle;
    }
    EXPECT_EQ(TextColorRef(0x123456), 0x563412u);
}

}  // namespace

/*
 * Tests the table-rotation helpers on a 768-pixel square. AnchorOffset moves a box about its
 * corner for each kind and swaps the sides for odd kinds. RotateTablePoint is checked against a
 * loop of quarter turns. Turned boxes and rectangles come back with their top-left first.
 * IsDragBeyond sets the drag distance limit.
 */
#include <gtest/gtest.h>

#include "screens/table/TableGeometry.h"

namespace {

struct Box {
    int x, y, w, h;
    bool operator==(const Box&) const = default;
};

TEST(TableGeometryTest, AnchorOffsetTurnsTheBoxAboutItsCorner) {
    // clang-format off
    struct Row { int kind; Box expected; };
    // Kind 1 swaps the sides and moves y up by the new height (100 - 40). Kind 2 moves back by
    // width and height (60, 80). Kind 3 swaps the sides and moves x back by the new width (100 -
    // 20).
    const Row rows[] = {
        {0, {100, 100, 40, 20}},
        {1, {100, 60, 20, 40}},
        {2, {60, 80, 40, 20}},
        {3, {80, 100, 20, 40}},
    };
    // clang-format on
    for (const Row& row : rows) {
        Box box{100, 100, 40, 20};
        AnchorOffset(row.kind, box.x, box.y, box.w, box.h);
        EXPECT_EQ(box, row.expected) << row.kind;
    }
}

// A naive model: turning by side s is s quarter turns of (x, y) -> (y, 768 - x).
TEST(TableGeometryTest, PointsTurnAsRepeatedQuarterTurns) {
    for (int side = 0; side < 4; ++side) {
        for (const auto& [x0, y0] : {std::pair{0, 0}, {10, 700}, {384, 384}, {768, 5}}) {
            int mx = x0;
            int my = y0;
            // One quarter turn maps (x, y) to (y, 768 - x). Example: (10, 700) on side 1 becomes
            // (700, 758).
            for (int i = 0; i < side; ++i) {
                const int nx = my;
                my = 768 - mx;
                mx = nx;
            }
            int x = x0;
            int y = y0;
            RotateTablePoint(side, x, y);
            EXPECT_EQ(x, mx) << side;
            EXPECT_EQ(y, my) << side;
        }
    }
    int x = 0;
    int y = 0;
    // The turn maps onto 768 itself, not 767: (0, 0) on side 1 lands at (0, 768).
    RotateTablePoint(1, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 768);
}

TEST(TableGeometryTest, BoxesAndRectanglesComeBackOrdered) {
    Box box{10, 20, 30, 40};
    RotateTableBox(2, box.x, box.y, box.w, box.h);
    // Turning the corner (10, 20) twice gives (758, 748). Taking off the width and height gives
    // the new top-left, (728, 708).
    EXPECT_EQ(box, (Box{728, 708, 30, 40}));
    Box turned{10, 20, 30, 40};
    RotateTableBox(1, turned.x, turned.y, turned.w, turned.h);
    // On side 1 the corner becomes (20, 758) and the sides swap to 40 × 30, so the top is 758 - 30
    // = 728.
    EXPECT_EQ(turned, (Box{20, 728, 40, 30}));
    TableRect rect{10, 20, 40, 60};
    RotateTableRect(rect, 3);
    // Three turns send the corners (10, 20) and (40, 60) to (748, 10) and (708, 40). The rectangle
    // is reordered so that left ≤ right and top ≤ bottom.
    EXPECT_EQ(rect.left, 708);
    EXPECT_EQ(rect.top, 10);
    EXPECT_EQ(rect.right, 748);
    EXPECT_EQ(rect.bottom, 40);
}

TEST(TableGeometryTest, DragNeedsMoreThanTheSquareRootOf32) {
    // The squared distance must be greater than 32: (4, 4) gives exactly 32 and is not a drag, (5,
    // 3) gives 34, and a move of 6 gives 36.
    EXPECT_FALSE(IsDragBeyond(0, 0, 4, 4));
    EXPECT_TRUE(IsDragBeyond(0, 0, 5, 3));
    EXPECT_TRUE(IsDragBeyond(10, 10, 10, 16));
    EXPECT_FALSE(IsDragBeyond(10, 10, 10, 10));
}

}  // namespace

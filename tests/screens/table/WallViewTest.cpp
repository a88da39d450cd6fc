#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "app/TaskObject.h"
#include "platform/Random.h"
#include "screens/table/WallView.h"

namespace {

using Codes = std::array<int32_t, CWallView::kSlotCount>;

// A view under a root task, outside any application: its logic runs, nothing is drawn.
class WallViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = new CTaskObject;
        CTaskRoot::Instance()->SetRootTask(root);
        platform::Srand(7);
    }
    void TearDown() override { CTaskRoot::Destroy(); }

    CWallView* MakeView(int seat) { return CTaskObject::AttachTo(root, new CWallView(seat)); }

    // Runs the logic of the tree once (a frame without drawing).
    void Frame() { RunTaskLogic(root); }

    CTaskObject* root = nullptr;
};

TEST_F(WallViewTest, BuildWallShufflesTheFullSetAndASeedRepeats) {
    Codes a{};
    Codes b{};
    BuildWall(a, 1234);
    BuildWall(b, 1234);
    EXPECT_EQ(a, b);
    // Every kind 0..33 in copies 0..3, each code once.
    std::vector<int32_t> sorted(a.begin(), a.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> full;
    for (int copy = 0; copy < 4; ++copy) {
        for (int kind = 0; kind < 34; ++kind) full.push_back(copy * 64 + kind);
    }
    EXPECT_EQ(sorted, full);
    // A seed of 0 reseeds the generator to 0; a negative seed continues the sequence.
    Codes zero{};
    BuildWall(zero, 0);
    const int after = platform::Rand();
    platform::Srand(0);
    for (int i = 0; i < 2000; ++i) platform::Rand();
    EXPECT_EQ(platform::Rand(), after);
    Codes next{};
    BuildWall(next, -1);
    EXPECT_NE(next, zero);
}

TEST_F(WallViewTest, SidesStartAtTheSeatsOwnSide) {
    // clang-format off
    struct Row { int seat; int firstSide; TablePoint firstStack; int angle; };
    const Row rows[] = {
        {0, 0, {636, 636}, 0},
        {1, 3, {636, 130}, 256},
        {2, 2, {130, 130}, 512},
        {3, 1, {130, 636}, 768},
    };
    // clang-format on
    for (const Row& row : rows) {
        CWallView* view = MakeView(row.seat);
        EXPECT_EQ(SeatSide(row.seat), row.firstSide);
        EXPECT_EQ(view->StackPosition(0).x, row.firstStack.x) << row.seat;
        EXPECT_EQ(view->StackPosition(0).y, row.firstStack.y) << row.seat;
        EXPECT_EQ(view->StackAngle(0), row.angle) << row.seat;
        // The upper tile sits at (x + 1, y - 4) of its lower tile; homes keep no jitter.
        EXPECT_EQ(view->tiles[0]->homeX, row.firstStack.x + 1);
        EXPECT_EQ(view->tiles[0]->homeY, row.firstStack.y - 4);
        EXPECT_EQ(view->tiles[1]->homeX, row.firstStack.x);
        EXPECT_EQ(view->tiles[0]->layer, CWallTile::UPPER_LAYER);
        EXPECT_EQ(view->tiles[1]->layer, CWallTile::kLowerLayer);
        EXPECT_EQ(view->tiles[0]->shadowKind, 2);
        EXPECT_EQ(view->tiles[1]->shadowKind, 1);
        view->Kill();
    }
    CWallView* view = MakeView(0);
    // Stack 17 begins the left side (bottom to top), 29 pixels a stack.
    EXPECT_EQ(view->StackPosition(17).x, 130);
    EXPECT_EQ(view->StackPosition(18).y, 636 - 29);
    EXPECT_EQ(view->StackPosition(16).x, 636 - 29 * 16);
}

TEST_F(WallViewTest, IndicatorsTurnUpBeforeTheBreak) {
    CWallView* view = MakeView(0);
    view->RevealAt(0, 0, 5);
    EXPECT_EQ(view->breakPos, 0);
    EXPECT_EQ(view->drawPos, 0);
    EXPECT_EQ(view->indicatorCode, 5);
    EXPECT_EQ(view->tiles[130]->code, 5);
    EXPECT_EQ(view->tiles[130]->faceUp, 1);
    EXPECT_EQ(view->tiles[130]->forceFace, 1);
    view->RevealNext(70);
    view->RevealNext(71);
    EXPECT_EQ(view->tiles[128]->code, 70);
    EXPECT_EQ(view->tiles[126]->code, 71);
    EXPECT_EQ(view->indicatorCount, 3);

    // A break at slot 4 wraps the first indicator to slot 134.
    CWallView* wrapped = MakeView(0);
    wrapped->RevealAt(0, 2, 9);
    EXPECT_EQ(wrapped->breakPos, 4);
    EXPECT_EQ(wrapped->tiles[134]->code, 9);
    // 255 stands for the view's own code of that place.
    CWallView* own = MakeView(0);
    const int held = own->codes[130];
    own->RevealAt(1, 0, 255);
    EXPECT_EQ(own->breakPos, 3 * 17 * 2);
    EXPECT_EQ(own->indicatorCode, held);
}

TEST_F(WallViewTest, RotateFromMakesTheCodesRelativeToTheBreak) {
    CWallView* view = MakeView(0);
    view->RevealAt(0, 3, 1);
    Codes list{};
    for (int i = 0; i < 136; ++i) list[static_cast<size_t>(i)] = i;
    view->RotateFrom(list);
    EXPECT_EQ(view->codes[0], 6);
    EXPECT_EQ(view->codes[135], 5);
    EXPECT_EQ(view->CodeAtSlot(6), 6);
    view->LoadWallAt(1, 0, list);
    EXPECT_EQ(view->codes[0], 102);
    EXPECT_EQ(view->breakPos, 6);
}

TEST_F(WallViewTest, MarkingAnUntouchedWallChangesNoTile) {
    CWallView* view = MakeView(0);
    view->RevealAt(0, 0, 1);
    const uint32_t kinds[2] = {0xFFFFFFFFu, 0x3u};
    view->MarkTiles(kinds);
    view->ResetReveal();
    for (CWallTile* tile : view->tiles) {
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->moving, 0);
        EXPECT_EQ(tile->highlight, 0u);
    }
}

TEST_F(WallViewTest, MarkTilesColoursTheNextDrawsAndTheReplacementTiles) {
    CWallView* view = MakeView(0);
    view->RevealAt(0, 0, 1);
    Codes list{};
    for (int i = 0; i < 136; ++i) list[static_cast<size_t>(i)] = 27;
    // Slot 55 holds kind 3, with copy bits that a kind set must not see.
    list[55] = 3 + 128;
    view->RotateFrom(list);
    for (int i = 0; i < 53; ++i) view->DiscardNext();
    EXPECT_EQ(view->drawPos, 53);
    const uint32_t kinds[2] = {1u << 3, 0};
    view->MarkTiles(kinds);
    for (int slot = 53; slot <= 56; ++slot) {
        const uint32_t expected = slot == 55 ? 0xFF0000u : 0xFFE090u;
        EXPECT_EQ(view->tiles[static_cast<size_t>(slot)]->highlight, expected) << slot;
        EXPECT_EQ(view->tiles[static_cast<size_t>(slot)]->faceUp, 1);
    }
    // The tiles the player draws (every fourth from the draw position) in pale yellow.
    EXPECT_EQ(view->tiles[57]->highlight, 0xFFFFC0u);
    EXPECT_EQ(view->tiles[58]->highlight, 0u);
    for (int slot = 132; slot <= 135; ++slot) {
        EXPECT_EQ(view->tiles[static_cast<size_t>(slot)]->highlight, 0xA0FFA0u) << slot;
    }
    EXPECT_EQ(view->tiles[130]->highlight, 0xFF8000u);
    EXPECT_EQ(view->tiles[131]->highlight, 0xFF8000u);
    EXPECT_EQ(view->tiles[129]->highlight, 0xB0B0B0u);
    EXPECT_EQ(view->tiles[122]->highlight, 0xB0B0B0u);
    // The last tile of the live wall is one of the player's.
    EXPECT_EQ(view->tiles[121]->highlight, 0xFFFFC0u);
    EXPECT_EQ(view->tiles[120]->highlight, 0u);
    // Spread out: the upper tile of stack 28 (left side, three quarter turns) lands 20 toward
    // the table centre of its lower tile's place, 20 along the row; the lower one 20 away.
    CWallTile* upper = view->tiles[56];
    CWallTile* lower = view->tiles[57];
    EXPECT_EQ(upper->targetX, upper->homeX + 20 - 1);
    EXPECT_EQ(upper->targetY, upper->homeY + 20 + 4);
    EXPECT_EQ(lower->targetX, lower->homeX + 20 - 40);
    EXPECT_EQ(lower->targetY, lower->homeY + 20);
    EXPECT_EQ(upper->stepsLeft, 3);
    view->ResetReveal();
    EXPECT_EQ(upper->targetX, upper->homeX);
    EXPECT_EQ(upper->faceUp, 0);
    EXPECT_EQ(upper->highlight, 0u);
    EXPECT_EQ(view->drawPos, 53);
}

TEST_F(WallViewTest, AGlideOfThreeStepsCoversFourEqualFrames) {
    CWallTile* tile = CTaskObject::AttachTo(root, new CWallTile(false, {0, 0}, 1, 0, false));
    EXPECT_EQ(tile->layer, CWallTile::kLooseLayer);
    tile->x = 0;
    tile->y = 0;
    tile->GlideTo({100, 0}, 3, false);
    std::vector<int> passed;
    for (int i = 0; i < 4; ++i) {
        Frame();
        passed.push_back(tile->x);
    }
    EXPECT_EQ(passed, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_EQ(tile->moving, 0);
}

TEST_F(WallViewTest, TakingTilesMovesThePositions) {
    CWallView* view = MakeView(0);
    view->RevealAt(0, 0, 1);
    const int first = view->tiles[0]->code;
    EXPECT_EQ(view->TakeNextCode(), first);
    EXPECT_EQ(view->tiles[0], nullptr);
    EXPECT_EQ(view->drawPos, 1);
    view->SkipDeal();
    EXPECT_EQ(view->drawPos, 54);
    view->RemoveTile(true);
    EXPECT_EQ(view->tiles[134], nullptr);
    EXPECT_EQ(view->replacementCount, 1);
    view->DrawTo(0, 13, true);
    EXPECT_EQ(view->tiles[135], nullptr);
    EXPECT_EQ(view->replacementCount, 2);
    EXPECT_TRUE(view->busy);
    // The flying tile lands in its seventh frame and is killed in the next update.
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_FALSE(view->busy);
    EXPECT_TRUE(view->landed);
    EXPECT_TRUE(view->flying.empty());
    // An empty slot: the position still moves and no code comes back.
    view->drawPos = 0;
    EXPECT_EQ(view->TakeNextCode(), 255);
    EXPECT_EQ(view->drawPos, 0);
}

TEST_F(WallViewTest, DealFourFliesTwoStacksToTheHand) {
    CWallView* view = MakeView(0);
    view->RevealAt(0, 0, 1);
    view->DealFour(0, 1);
    EXPECT_EQ(view->drawPos, 4);
    ASSERT_EQ(view->flying.size(), 4u);
    const TablePoint place = SeatItemPosition(0, 4);
    EXPECT_EQ(view->flying[0]->targetX, place.x);
    EXPECT_EQ(view->flying[2]->targetX, SeatItemPosition(0, 5).x);
    EXPECT_EQ(view->flying[0]->lifted, 1);
    EXPECT_EQ(view->flying[0]->stepsLeft, 6);
    view->DrawTo(0, 8, false);
    const CWallView::DrawnTile drawn = view->lastDrawn;
    view->ReturnLastDrawn(0, 8);
    EXPECT_EQ(view->drawPos, 4);
    ASSERT_NE(view->tiles[4], nullptr);
    EXPECT_EQ(view->tiles[4]->code, drawn.code);
    EXPECT_EQ(view->tiles[4]->targetX, drawn.x);
}

TEST(SeatItemPositionTest, HandPlacesPerSide) {
    // clang-format off
    struct Row { int side; int i; TablePoint expected; };
    const Row rows[] = {
        {0, 0, {41, 636}}, {0, 2, {137, 636}}, {1, 1, {702, 549}},
        {2, 3, {489, 66}}, {3, 1, {62, 219}},
    };
    // clang-format on
    for (const Row& row : rows) {
        const TablePoint p = SeatItemPosition(row.side, row.i);
        EXPECT_EQ(p.x, row.expected.x) << row.side << "/" << row.i;
        EXPECT_EQ(p.y, row.expected.y) << row.side << "/" << row.i;
    }
}

}  // namespace

/*
 * Tests CWallPosition's mapping between a flat wall index and a side, stack and upper or lower
 * tile, including wrapping, and CWallState's deal, reset, shuffle and pon handling. Several tests
 * fill the wall with each entry's own index, so the dealt and dead-wall lists show exactly which
 * indexes they came from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numeric>

#include "mahjong/TableState.h"

namespace {

// side, stack and upper are the parts FromIndex(index) must give; wrapped is that index brought
// into 0 to 135.
struct PositionCase {
    const char* name;
    int index;
    int side;
    int stack;
    bool upper;
    int wrapped;
};

// Index 0 is side 4, stack 0, upper, and 34 is side 3, so each side spans 34 indexes in 17 stacks
// of two; -1 and -137 both wrap to 135, side 1, stack 16, lower.
const PositionCase kPositions[] = {
    {"first", 0, 4, 0, true, 0},
    {"minus one wraps to the last", -1, 1, 16, false, 135},
    {"second side", 34, 3, 0, true, 34},
    {"lower tile", 35, 3, 0, false, 35},
    {"one past the end", 136, 4, 0, true, 0},
    {"far negative", -137, 1, 16, false, 135},
};

TEST(WallPosition, FromIndexAndBack) {
    for (const PositionCase& row : kPositions) {
        const CWallPosition p = CWallPosition::FromIndex(row.index);
        EXPECT_EQ(p.y, row.side) << row.name;
        EXPECT_EQ(p.t, row.stack) << row.name;
        EXPECT_EQ(p.u != 0, row.upper) << row.name;
        EXPECT_EQ(p.Index(0), row.wrapped) << row.name;
    }
    // Side 0 names the same side as side 4.
    EXPECT_EQ(CWallPosition(0, 3, true).Index(0), CWallPosition(4, 3, true).Index(0));
    // Moving back two from index 0 wraps to 134.
    EXPECT_EQ(CWallPosition(4, 0, true).Moved(-2).Index(0), 134);
}

// A fixed bug: a side or stack near the ends of the integer range overflowed the index sum.
// The index is worked out again here in 128-bit arithmetic.
TEST(WallPosition, IndexOfAnySideAndStackStaysInTheWall) {
    // Extremes of int for side, stack and offset, where a plain int sum would overflow.
    const int values[] = {INT_MIN, INT_MIN + 1, -137, -1, 0, 3, 16, 135, INT_MAX - 1, INT_MAX};
    for (int y : values) {
        for (int t : values) {
            for (int offset : {INT_MIN, -1, 0, 1, INT_MAX}) {
                // Side y maps to (4 - y) mod 4, and each side adds 34, each stack 2, a lower tile
                // 1, then the offset: y = 3, t = 0 lower gives 35. The result is reduced into 0 to
                // 135.
                const __int128 side = ((4 - static_cast<__int128>(y)) % 4 + 4) % 4;
                const __int128 sum = side * 34 + 2 * static_cast<__int128>(t) + 1 + offset;
                const int expected = static_cast<int>((sum % 136 + 136) % 136);
                EXPECT_EQ(CWallPosition(y, t, false).Index(offset), expected)
                    << y << " " << t << " " << offset;
            }
        }
    }
}

// With each wall entry holding its own index, the dealt lists name the indexes they came from.
TEST(WallState, DealFromBreakZero) {
    CTableState table;
    table.CreateWall();
    std::vector<Tile> byIndex(WALL_TILE_COUNT);
    std::iota(byIndex.begin(), byIndex.end(), 0);
    table.wall->wallTiles = byIndex;
    table.observer.SetWallBreakIndex(0);
    std::array<std::vector<Tile>, 4> hands;
    table.wall->Deal(hands);
    // With break 0 the dead wall is 122 to 135: dora indicators run down from 130 by twos, ura
    // indicators sit one above each, and rinshan tiles are 134, 135, 132, 133.
    EXPECT_EQ(table.wall->doraIndicators, (std::vector<Tile>{130, 128, 126, 124, 122}));
    EXPECT_EQ(table.wall->uraIndicators, (std::vector<Tile>{131, 129, 127, 125, 123}));
    EXPECT_EQ(table.wall->rinshanTiles, (std::vector<Tile>{134, 135, 132, 133}));
    // Three rounds of four tiles per hand take 0 to 47, one each takes 48 to 51, and 52 is hand
    // 0's fourteenth.
    EXPECT_EQ(hands[0], (std::vector<Tile>{0, 1, 2, 3, 16, 17, 18, 19, 32, 33, 34, 35, 48, 52}));
    EXPECT_EQ(hands[3], (std::vector<Tile>{12, 13, 14, 15, 28, 29, 30, 31, 44, 45, 46, 47, 51}));
    // The draw position ends on index 52, the last dealt tile.
    EXPECT_EQ(table.observer.drawPosition.Index(0), 52);
}

TEST(WallState, BreakWrapsBelowZero) {
    CTableState table;
    table.CreateWall();
    std::vector<Tile> byIndex(WALL_TILE_COUNT);
    std::iota(byIndex.begin(), byIndex.end(), 0);
    table.wall->wallTiles = byIndex;
    table.observer.SetWallBreakIndex(4);
    std::array<std::vector<Tile>, 4> hands;
    table.wall->Deal(hands);
    // Break 4 shifts every dead-wall index by 4 with wrapping: 130 becomes 134, and 134, 135, 132,
    // 133 become 2, 3, 0, 1.
    EXPECT_EQ(table.wall->doraIndicators[0], 134);
    EXPECT_EQ(table.wall->rinshanTiles, (std::vector<Tile>{2, 3, 0, 1}));
}

TEST(WallState, ResetHoldsEveryTileOnceAndSeedRepeats) {
    CTableState a;
    CTableState b;
    a.CreateWall()->Seed(77);
    b.CreateWall()->Seed(77);
    a.wall->Reset();
    b.wall->Reset();
    EXPECT_EQ(a.wall->wallTiles, b.wall->wallTiles);
    std::vector<Tile> sorted = a.wall->wallTiles;
    std::sort(sorted.begin(), sorted.end());
    std::vector<Tile> all;
    for (int copy = 0; copy < 4; ++copy) {
        for (int kind = 0; kind < TILE_KIND_COUNT; ++kind) all.push_back(MakeTile(copy, kind));
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(sorted, all);
    // Reset puts all 136 tiles back into the unseen set.
    EXPECT_EQ(a.wall->unseen.size(), 136u);
}

TEST(WallState, ShufflingLeavesTheSharedRandomSequenceAlone) {
    std::srand(5);
    const int expected = std::rand();
    std::srand(5);
    CTableState table;
    // Reset runs between srand and rand, so the shuffle must not draw from std::rand.
    table.CreateWall()->Reset();
    EXPECT_EQ(std::rand(), expected);
}

TEST(WallState, CalledTileLeavesTheFirstRiverEndingWithIt) {
    CTableState table;
    CWallState& wall = *table.CreateWall();
    const Tile tile = MakeTile(2, 5);
    wall.rivers[1] = {MakeTile(0, 1), tile};
    wall.rivers[2] = {tile};
    const Tile two[2] = {MakeTile(0, 5), MakeTile(1, 5)};
    // rivers[1] ends with the called tile and loses it, while rivers[2] also holds that tile and
    // keeps it, so only one river gives it up.
    wall.OnPon(3, true, tile, 0, two);
    EXPECT_EQ(wall.rivers[1].size(), 1u);
    EXPECT_EQ(wall.rivers[2].size(), 1u);
    EXPECT_TRUE(wall.hands[3].count(tile));
    const size_t unseen = wall.unseen.size();
    // A draw of NO_TILE leaves the unseen count unchanged.
    wall.OnDraw(0, true, NO_TILE);
    EXPECT_EQ(wall.unseen.size(), unseen);
}

}  // namespace

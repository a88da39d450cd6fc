/*
 * Tests how CWallState places chosen tiles into the wall so that dealing and drawing from a given
 * break hand them to a chosen position, how it fills the dead wall, and how it completes,
 * reshuffles and clears the wall. Each test builds a CTableState, creates its wall, sets the break
 * through the table's observer, writes tiles, then reads the result back through Deal or straight
 * from wallTiles. DrawsAfterDeal predicts which wall index each later draw comes from, and
 * distinct marker values make every placed slot traceable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "mahjong/TableState.h"

namespace {

// Every tile once, four copies of each kind, sorted so that a shuffled wall or the unseen set can
// be compared with it after sorting.
std::vector<Tile> AllTilesSorted() {
    std::vector<Tile> all;
    for (int copy = 0; copy < 4; ++copy) {
        for (int kind = 0; kind < kTileKindCount; ++kind) all.push_back(MakeTile(copy, kind));
    }
    std::sort(all.begin(), all.end());
    return all;
}

// Distinct markers, one per placed slot; they never collide with kNoTile.
std::vector<Tile> Markers(int first, int count) {
    std::vector<Tile> out;
    // Callers pass first as 100 times the position and counts of at most 31, so markers of
    // different positions never overlap: position 3 gets 1300 to 1329.
    for (int i = 0; i < count; ++i) out.push_back(1000 + first + i);
    return out;
}

// Reference for the live wall after the deal: draw d (0-based) comes from break + 53 + d and
// goes to the dealing position (1 + d) mod 4; the live wall ends 14 tiles before the break.
std::array<std::vector<Tile>, 4> DrawsAfterDeal(const std::vector<Tile>& wall, int b) {
    std::array<std::vector<Tile>, 4> draws;
    // d runs while 53 + d is below 122, so there are 69 draws, d = 0 to 68, after the 53 dealt
    // tiles. Position 1 gets d = 0, 4, ..., 68, which is 18 draws, and positions 2, 3 and 0 get 17
    // each. Adding 14 dealt to position 0 and 13 to each other gives 31, 31, 30 and 30, the slot
    // counts the tests use.
    for (int d = 0; 53 + d < kWallTileCount - 14; ++d) {
        draws[(1 + d) % 4].push_back(wall[(b + 53 + d) % kWallTileCount]);
    }
    return draws;
}

// Breaks 0 and 4 put the dead wall at or across the end of the array, and 134 and 135 make the
// live wall wrap almost at once.
const int kBreaks[] = {0, 4, 35, 70, 101, 134, 135};

TEST(WallPlacing, PlacedHandIsDealtAndDrawnByItsPosition) {
    for (int b : kBreaks) {
        for (int k = 0; k < 4; ++k) {
            CTableState table;
            CWallState& wall = *table.CreateWall();
            table.observer.SetWallBreakIndex(b);
            // The wall is cleared first, so any slot PlaceHand does not write reads back as
            // kNoTile in the checks below.
            wall.ClearWall();
            const int count = k < 2 ? 31 : 30;
            const std::vector<Tile> tiles = Markers(100 * k, count);
            wall.PlaceHand(tiles, k);
            std::array<std::vector<Tile>, 4> dealt;
            wall.Deal(dealt);
            // Position 0 takes the fourteenth tile of the deal, so its first 14 markers are dealt
            // and its remaining 17 come as draws.
            const size_t dealtCount = k == 0 ? 14 : 13;
            const std::vector<Tile> expectDeal(tiles.begin(), tiles.begin() + dealtCount);
            EXPECT_EQ(dealt[k], expectDeal) << "break " << b << " position " << k;
            for (int other = 0; other < 4; ++other) {
                if (other == k) continue;
                for (Tile t : dealt[other]) EXPECT_EQ(t, kNoTile) << "break " << b;
            }
            const auto draws = DrawsAfterDeal(wall.wallTiles, b);
            const std::vector<Tile> expectDraws(tiles.begin() + dealtCount, tiles.end());
            EXPECT_EQ(draws[k], expectDraws) << "break " << b << " position " << k;
            // Nothing lands in the dead wall.
            for (int i = 1; i <= 14; ++i) {
                // Adding kWallTileCount before the modulo keeps the index non-negative: b = 4 and
                // i = 14 read index 126.
                EXPECT_EQ(wall.wallTiles[(b - i + kWallTileCount) % kWallTileCount], kNoTile);
            }
        }
    }
}

TEST(WallPlacing, FourPlacedHandsCoverTheLiveWallOnce) {
    for (int b : kBreaks) {
        CTableState table;
        CWallState& wall = *table.CreateWall();
        table.observer.SetWallBreakIndex(b);
        wall.ClearWall();
        // All four positions go into one cleared wall, and their 31 + 31 + 30 + 30 = 122 markers
        // must fill the live wall exactly, with no slot written twice or missed.
        for (int k = 0; k < 4; ++k) wall.PlaceHand(Markers(100 * k, k < 2 ? 31 : 30), k);
        std::vector<Tile> live;
        for (int i = 0; i < kWallTileCount - 14; ++i) {
            live.push_back(wall.wallTiles[(b + i) % kWallTileCount]);
        }
        std::vector<Tile> expected;
        for (int k = 0; k < 4; ++k) {
            for (Tile t : Markers(100 * k, k < 2 ? 31 : 30)) expected.push_back(t);
        }
        std::sort(live.begin(), live.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(live, expected) << "break " << b;
    }
}

// position selects the dealing position; given is how many tiles are offered, which may be fewer
// or more than that position's slots.
struct ShortHandCase {
    int position;
    int given;
};

TEST(WallPlacing, ShortHandLeavesEmptySlotsAndOthersAlone) {
    // The cases cover no tiles, a short hand, exactly 13, one short of 30, and more than position
    // 3's 30 slots, where the surplus 10 must be dropped.
    const ShortHandCase cases[] = {{0, 0}, {0, 5}, {1, 13}, {2, 29}, {3, 40}};
    for (const ShortHandCase& c : cases) {
        CTableState table;
        CWallState& wall = *table.CreateWall();
        table.observer.SetWallBreakIndex(20);
        // The wall is prefilled with 7 rather than cleared, so untouched slots can be told apart
        // from slots PlaceHand blanked.
        wall.wallTiles.assign(kWallTileCount, 7);
        wall.PlaceHand(Markers(0, c.given), c.position);
        const int slots = c.position < 2 ? 31 : 30;
        std::map<Tile, int> counts;
        for (Tile t : wall.wallTiles) ++counts[t];
        const int written = std::min(c.given, slots);
        // Slots the position owns but got no tile for read kNoTile: position 0 given 5 tiles
        // leaves 31 - 5 = 26.
        EXPECT_EQ(counts[kNoTile], slots - written) << c.position << "/" << c.given;
        // Every slot outside the position's own still holds 7, so the write stayed within its 31
        // or 30 slots.
        EXPECT_EQ(counts[7], kWallTileCount - slots) << c.position << "/" << c.given;
    }
    CTableState table;
    CWallState& wall = *table.CreateWall();
    wall.wallTiles.assign(kWallTileCount, 7);
    // Position 4 lies outside 0 to 3, and the wall must come back unchanged.
    wall.PlaceHand(Markers(0, 10), 4);
    EXPECT_EQ(wall.wallTiles, std::vector<Tile>(kWallTileCount, 7));
}

struct DeadWallCase {
    int breakIndex;
    std::vector<Tile> dora;
    std::vector<Tile> ura;
    std::vector<Tile> rinshan;
};

// The list is taken by value and padded with kNoTile up to size, which is how unfilled dead-wall
// entries read back.
std::vector<Tile> Padded(std::vector<Tile> list, size_t size) {
    list.resize(size, kNoTile);
    return list;
}

TEST(WallPlacing, DeadWallTilesAreReadBackByTheDeal) {
    // clang-format off
    const DeadWallCase cases[] = {
        {0, {1, 2, 3, 4, 5}, {11, 12, 13, 14, 15}, {21, 22, 23, 24}},
        {10, {1}, {}, {21, 22}},
        {70, {}, {11, 12, 13}, {}},
        {135, {1, 2, 3, 4, 5, 6}, {11, 12, 13, 14, 15}, {21, 22, 23, 24, 25}},
    };
    // clang-format on
    for (const DeadWallCase& c : cases) {
        CTableState table;
        CWallState& wall = *table.CreateWall();
        table.observer.SetWallBreakIndex(c.breakIndex);
        // 99 marks every slot, so after placing, any slot that differs was written by
        // PlaceDeadWall.
        wall.wallTiles.assign(kWallTileCount, 99);
        wall.PlaceDeadWall(c.dora, c.ura, c.rinshan);
        std::array<std::vector<Tile>, 4> dealt;
        wall.Deal(dealt);
        // At most five dora indicators are kept, so the sixth in the break-135 case is dropped,
        // and shorter lists read back padded.
        EXPECT_EQ(wall.doraIndicators,
                  Padded(std::vector<Tile>(c.dora.begin(),
                                           c.dora.begin() + std::min<size_t>(c.dora.size(), 5)),
                         5))
            << c.breakIndex;
        EXPECT_EQ(wall.uraIndicators, Padded(c.ura, 5)) << c.breakIndex;
        // Rinshan tiles are clipped to four in the same way, so the fifth in the last case is
        // dropped.
        EXPECT_EQ(
            wall.rinshanTiles,
            Padded(std::vector<Tile>(c.rinshan.begin(),
                                     c.rinshan.begin() + std::min<size_t>(c.rinshan.size(), 4)),
                   4))
            << c.breakIndex;
        // Only the 14 dead-wall entries change.
        int changed = 0;
        for (Tile t : wall.wallTiles) changed += t != 99;
        int live = 0;
        for (const auto& hand : dealt) {
            // Hands come from the live wall only, so no dead-wall write may appear in them.
            for (Tile t : hand) live += t != 99;
        }
        EXPECT_LE(changed, 14) << c.breakIndex;
        EXPECT_EQ(live, 0) << c.breakIndex;
    }
}

// Each kind's copies must appear numbered 0, 1, 2, 3 in wall order, and each kind exactly four
// times. A failed ASSERT ends only this helper, not the calling test.
void ExpectLegalWall(const std::vector<Tile>& wall, const char* name) {
    ASSERT_EQ(wall.size(), static_cast<size_t>(kWallTileCount)) << name;
    std::array<int, kTileKindCount> next{};
    for (Tile t : wall) {
        const int kind = t & 63;
        ASSERT_LT(kind, kTileKindCount) << name;
        // next[kind] counts earlier tiles of this kind, so the third kind-5 tile in wall order
        // must carry copy 2.
        EXPECT_EQ(CopyOf(t), next[kind]++) << name << " kind " << kind;
    }
    for (int kind = 0; kind < kTileKindCount; ++kind) EXPECT_EQ(next[kind], 4) << name;
}

TEST(WallPlacing, CompleteWallIsLegalAndKeepsPlacedKinds) {
    struct Placement {
        int index;
        Tile tile;
    };
    struct Case {
        const char* name;
        std::vector<Placement> placed;
    };
    // clang-format off
    const Case cases[] = {
        {"empty wall", {}},
        {"one placed", {{50, MakeTile(3, 33)}}},
        {"four of a kind with wrong copies", {{135, MakeTile(2, 5)}, {0, MakeTile(2, 5)}, {70, MakeTile(2, 5)}, {1, MakeTile(0, 5)}}},
        {"mixed", {{3, MakeTile(1, 0)}, {9, MakeTile(0, 27)}, {100, MakeTile(3, 0)}, {101, 31}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        CTableState table;
        CWallState& wall = *table.CreateWall();
        wall.ClearWall();
        // Tiles are written straight into wallTiles without PlaceHand, so CompleteWall must accept
        // any mix, including four tiles of one kind with repeated copy numbers.
        for (const Placement& p : c.placed) wall.wallTiles[p.index] = p.tile;
        wall.CompleteWall();
        ExpectLegalWall(wall.wallTiles, c.name);
        for (const Placement& p : c.placed) {
            // Only the kind at each placed index must survive; CompleteWall may change its copy
            // number.
            EXPECT_EQ(wall.wallTiles[p.index] & 63, p.tile & 63) << c.name << " at " << p.index;
        }
    }
    // An empty wall is filled kind by kind in wall order.
    CTableState table;
    CWallState& wall = *table.CreateWall();
    wall.ClearWall();
    wall.CompleteWall();
    // Index i gets kind i / 4 and copy i % 4, so indexes 4 to 7 hold the four copies of kind 1.
    for (int i = 0; i < kWallTileCount; ++i) EXPECT_EQ(wall.wallTiles[i], MakeTile(i % 4, i / 4));
}

TEST(WallPlacing, CompleteWallAfterPlacingStillDealsThePlacedHand) {
    CTableState table;
    CWallState& wall = *table.CreateWall();
    table.observer.SetWallBreakIndex(40);
    wall.ClearWall();
    std::vector<Tile> hand;
    // Fourteen distinct even kinds, 0 to 26, all copy 0, choose position 0's whole deal.
    for (int kind = 0; kind < 14; ++kind) hand.push_back(MakeTile(0, kind * 2));
    wall.PlaceHand(hand, 0);
    wall.PlaceDeadWall({MakeTile(0, 33)}, {}, {});
    wall.CompleteWall();
    ExpectLegalWall(wall.wallTiles, "placed");
    std::array<std::vector<Tile>, 4> dealt;
    wall.Deal(dealt);
    // Copies are renumbered in wall order, so the kinds are what must survive.
    ASSERT_EQ(dealt[0].size(), hand.size());
    for (size_t i = 0; i < hand.size(); ++i) EXPECT_EQ(dealt[0][i] & 63, hand[i] & 63) << i;
    EXPECT_EQ(wall.doraIndicators[0] & 63, 33);
}

TEST(WallPlacing, PrepareNextWallIsAPermutationAndEmptiesHands) {
    // The breaks are seed * 17 % 136: 17, 34 and 51 for seeds 1, 2 and 99.
    for (uint64_t seed : {1u, 2u, 99u}) {
        CTableState table;
        CWallState& wall = *table.CreateWall();
        wall.Seed(seed);
        wall.Reset();
        table.observer.SetWallBreakIndex(static_cast<int>(seed * 17 % kWallTileCount));
        std::array<std::vector<Tile>, 4> dealt;
        wall.Deal(dealt);
        for (int seat = 0; seat < 4; ++seat) wall.OnDeal(seat, seat == 0, dealt[seat]);
        // Each seat throws away a few tiles; seat 0 throws seven so its river needs two turns.
        for (int seat = 0; seat < 4; ++seat) {
            const int throws = seat == 0 ? 7 : seat;
            for (int i = 0; i < throws; ++i) wall.OnDiscard(seat, false, 0, dealt[seat][i]);
        }
        // A next wall already exists before PrepareNextWall; the call must make it the current
        // wall and prepare a fresh one.
        const std::vector<Tile> prepared = wall.nextWall;
        wall.PrepareNextWall();
        EXPECT_EQ(wall.wallTiles, prepared) << seed;
        std::vector<Tile> sorted = wall.nextWall;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, AllTilesSorted()) << seed;
        for (int seat = 0; seat < 4; ++seat) {
            EXPECT_TRUE(wall.hands[seat].empty()) << seed;
            EXPECT_TRUE(wall.rivers[seat].empty()) << seed;
        }
    }
}

TEST(WallPlacing, PrepareNextWallRepeatsForTheSameSeed) {
    std::vector<Tile> walls[2];
    for (auto& out : walls) {
        CTableState table;
        CWallState& wall = *table.CreateWall();
        wall.Seed(123);
        wall.Reset();
        // The same seed followed by identical events must give an identical next wall.
        wall.OnDeal(1, false, {wall.wallTiles[0], wall.wallTiles[1]});
        wall.OnDiscard(1, false, 0, wall.wallTiles[0]);
        wall.PrepareNextWall();
        out = wall.nextWall;
    }
    EXPECT_EQ(walls[0], walls[1]);
}

TEST(WallPlacing, ClearWallAndRestoreUnseen) {
    CTableState table;
    CWallState& wall = *table.CreateWall();
    wall.ClearWall();
    EXPECT_EQ(wall.wallTiles, std::vector<Tile>(kWallTileCount, kNoTile));
    // Three tiles go to seat 2's hand, leaving 133 unseen, and discarding one of them leaves the
    // count at 133.
    wall.OnDeal(2, false, {MakeTile(0, 1), MakeTile(1, 1), MakeTile(3, 30)});
    wall.OnDiscard(2, false, 0, MakeTile(0, 1));
    ASSERT_EQ(wall.unseen.size(), 133u);
    // RestoreUnseen refills the unseen set with all 136 tiles and empties every hand and river;
    // the set iterates in sorted order.
    wall.RestoreUnseen();
    EXPECT_EQ(std::vector<Tile>(wall.unseen.begin(), wall.unseen.end()), AllTilesSorted());
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_TRUE(wall.hands[seat].empty());
        EXPECT_TRUE(wall.rivers[seat].empty());
    }
}

}  // namespace

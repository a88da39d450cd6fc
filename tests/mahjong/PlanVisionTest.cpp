#include <gtest/gtest.h>

#include "mahjong/PlanVision.h"
#include "mahjong/TableState.h"
#include "tests/mahjong/HandNotation.h"

namespace {

struct PlanCase {
    const char* name;
    const char* hand;
    int liveTiles;
    const char* plan;
};

// clang-format off
const PlanCase kPlans[] = {
    {"circles flush at 25 live tiles", "159p19m1s11223344z", 25, kPlanFlushCircles},
    {"no flush at 24 live tiles", "159p19m1s11223344z", 24, kPlanOrphans},
    {"seven pairs vision", "1133m5577p99s1357z", 60, kPlanSevenPairs},
    {"a ready hand weighs its exchanges", "1133m5577p2299s15z", 60, kPlanReadyExchange},
    {"sets vision", "123m456p78s1359s27z", 60, kPlanSets},
};
// clang-format on

TEST(PlanVision, PlanNames) {
    for (const PlanCase& row : kPlans) {
        const std::vector<Tile> hand = ParseTiles(row.hand);
        std::array<int, kTileKindCount> visible{};
        for (Tile t : hand) ++visible[KindOf(t)];
        std::vector<int> scores;
        PlanVision(scores, hand, {}, KIND_EAST, KIND_SOUTH, {}, row.liveTiles, {}, visible);
        EXPECT_EQ(TableStatusText(), row.plan) << row.name;
        EXPECT_EQ(scores.size(), hand.size()) << row.name;
    }
}

// Under a flush plan the tiles of the flush suit and the live honours are kept (272).
TEST(PlanVision, FlushPlanKeepsItsSuit) {
    const std::vector<Tile> hand = ParseTiles("159p19m1s11223344z");
    std::array<int, kTileKindCount> visible{};
    for (Tile t : hand) ++visible[KindOf(t)];
    std::vector<int> scores;
    PlanVision(scores, hand, {}, KIND_EAST, KIND_SOUTH, {}, 30, {}, visible);
    for (size_t i = 0; i < hand.size(); ++i) {
        const bool kept = SuitOfTile(hand[i]) == SUIT_CIRCLES || IsHonour(hand[i]);
        EXPECT_EQ(scores[i] == 272, kept) << i;
    }
}

// The seven-pairs single to throw: the one whose kind is all but gone scores lowest.
TEST(PlanVision, SevenPairsDropsTheDeadSingle) {
    const std::vector<Tile> hand = ParseTiles("1133m5577p99s1357z");
    std::array<int, kTileKindCount> visible{};
    for (Tile t : hand) ++visible[KindOf(t)];
    visible[KIND_EAST] = 4;  // the other three easts are out
    std::vector<int> scores;
    PlanVision(scores, hand, {}, KIND_EAST, KIND_SOUTH, {}, 60, {}, visible);
    const auto lowest = std::min_element(scores.begin(), scores.end()) - scores.begin();
    EXPECT_EQ(KindOf(hand[static_cast<size_t>(lowest)]), KIND_EAST);
}

}  // namespace

// A flower among the tiles once indexed the kind tables past their end: no preferences.
TEST(PlanVision, TilesOutsideTheDealtKindsGetNoPreference) {
    std::vector<Tile> hand = ParseTiles("123456789m1234p5s");
    hand.back() = 34;  // a flower
    std::array<int, kTileKindCount> visible{};
    std::vector<int> scores;
    PlanVision(scores, hand, {}, KIND_EAST, KIND_SOUTH, {}, 60, {}, visible);
    EXPECT_EQ(scores, std::vector<int>(hand.size(), 0));
}

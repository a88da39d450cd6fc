#include <gtest/gtest.h>

#include <numeric>

#include "mahjong/CpuTablePlay.h"
#include "mahjong/TableState.h"
#include "tests/mahjong/HandNotation.h"

namespace {

// Points and the sticks still on the table, in units of 100.
int TableTotal(const CTableState& table) {
    int total = 10 * (table.referee.poolSticks + table.referee.handSticks);
    for (const auto& stats : table.stats) total += stats.points;
    return total;
}

TEST(CpuTablePlay, SeededGamesKeepThePointTotalAndEnd) {
    constexpr uint64_t kSeed = 20261214;
    constexpr int kGames = 1000;
    int wins = 0;
    int draws = 0;
    for (int game = 0; game < kGames; ++game) {
        CTableState table;
        table.mode = -1;
        table.CreateWall()->Seed(kSeed + game);
        table.CreateAllSeatControllers();
        CCpuTablePlay play(table);
        play.StartGame();
        CpuHandOutcome outcome;
        bool ended = false;
        for (int hand = 0; hand < 60 && !ended; ++hand) {
            ASSERT_EQ(play.PlayHand(outcome), 0);
            wins += outcome.end == HAND_END_WIN || outcome.end == HAND_END_NAGASHI;
            draws += outcome.end == HAND_END_EXHAUSTIVE;
            ended = play.FinishHand(outcome);
            ASSERT_EQ(TableTotal(table), 1000) << "seed " << kSeed + game << " hand " << hand;
        }
        EXPECT_TRUE(ended) << "seed " << kSeed + game;
    }
    EXPECT_GT(wins, 0);
    EXPECT_GT(draws, 0);
}

// A started game whose next hand deals the given tiles: per dealing position (0 = dealer) its
// deal then its draws, and the replacement tiles; the rest of the wall is filled in.
struct PlacedHand {
    CTableState table;
    CCpuTablePlay play{table};
    CpuHandOutcome outcome;

    PlacedHand(const std::vector<std::string>& positions, const std::string& rinshan = "") {
        table.mode = -1;
        table.CreateWall()->Seed(7);
        table.CreateAllSeatControllers();
        play.SetWallPlacer([positions, rinshan](CWallState& wall) {
            wall.ClearWall();
            for (size_t k = 0; k < positions.size(); ++k) {
                wall.PlaceHand(ParseTiles(positions[k]), static_cast<int>(k));
            }
            wall.PlaceDeadWall({}, {}, ParseTiles(rinshan));
            wall.CompleteWall();
        });
        play.StartGame();
        EXPECT_EQ(play.PlayHand(outcome), 0);
    }
};

TEST(CpuTablePlay, NineTerminalAndHonourKindsEndTheHandAtOnce) {
    PlacedHand placed({"19m19p19s123z246m68p"});
    EXPECT_EQ(placed.outcome.end, HAND_END_VOID);
    EXPECT_EQ(placed.outcome.draws, 0);
    for (const auto& river : placed.table.discards) EXPECT_TRUE(river.allDiscards.empty());

    // The dealer keeps the deal with one more counter stick; nobody pays.
    EXPECT_FALSE(placed.play.FinishHand(placed.outcome));
    EXPECT_EQ(placed.table.referee.honba, 1);
    EXPECT_EQ(placed.table.referee.handNumber, 0);
    for (const auto& stats : placed.table.stats) EXPECT_EQ(stats.points, 250);
}

TEST(CpuTablePlay, EightKindsPlayOn) {
    PlacedHand placed({"19m19p19s12z2468m68p"});
    EXPECT_FALSE(placed.table.discards[0].allDiscards.empty());
}

TEST(CpuTablePlay, FourSeatsOpeningWithTheSameWindEndTheHand) {
    // Every seat's lone East is its most dispensable tile.
    const std::string hand = "1z234m67m234p67p34s8s";
    PlacedHand placed({hand, hand, hand, hand});
    EXPECT_EQ(placed.outcome.end, HAND_END_VOID);
    for (const auto& river : placed.table.discards) {
        ASSERT_EQ(river.allDiscards.size(), 1u);
        EXPECT_EQ(KindOf(river.allDiscards[0]), KIND_EAST);
    }
}

TEST(CpuTablePlay, FourthKanBySecondSeatEndsTheHandAfterItsDiscard) {
    // The dealer makes three closed kans, the next seat the fourth on its first draw.
    PlacedHand placed({"1111m9999m2222p12z", "1111s345m678p234s7s"}, "43z5s5z");
    EXPECT_EQ(placed.table.observer.kanCount, 4);
    EXPECT_TRUE(placed.table.observer.kansBySeveralSeats);
    EXPECT_EQ(placed.outcome.end, HAND_END_VOID);
    EXPECT_EQ(placed.table.discards[1].allDiscards.size(), 1u);
}

}  // namespace

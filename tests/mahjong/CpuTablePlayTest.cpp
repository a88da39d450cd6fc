#include <gtest/gtest.h>

#include <numeric>

#include "mahjong/CpuTablePlay.h"
#include "mahjong/TableState.h"

namespace {

// Points and the sticks still on the table, in units of 100.
int TableTotal(const CTableState& table)
{
    int total = 10 * (table.referee.poolSticks + table.referee.handSticks);
    for (const auto& stats : table.stats) total += stats.points;
    return total;
}

TEST(CpuTablePlay, SeededGamesKeepThePointTotalAndEnd)
{
    constexpr uint64_t kSeed = 20261214;
    constexpr int kGames = 20;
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
            wins += outcome.end != HAND_END_EXHAUSTIVE;
            draws += outcome.end == HAND_END_EXHAUSTIVE;
            ended = play.FinishHand(outcome);
            ASSERT_EQ(TableTotal(table), 1000) << "seed " << kSeed + game << " hand " << hand;
        }
        EXPECT_TRUE(ended) << "seed " << kSeed + game;
    }
    EXPECT_GT(wins, 0);
    EXPECT_GT(draws, 0);
}

}  // namespace

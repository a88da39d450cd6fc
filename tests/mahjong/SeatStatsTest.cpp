/*
 * Tests CSeatStats end-of-game and broadcast bookkeeping through a fresh CTableState in each case,
 * so no seat state carries over. OnGameEnd is checked for experience gain, level-up results, win
 * streak and flags. The checks also cover stat-key lookup, game-start counting by table mode, and
 * relative seat positions taken from the referee's seat order.
 */
#include <gtest/gtest.h>

#include "mahjong/TableState.h"

namespace {

struct LevelCase {
    const char* name;
    int level;
    int exp;
    int levelAfter;
    int expAfter;
};

// A fourth place with no points gains exactly 1 experience (the floor of the gain).
// clang-format off
const LevelCase kLevels[] = {
    {"level 1 short of 14", 1, 12, 1, 13}, {"level 1 reaches 14", 1, 13, 2, 0},
    {"level 2 needs 28", 2, 27, 3, 0},     {"level 7 needs 99", 7, 97, 7, 98},
    {"level 7 reaches 99", 7, 98, 8, 0},
};
// clang-format on

TEST(SeatStats, LevelsAfterTheGame) {
    // Placing 3 is fourth. A level needs 14 x level + level / 7 experience: level 1 needs 14 and
    // level 7 needs 98 + 1 = 99, so 98 + 1 reaches it and moves to level 8 with expAfter 0.
    // OnGameEnd writes levelAfter and expAfter and leaves level unchanged.
    for (const LevelCase& row : kLevels) {
        CTableState table;
        CSeatStats& stats = table.stats[0];
        stats.level = row.level;
        stats.exp = row.exp;
        stats.placing = 3;
        stats.points = 0;
        stats.thinkTime = 0;
        stats.OnGameEnd();
        EXPECT_EQ(stats.expGained, 1) << row.name;
        EXPECT_EQ(stats.levelAfter, row.levelAfter) << row.name;
        EXPECT_EQ(stats.expAfter, row.expAfter) << row.name;
        EXPECT_EQ(stats.expNeeded, 14 * row.levelAfter + row.levelAfter / 7) << row.name;
        EXPECT_EQ(stats.level, row.level) << row.name;
    }
}

TEST(SeatStats, ExperienceOfAFirstPlace) {
    CTableState table;
    // All four seats are set to level 25, not only seat 0, because the gain is judged against the
    // levels of the whole table.
    for (auto& stats : table.stats) stats.level = 25;  // the levels sum to 100: no scaling
    CSeatStats& stats = table.stats[0];
    stats.placing = 0;
    stats.points = 400;
    stats.thinkTime = 0;
    stats.OnGameEnd();
    // 30 for first place, 10 per win in the streak, 10, and points / 10.
    EXPECT_EQ(stats.expGained, 30 + 10 + 10 + 40);
    EXPECT_EQ(stats.winStreak, 1);
    EXPECT_EQ(stats.flags, 3);
}

struct FlagCase {
    const char* name;
    int rounds;
    int placing;
    int flags;
    int expected;
};

// clang-format off
const FlagCase kFlags[] = {
    {"first, one round", 1, 0, 0, 3},
    {"second, two rounds", 2, 1, 1, 3},
    {"fourth, two rounds, from 2", 2, 3, 2, 0},
    {"third, one round, from 5", 1, 2, 5, 3},
};
// clang-format on

TEST(SeatStats, Flags) {
    for (const FlagCase& row : kFlags) {
        CTableState table;
        // rp_bk holds the game's round count, and the expected flags depend on it together with
        // placing and the flags already held.
        table.rp_bk = row.rounds;
        table.stats[1].placing = row.placing;
        table.stats[1].flags = row.flags;
        table.stats[1].OnGameEnd();
        EXPECT_EQ(table.stats[1].flags, row.expected) << row.name;
    }
}

TEST(SeatStats, KeysAndLiveCounting) {
    EXPECT_EQ(StatKeyIndex("a_rank1_total"), 0);
    EXPECT_EQ(StatKeyIndex("a_daten_tsumo_num"), 66);
    EXPECT_EQ(StatKeyIndex("c_yakuman_total"), 109);
    // Both the empty key and an unknown key give kStatEmptyKey rather than an index.
    EXPECT_EQ(StatKeyIndex(""), kStatEmptyKey);
    EXPECT_EQ(StatKeyIndex("no_such_key"), kStatEmptyKey);
    CTableState table;
    // With mode -1 the game start counts toward a_hanchan_total. The idle default mode does not
    // count it, but it still gives each seat 250 points.
    table.mode = -1;
    table.BroadcastGameStart();
    EXPECT_EQ(table.stats[2].Value("a_hanchan_total"), 1);
    CTableState idle;
    idle.BroadcastGameStart();
    EXPECT_EQ(idle.stats[2].Value("a_hanchan_total"), 0);
    EXPECT_EQ(idle.stats[2].points, 250);
}

// In the order 2, 0, 3, 1, seat 0 has seat 3 after it, seat 1 opposite and seat 2 before it.
// relPos[k] is how many places after this seat seat k sits, so from seat 2 (first in the order)
// seat 1 is three places on. Seat 2, first in the order, is given east.
TEST(SeatStats, RelativePositionsFollowTheSeatOrder) {
    CTableState table;
    const int order[4] = {2, 0, 3, 1};
    std::copy(order, order + 4, table.referee.seatOrder);
    table.BroadcastRoundStart();
    EXPECT_EQ(table.stats[0].nextSeat, 3);
    EXPECT_EQ(table.stats[0].oppositeSeat, 1);
    EXPECT_EQ(table.stats[0].previousSeat, 2);
    EXPECT_EQ(table.stats[2].relPos[1], 3);
    EXPECT_EQ(table.melds[2].seatWind, KIND_EAST);
}

}  // namespace

/*
 * Tests point settlement on a CTableFixture by setting referee fields directly and then reading
 * each seat's handDelta and the referee's flags. BroadcastWin is driven with a single-yakuman hand
 * through ron and tsumo, honba, reach sticks, responsible seats, double ron and nagashi. Further
 * cases cover the skipping of a winner without a controller, renhou before and after the winner's
 * first discard, and whether the dealer's run continues or ends. BroadcastExhaustiveDraw is
 * checked for noten payments. Every case builds a new fixture, and deltas are in units of 100.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "mahjong/TableState.h"
#include "tests/mahjong/HandNotation.h"
#include "tests/mahjong/TableFixture.h"

namespace {

// Big three dragons, concealed, won on the pair: a single yakuman whatever the seat, so the
// payments are the published ones: ron 32000 (child) / 48000 (dealer), self-draw 8000 and
// 16000 from each (child), 16000 from each (dealer). Units of 100.
const char* const kYakumanHand = "555z666z777z123m11p";
// The 1p completes the pair, so the triplets are already concealed before the win.
const char* const kYakumanWin = "1p";

struct WinCase {
    const char* name;
    std::vector<int> winners;
    int discarder;  // the seat whose tile is won on; the winner itself for a self-draw
    bool tsumo;
    bool nagashi;
    // Each honba adds 3 to a ron (326 = 320 + 2 x 3) and 1 to each tsumo payer (161 = 160 + 1).
    int honba;
    int poolSticks;
    // Sticks from the pool and from this hand all go to the winner at 10 each, so 1 + 2 add 30
    // (350 = 320 + 30).
    int handSticks;
    int paoSeat;  // responsible seat of the first winner, -1 none
    std::array<int, 4> deltas;
};

// clang-format off
const WinCase kWins[] = {
    {"child ron with honba 2", {1}, 2, false, false, 2, 0, 0, -1, {0, 326, -326, 0}},
    {"dealer ron", {0}, 3, false, false, 0, 0, 0, -1, {480, 0, 0, -480}},
    {"dealer tsumo with honba 1", {0}, 0, true, false, 1, 0, 0, -1, {483, -161, -161, -161}},
    {"child tsumo", {2}, 2, true, false, 0, 0, 0, -1, {-160, -80, 320, -80}},
    {"child tsumo with honba 3", {2}, 2, true, false, 3, 0, 0, -1, {-163, -83, 329, -83}},
    {"reach sticks go to the winner", {1}, 2, false, false, 0, 1, 2, -1, {0, 350, -320, 0}},
    {"responsible seat shares a ron", {1}, 2, false, false, 1, 0, 0, 3, {0, 323, -163, -160}},
    {"responsible discarder pays like a plain ron", {1}, 3, false, false, 0, 0, 0, 3, {0, 320, 0, -320}},
    {"responsible seat pays a tsumo alone", {1}, 1, true, false, 1, 0, 0, 0, {-323, 323, 0, 0}},
    {"double ron: sticks and honba to the first from the discarder", {1, 3}, 2, false, false, 1, 1, 0, -1, {0, 320, -643, 333}},
    {"nagashi of a child is paid like a mangan self-draw", {1}, 3, false, true, 0, 0, 0, -1, {-40, 80, -20, -20}},
    {"nagashi of the dealer", {0}, 3, false, true, 1, 0, 0, -1, {123, -41, -41, -41}},
};
// clang-format on

TEST(Settlement, WinPayments) {
    // In the rows, a shared ron splits 320 into 160 and 160 with the honba on the discarder (163).
    // In the double ron, the honba and the stick land on seat 3, though seat 1 is listed first. A
    // nagashi is paid as a mangan self-draw, 40 from the dealer and 20 from each child, whoever
    // discarded.
    for (const WinCase& row : kWins) {
        CTableFixture f(0);
        CReferee& referee = f.table.referee;
        const TestHand hand = ParseHand(kYakumanHand, kYakumanWin);
        for (int w : row.winners) {
            std::vector<Tile> concealed = hand.concealed;
            if (!row.tsumo) concealed.pop_back();  // the ron tile arrives through the settlement
            f.Controller(w).hand = concealed;
        }
        // Deep pockets: no payment here empties a seat (that rule has its own test).
        for (auto& stats : f.table.stats) stats.points = 1000;
        referee.honba = row.honba;
        referee.poolSticks = row.poolSticks;
        referee.handSticks = row.handSticks;
        referee.discarder = row.discarder;
        // The current seat is set to the discarder as well, which makes it the winner itself on a
        // tsumo.
        referee.currentSeat = row.discarder;
        referee.tsumo = row.tsumo;
        referee.firstTurn = false;
        referee.lastTile = hand.win;
        if (row.paoSeat >= 0) {
            // Only the first winner's meld state carries the responsible seat.
            f.table.melds[row.winners[0]].pao = true;
            f.table.melds[row.winners[0]].paoSeat = row.paoSeat;
        }
        f.table.BroadcastWin(row.winners, row.nagashi);
        std::array<int, 4> deltas{};
        for (int seat = 0; seat < 4; ++seat) deltas[seat] = f.table.stats[seat].handDelta;
        EXPECT_EQ(deltas, row.deltas) << row.name;
        // Both stick counters must be emptied by the payout.
        EXPECT_EQ(referee.poolSticks + referee.handSticks, 0) << row.name;
        // Seat 0 is the dealer in these rows, so the deal continues exactly when seat 0 is among
        // the winners.
        EXPECT_EQ(referee.dealerContinues,
                  std::find(row.winners.begin(), row.winners.end(), 0) != row.winners.end())
            << row.name;
    }
}

TEST(Settlement, AWinnerWithoutAControllerIsSkipped) {
    CTableFixture f(0);
    // With seat 1's controller released, a win by seat 1 moves no points at all.
    f.table.ReleaseSeatController(1);
    f.table.referee.discarder = 2;
    f.table.referee.tsumo = false;
    f.table.BroadcastWin({1}, false);
    for (const auto& stats : f.table.stats) EXPECT_EQ(stats.handDelta, 0);
}

// Renhou belongs only to a child that has not discarded yet.
TEST(Settlement, FirstTurnRonOnlyBeforeTheWinnersFirstDiscard) {
    for (bool discarded : {false, true}) {
        CTableFixture f(0);
        const TestHand hand = ParseHand("123m456p789s234m55p", "5p");
        std::vector<Tile> concealed = hand.concealed;
        concealed.pop_back();
        f.Controller(2).hand = concealed;
        // A single discard in the winner's own history is enough to take renhou away.
        if (discarded) f.table.discards[2].allDiscards.push_back(MakeTile(3, KIND_RED));
        f.table.referee.discarder = 1;
        f.table.referee.tsumo = false;
        f.table.referee.firstTurn = true;
        f.table.referee.lastTile = hand.win;
        f.table.BroadcastWin({2}, false);
        // Bit 16 is the yaku id this test reads as renhou.
        const bool renhou = (f.Controller(2).result.yaku & (uint64_t{1} << 16)) != 0;
        EXPECT_EQ(renhou, !discarded) << (discarded ? "after a discard" : "before any discard");
    }
}

struct LastHandCase {
    const char* name;
    std::array<int, 4> points;
    int winner;
    bool dealerContinues;
};

// The dealer (seat 3, last in the seat order) wins the last hand with a 480 ron from seat 2.
// clang-format off
const LastHandCase kLastHands[] = {
    {"dealer on top ends the game", {250, 250, 600, 250}, 3, false},
    {"dealer tied with an earlier seat keeps the deal", {730, 250, 600, 250}, 3, true},
    {"dealer below an earlier seat keeps the deal", {800, 250, 600, 250}, 3, true},
};
// clang-format on

TEST(Settlement, LastHandDealerOnTop) {
    for (const LastHandCase& row : kLastHands) {
        CTableFixture f(0);
        CReferee& referee = f.table.referee;
        // Setting the round and hand to the last index of rp_bk and rp_pl makes this the game's
        // last hand.
        referee.roundIndex = f.table.rp_bk - 1;
        referee.handNumber = f.table.rp_pl - 1;
        referee.dealer = 3;
        // The dealer ends at 250 + 480 = 730. In row 1 that beats 600 and the game ends. In row 2
        // seat 0 also has 730, and a tie goes against the dealer, so the deal continues; in row 3
        // seat 0 is above with 800.
        for (int seat = 0; seat < 4; ++seat) f.table.stats[seat].points = row.points[seat];
        const TestHand hand = ParseHand(kYakumanHand, kYakumanWin);
        std::vector<Tile> concealed = hand.concealed;
        concealed.pop_back();
        f.Controller(3).hand = concealed;
        referee.discarder = 2;
        referee.tsumo = false;
        referee.firstTurn = false;
        referee.lastTile = hand.win;
        f.table.BroadcastWin({3}, false);
        EXPECT_EQ(referee.dealerContinues, row.dealerContinues) << row.name;
    }
}

TEST(Settlement, ASeatAtZeroEndsTheDealersRun) {
    CTableFixture f(0);
    // Seat 2 holds exactly the 480 that a dealer yakuman ron costs, so it lands on 0 and the
    // dealer's run ends even though the dealer won.
    f.table.stats[2].points = 480;
    f.table.referee.dealer = 0;
    const TestHand hand = ParseHand(kYakumanHand, kYakumanWin);
    std::vector<Tile> concealed = hand.concealed;
    concealed.pop_back();
    f.Controller(0).hand = concealed;
    f.table.referee.discarder = 2;
    f.table.referee.tsumo = false;
    f.table.referee.firstTurn = false;
    f.table.referee.lastTile = hand.win;
    f.table.BroadcastWin({0}, false);
    EXPECT_EQ(f.table.stats[2].points + f.table.stats[2].handDelta, 0);
    EXPECT_FALSE(f.table.referee.dealerContinues);
}

struct DrawCase {
    const char* name;
    std::array<bool, 4> ready;
    std::array<int, 4> deltas;
    bool dealerContinues;
};

// clang-format off
const DrawCase kDraws[] = {
    {"nobody ready", {false, false, false, false}, {0, 0, 0, 0}, false},
    {"all ready", {true, true, true, true}, {0, 0, 0, 0}, true},
    {"one ready", {false, true, false, false}, {-10, 30, -10, -10}, false},
    {"two ready", {true, false, true, false}, {15, -15, 15, -15}, true},
    {"three ready, dealer noten", {false, true, true, true}, {-30, 10, 10, 10}, false},
};
// clang-format on

TEST(Settlement, ExhaustiveDrawPayments) {
    // Modes 0 and -1 must give the same draw payments.
    for (int mode : {0, -1}) {
        for (const DrawCase& row : kDraws) {
            CTableFixture f(mode);
            for (int seat = 0; seat < 4; ++seat) {
                // 13 tiles: a ready hand waiting on a pair or a scattered hand.
                const std::vector<Tile> tiles =
                    ParseTiles(row.ready[seat] ? "123m456p789s1122z" : "13579m13579p147s");
                f.table.BroadcastDeal(seat, tiles);
            }
            // The hand's stick must be moved into the pool by the draw, leaving poolSticks at 1.
            f.table.referee.handSticks = 1;
            f.table.BroadcastExhaustiveDraw();
            std::array<int, 4> deltas{};
            for (int seat = 0; seat < 4; ++seat) deltas[seat] = f.table.stats[seat].handDelta;
            EXPECT_EQ(deltas, row.deltas) << row.name << " mode " << mode;
            // The noten payment totals 30: one ready seat takes 10 from each of three, two take 15
            // each, and three ready seats get 10 from the one noten. The dealer, seat 0, keeps the
            // deal only when ready.
            EXPECT_EQ(f.table.referee.dealerContinues, row.dealerContinues) << row.name;
            EXPECT_EQ(f.table.referee.poolSticks, 1) << row.name;
        }
    }
}

}  // namespace

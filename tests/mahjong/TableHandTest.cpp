/*
 * Drives the table through the fixture's broadcasts in turn order and reads the resulting state of
 * the referee, observer, melds and rivers. The tests cover the deal, draws to the last tile, reach
 * and ippatsu, temporary furiten, calls and pao, quads, and the event log. Each test or row builds
 * a fresh fixture, so no state carries over between them.
 */
#include <gtest/gtest.h>

#include "mahjong/TableState.h"
#include "tests/mahjong/HandNotation.h"
#include "tests/mahjong/TableFixture.h"

namespace {

TEST(TableHand, DealGivesTheDealerFourteenAndOneDoraShown) {
    CTableFixture f;
    // Seat 0 deals in the fixture, so it holds fourteen tiles and discards before anyone draws.
    EXPECT_EQ(f.Controller(0).hand.size(), 14u);
    for (int seat = 1; seat < 4; ++seat) EXPECT_EQ(f.Controller(seat).hand.size(), 13u) << seat;
    EXPECT_EQ(f.table.observer.doraShown, std::vector<Tile>{f.table.wall->wallTiles[130]});
    EXPECT_EQ(f.table.observer.liveTiles, 69);
    EXPECT_EQ(f.table.melds[0].seatWind, KIND_EAST);
    EXPECT_EQ(f.table.melds[3].seatWind, KIND_NORTH);
    // Only seat 2's own listeners take seat 2's deal as theirs.
    EXPECT_EQ(f.table.melds[2].handCount, 13);
}

TEST(TableHand, SixtyEightDrawsReachTheLastTile) {
    CTableFixture f;
    // The dealer discards without drawing; live draws then start at seat 1 and go round 1, 2, 3,
    // 0.
    f.Discard(0, f.Controller(0).hand.back());
    int seat = 1;
    for (int draw = 0; draw < 68; ++draw) {
        f.DrawAndDiscard(seat);
        seat = (seat + 1) % 4;
    }
    EXPECT_EQ(f.table.observer.liveTiles, 1);
    EXPECT_FALSE(f.table.referee.haitei);
    // Drawing the last live tile sets haitei; discarding that tile clears haitei and sets houtei.
    f.Draw(seat);
    EXPECT_TRUE(f.table.referee.haitei);
    EXPECT_TRUE(f.table.referee.lastTileDrawn);
    EXPECT_EQ(f.table.observer.liveTiles, 0);
    f.Discard(seat, f.Controller(seat).hand.back());
    EXPECT_TRUE(f.table.referee.houtei);
    EXPECT_FALSE(f.table.referee.haitei);
}

TEST(TableHand, ReachOnTheFirstDiscardIsDoubleAndTheStickIsPaidAtTheNextDraw) {
    CTableFixture f;
    // Reach declared before seat 0's first discard gives 2; the stick stays pending at 250 points
    // until the next seat draws, then 10 points move to the hand's sticks.
    f.table.BroadcastReach(0);
    f.Discard(0, f.Controller(0).hand.back());
    EXPECT_EQ(f.table.melds[0].reach, 2);
    EXPECT_EQ(f.table.stats[0].points, 250);
    f.Draw(1);
    EXPECT_EQ(f.table.stats[0].points, 240);
    EXPECT_EQ(f.table.referee.handSticks, 1);
    EXPECT_EQ(f.table.stats[0].Value("a_reach_total"), 1);
    EXPECT_FALSE(f.table.melds[0].reachStickPending);
}

TEST(TableHand, ReachAfterTheDealersSecondDrawIsPlain) {
    CTableFixture f;
    f.Discard(0, f.Controller(0).hand.back());
    for (int seat = 1; seat < 4; ++seat) f.DrawAndDiscard(seat);
    // After a full go-around seat 0 has drawn again, so a later reach no longer counts as
    // first-turn and gives 1.
    f.Draw(0);
    f.table.BroadcastReach(1);
    EXPECT_EQ(f.table.melds[1].reach, 1);
}

TEST(TableHand, IppatsuLastsOneGoAround) {
    CTableFixture f;
    f.Discard(0, f.Controller(0).hand.back());
    f.Draw(1);
    f.table.BroadcastReach(1);
    f.Discard(1, f.Controller(1).hand.back());
    // Ippatsu survives the other seats' discards and seat 1's own next draw; only its next discard
    // ends it.
    EXPECT_TRUE(f.table.melds[1].ippatsu);
    f.DrawAndDiscard(2);
    f.DrawAndDiscard(3);
    f.DrawAndDiscard(0);
    f.Draw(1);
    EXPECT_TRUE(f.table.melds[1].ippatsu) << "open through the seat's own next draw";
    f.Discard(1, f.Controller(1).hand.back());
    EXPECT_FALSE(f.table.melds[1].ippatsu);
}

TEST(TableHand, ACallClosesIppatsu) {
    CTableFixture f;
    f.Discard(0, f.Controller(0).hand.back());
    f.Draw(1);
    f.table.BroadcastReach(1);
    f.Discard(1, f.Controller(1).hand.back());
    const Tile discard = f.DrawAndDiscard(2);
    // Shifting the copy index by 1 and 2 modulo 4 gives two other copies of the discarded kind.
    // Example: copy 3 gives copies 0 and 1.
    const Tile two[2] = {MakeTile((CopyOf(discard) + 1) % 4, KindOf(discard)),
                         MakeTile((CopyOf(discard) + 2) % 4, KindOf(discard))};
    f.table.BroadcastPon(0, discard, 0, two);
    EXPECT_FALSE(f.table.melds[1].ippatsu);
}

TEST(TableHand, PassedDiscardJoinsTheFuritenSetAtTheNextDiscard) {
    CTableFixture f;
    const Tile first = f.Controller(0).hand.back();
    f.Discard(0, first);
    // The discard passed by seat 2 joins its set only once the next discard (seat 1's) is made.
    EXPECT_FALSE(f.table.melds[2].tempFuritenKinds.test(KindOf(first)));
    f.DrawAndDiscard(1);
    EXPECT_TRUE(f.table.melds[2].tempFuritenKinds.test(KindOf(first)));
    // The seat's own discard clears its temporary set.
    f.DrawAndDiscard(2);
    EXPECT_TRUE(f.table.melds[2].tempFuritenKinds.none());
}

// The seats act out of turn through calls; the referee must follow them.
TEST(TableHand, CallsMoveTheCurrentSeatAndChargeTheRightRiver) {
    CTableFixture f;
    f.Discard(0, f.Controller(0).hand.back());
    const Tile d1 = f.DrawAndDiscard(1);
    const Tile pair[2] = {MakeTile((CopyOf(d1) + 1) % 4, KindOf(d1)),
                          MakeTile((CopyOf(d1) + 2) % 4, KindOf(d1))};
    // Seat 3 pons seat 1's discard, so the turn jumps over seat 2 and seat 1's river marks the
    // tile called.
    f.table.BroadcastPon(3, d1, 0, pair);
    EXPECT_EQ(f.table.referee.currentSeat, 3);
    EXPECT_EQ(f.table.discards[1].discardStates.back(), DISCARD_CALLED);
    EXPECT_TRUE(f.table.discards[1].shownDiscards.empty());
    EXPECT_FALSE(f.table.discards[1].nagashiPossible);
    EXPECT_EQ(f.table.melds[3].meldList.back().frm, 2) << "seat 1 sits opposite seat 3";
    // After the pon seat 3 discards without drawing.
    const Tile d3 = f.Controller(3).hand.front();
    f.Discard(3, d3);
    EXPECT_EQ(f.table.discards[3].allDiscards, std::vector<Tile>{d3});
    EXPECT_EQ(f.table.referee.discarder, 3);
    const Tile chi[2] = {MakeTile(1, 0), MakeTile(1, 1)};
    // Seat 0 chis seat 3's discard using copy 1 of kinds 0 and 1 with copy 1 of kind 2 as the
    // called tile.
    f.table.BroadcastChi(0, MakeTile(1, 2), 0, chi);
    EXPECT_EQ(f.table.discards[3].discardStates.back(), DISCARD_CALLED);
    // A called tile leaves the shown discards but stays in allDiscards, so seat 1 still lists one
    // tile.
    EXPECT_EQ(f.table.discards[1].allDiscards.size(), 1u);
    EXPECT_EQ(f.table.melds[0].meldList.back().frm, 3);
    EXPECT_EQ(f.table.referee.currentSeat, 0);
}

TEST(TableHand, FourthWindPonMakesTheDiscarderResponsible) {
    CTableFixture f;
    CSeatMeldLog& log = f.table.melds[1];
    // Three wind triplets, East up to but not including North, are preloaded for seat 1; ponning
    // North from seat 2 completes the fourth wind.
    for (int wind = KIND_EAST; wind < KIND_NORTH; ++wind) {
        log.meldList.emplace_back(MakeTile(0, wind), MakeTile(1, wind), MakeTile(2, wind), 3);
    }
    f.Discard(2, MakeTile(0, KIND_NORTH));
    const Tile two[2] = {MakeTile(1, KIND_NORTH), MakeTile(2, KIND_NORTH)};
    f.table.BroadcastPon(1, MakeTile(0, KIND_NORTH), 0, two);
    EXPECT_TRUE(log.pao);
    EXPECT_EQ(log.paoSeat, 2);
}

struct AddedKanCase {
    const char* name;
    const char* meld;  // notation of the existing meld
    int kind;
    MeldKind expected;
};

// clang-format off
const AddedKanCase kAddedKans[] = {
    {"triplet becomes a quad", "pon1:111m", 0, KANTSU},
    {"sequence starting at the kind stays", "chi3:123m", 0, SHUNTSU},
};
// clang-format on

TEST(TableHand, AddedKanUpgradesOnlyATripletOfTheKind) {
    // Seat 2's meld list is replaced by the parsed meld, then copy 3 of kind 0 is added to it;
    // only a triplet of that kind becomes a quad.
    for (const AddedKanCase& row : kAddedKans) {
        CTableFixture f;
        const TestHand hand = ParseHand(std::string("1p ") + row.meld, "1p");
        f.table.melds[2].meldList.assign(hand.melds.begin(), hand.melds.end());
        f.table.BroadcastAddedKan(2, 0, MakeTile(3, row.kind));
        EXPECT_EQ(f.table.melds[2].meldList[0].typ, row.expected) << row.name;
    }
}

enum QuadKind { QUAD_CLOSED, QUAD_ADDED, QUAD_OPEN };

struct QuadCase {
    const char* name;
    QuadKind quad;
    bool robbable;
};

// clang-format off
const QuadCase kQuads[] = {
    {"closed quad", QUAD_CLOSED, true},
    {"added quad", QUAD_ADDED, true},
    {"quad called on a discard", QUAD_OPEN, false},
};
// clang-format on

// Every quad turns up the next dora indicator and leads to a replacement draw; only a quad of
// the seat's own tiles can be robbed.
TEST(TableHand, QuadsShowTheNextDoraAndOnlyOwnQuadsMayBeRobbed) {
    for (const QuadCase& row : kQuads) {
        CTableFixture f;
        // The quads below are not in seat 1's dealt hand.
        f.table.ReleaseSeatController(1);
        f.Discard(0, f.Controller(0).hand.back());
        // Quads from seat 1's own tiles follow its draw; the open quad is called on seat 0's
        // discard instead.
        if (row.quad != QUAD_OPEN) f.Draw(1);
        const CReferee& referee = f.table.referee;
        // The ASSERTs show that the next indicator's kind is still unseen and that the first turn
        // is still open, so the EXPECTs below show what the quad changed.
        const int nextDora = KindOf(f.table.wall->doraIndicators[1]);
        ASSERT_FALSE(referee.visibleKinds.test(nextDora)) << row.name;
        ASSERT_TRUE(referee.firstTurn) << row.name;
        // The quad kind is one past the next indicator's kind, modulo kTileKindCount.
        const int kind = (nextDora + 1) % kTileKindCount;
        const Tile tiles[4] = {MakeTile(0, kind), MakeTile(1, kind), MakeTile(2, kind),
                               MakeTile(3, kind)};
        switch (row.quad) {
            case QUAD_CLOSED:
                f.table.BroadcastClosedKan(1, 0, tiles);
                break;
            case QUAD_ADDED:
                f.table.BroadcastAddedKan(1, 0, tiles[3]);
                break;
            case QUAD_OPEN:
                f.table.BroadcastOpenKan(1, tiles[3], 0, tiles);
                break;
        }
        EXPECT_TRUE(referee.visibleKinds.test(nextDora)) << row.name;
        EXPECT_TRUE(referee.rinshan) << row.name;
        EXPECT_FALSE(referee.firstTurn) << row.name;
        EXPECT_EQ(referee.chankan, row.robbable) << row.name;
    }
}

TEST(TableHand, EventLogFollowsTheLiveTableOnly) {
    // A fixture built with mode 0 logs no events; the default mode of -1 does.
    CTableFixture idle(0);
    idle.Discard(0, idle.Controller(0).hand.back());
    EXPECT_TRUE(idle.table.eventLog.events.empty());

    CTableFixture live;
    live.Discard(0, live.Controller(0).hand.back());
    // Setting rinshan makes Draw(1) take rinshanTiles[0] rather than a live tile.
    live.table.referee.rinshan = true;
    live.Draw(1);
    ASSERT_EQ(live.table.eventLog.events.size(), 2u);
    EXPECT_EQ(live.table.eventLog.events[0].kind, 2);
    EXPECT_EQ(live.table.eventLog.events[1].kind, 4);
    EXPECT_EQ(live.table.eventLog.events[1].seat, 1);
}

}  // namespace

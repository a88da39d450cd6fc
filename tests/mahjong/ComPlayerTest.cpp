#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "mahjong/TableState.h"
#include "tests/mahjong/HandNotation.h"
#include "tests/mahjong/RandomHands.h"
#include "tests/mahjong/TableFixture.h"

namespace {

// Naive reference: whether 34 counts form sets and one pair, seven pairs or thirteen orphans,
// with the given number of declared melds.
bool SetsOnly(std::array<int, 34>& c, int from)
{
    int k = from;
    while (k < 34 && c[k] == 0) ++k;
    if (k == 34) return true;
    if (c[k] >= 3) {
        c[k] -= 3;
        const bool ok = SetsOnly(c, k);
        c[k] += 3;
        if (ok) return true;
    }
    if (k < 27 && k % 9 <= 6 && c[k + 1] > 0 && c[k + 2] > 0) {
        --c[k], --c[k + 1], --c[k + 2];
        const bool ok = SetsOnly(c, k);
        ++c[k], ++c[k + 1], ++c[k + 2];
        if (ok) return true;
    }
    return false;
}

bool NaiveComplete(std::array<int, 34> c, int declared)
{
    for (int k = 0; k < 34; ++k) {
        if (c[k] < 2) continue;
        c[k] -= 2;
        const bool ok = SetsOnly(c, 0);
        c[k] += 2;
        if (ok) return true;
    }
    if (declared > 0) return false;
    int pairs = 0;
    for (int n : c) pairs += n == 2 ? 1 : 0;
    if (pairs == 7) return true;
    const int orphans[13] = {0, 8, 9, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33};
    int held = 0;
    int total = 0;
    for (int k : orphans) {
        held += c[k] > 0 ? 1 : 0;
        total += c[k];
    }
    return held == 13 && total == 14;
}

// Deals 13 concealed tiles (and the melds) to seat 1 of a fresh table.
CComController& DealToSeatOne(TableFixture& f, const std::vector<Tile>& tiles, const std::vector<CMentsu>& melds = {})
{
    f.table.BroadcastRoundStart();
    f.table.melds[1].meldList.assign(melds.begin(), melds.end());
    f.table.melds[1].noCall = melds.empty();
    f.table.BroadcastDeal(1, tiles);
    return f.Controller(1);
}

TEST(ComPlayer, WinningTilesAreTheKindsThatComplete)
{
    constexpr uint32_t kSeed = 4242;
    CRandomHandDealer dealer(kSeed);
    std::mt19937 pick(kSeed);
    TableFixture f(0);
    for (int round = 0; round < 300; ++round) {
        const RandomHand dealt = dealer.Deal();
        std::vector<Tile> tiles = dealt.hand.concealed;
        // Concealed quads are not part of this check's notation of a hand.
        bool quad = false;
        for (const CMentsu& meld : dealt.hand.melds) quad = quad || meld.typ == KANTSU;
        if (quad) continue;
        tiles.erase(tiles.begin() + static_cast<std::ptrdiff_t>(pick() % tiles.size()));
        CComController& c = DealToSeatOne(f, tiles, dealt.hand.melds);
        std::array<int, 34> counts{};
        for (Tile t : tiles) ++counts[KindOf(t)];
        KindSet expected;
        for (int k = 0; k < 34; ++k) {
            if (counts[k] >= 4) continue;
            ++counts[k];
            if (NaiveComplete(counts, static_cast<int>(dealt.hand.melds.size()))) expected.set(k);
            --counts[k];
        }
        ASSERT_EQ(c.player.winningTiles, expected) << "seed " << kSeed << " round " << round;
        EXPECT_TRUE(expected.any()) << "seed " << kSeed << " round " << round;
    }
}

struct WaitCase {
    const char* name;
    const char* hand;
    const char* waits;
};

const WaitCase kWaits[] = {
    {"thirteen-sided orphans", "19m19p19s1234567z", "19m19p19s1234567z"},
    {"orphans missing one kind", "19m19p19s1234566z", "7z"},
    {"seven pairs single", "1133m5577p99s115z", "5z"},
    {"two-sided", "123m456p789s11z45s", "36s"},
};

TEST(ComPlayer, KnownWaits)
{
    for (const WaitCase& row : kWaits) {
        TableFixture f(0);
        CComController& c = DealToSeatOne(f, ParseTiles(row.hand));
        KindSet expected;
        for (Tile t : ParseTiles(row.waits)) expected.set(KindOf(t));
        EXPECT_EQ(c.player.winningTiles, expected) << row.name;
    }
}

struct DealActionCase {
    const char* name;
    const char* hand;
    bool nineKinds;
};

const DealActionCase kDealActions[] = {
    {"nine terminal and honour kinds", "19m19p19s123z23456p", true},
    {"eight kinds", "19m19p19s12z234567p", false},
};

TEST(ComPlayer, NineKindsOnTheDeal)
{
    for (const DealActionCase& row : kDealActions) {
        TableFixture f(0);
        f.table.BroadcastRoundStart();
        f.table.BroadcastDeal(0, ParseTiles(row.hand));
        EXPECT_EQ((f.Controller(0).actions & ACTION_NINE_KINDS) != 0, row.nineKinds) << row.name;
    }
}

struct ChiCase {
    const char* name;
    const char* hand;     // the caller's 13 tiles
    const char* called;   // the discarded tile
    const char* chiTwo;   // the two hand tiles of the chi
    const char* forbidden;
};

const ChiCase kChis[] = {
    {"called lowest forbids three above", "56m123p456p789s11z", "4m", "56m", "47m"},
    {"called highest forbids three below", "45m123p456p789s11z", "6m", "45m", "36m"},
    {"called 7 lowest forbids nothing more", "89m123p456p789s11z", "7m", "89m", "7m"},
};

TEST(ComPlayer, KindsForbiddenAfterAChi)
{
    for (const ChiCase& row : kChis) {
        TableFixture f(0);
        CComController& c = DealToSeatOne(f, ParseTiles(row.hand));
        const std::vector<Tile> two = ParseTiles(row.chiTwo);
        std::vector<Tile> own;
        for (Tile t : two) {
            own.push_back(*std::find_if(c.hand.begin(), c.hand.end(), [&](Tile h) { return KindOf(h) == KindOf(t); }));
        }
        f.table.referee.discarder = 0;
        f.table.BroadcastChi(1, MakeTile(3, KindOf(ParseTiles(row.called)[0])), 0, own.data());
        KindSet expected;
        for (Tile t : ParseTiles(row.forbidden)) expected.set(KindOf(t));
        EXPECT_EQ(c.noDiscardKinds, expected) << row.name;
    }
}

TEST(ComPlayer, ChiThatLeavesOnlyForbiddenTilesIsNotOffered)
{
    TableFixture f(0);
    const TestHand hand = ParseHand("3445m pon:111z pon:222z pon:333z", "3m");
    CComController& c = DealToSeatOne(f, hand.concealed, hand.melds);
    f.table.BroadcastDiscard(0, 0, MakeTile(3, 3));
    EXPECT_EQ(c.actions & ACTION_CHI, 0);
    TableFixture g(0);
    const TestHand other = ParseHand("3459m pon:111z pon:222z pon:333z", "3m");
    CComController& d = DealToSeatOne(g, other.concealed, other.melds);
    g.table.BroadcastDiscard(0, 0, MakeTile(3, 5));
    EXPECT_NE(d.actions & ACTION_CHI, 0);
}

struct RonCase {
    const char* name;
    const char* hand;
    const char* discard;
    bool furiten;
    bool ron;
};

// An open hand whose only yaku is all simples: it holds on 4s and not on 1s.
const RonCase kRons[] = {
    {"yaku on the wait", "234m456p44s23s chi:678s", "4s", false, true},
    {"no yaku on the wait", "234m456p44s23s chi:678s", "1s", false, false},
    {"furiten", "234m456p44s23s chi:678s", "4s", true, false},
    {"not a winning tile", "234m456p44s23s chi:678s", "5s", false, false},
};

TEST(ComPlayer, RonNeedsAYakuAndNoFuriten)
{
    for (const RonCase& row : kRons) {
        TableFixture f(0);
        const TestHand hand = ParseHand(row.hand, "2m");
        CComController& c = DealToSeatOne(f, hand.concealed, hand.melds);
        f.table.referee.firstTurn = false;
        c.tempFuriten = row.furiten;
        f.table.BroadcastDiscard(0, 0, MakeTile(3, KindOf(ParseTiles(row.discard)[0])));
        EXPECT_EQ((c.actions & ACTION_RON) != 0, row.ron) << row.name;
    }
}

TEST(ComPlayer, ChooseDiscardScoresTheRedFiveAboveALoneTerminal)
{
    const std::vector<Tile> hand = ParseTiles("0m1p123456789s11z2z");
    std::vector<int> scores;
    CComPlayer::ChooseDiscard(scores, hand);
    ASSERT_EQ(scores.size(), hand.size());
    // Both leave the same shanten; the red five scores 3 + 4 more than the plain 1.
    EXPECT_EQ(scores[0] - scores[1], 7);
}

TEST(ComPlayer, ReachCandidatesKeepTheHandReady)
{
    TableFixture f(0);
    f.table.BroadcastRoundStart();
    f.table.BroadcastDeal(0, ParseTiles("1133m5577p2299s15z"));
    f.table.BroadcastReach(0);
    KindSet expected;
    expected.set(27);
    expected.set(31);
    EXPECT_EQ(f.Controller(0).reachDiscards, expected);
}

}  // namespace

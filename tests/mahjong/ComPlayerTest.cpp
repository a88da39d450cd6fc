#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "mahjong/TableState.h"
#include "tests/mahjong/ChiReference.h"
#include "tests/mahjong/HandNotation.h"
#include "tests/mahjong/RandomHands.h"
#include "tests/mahjong/TableFixture.h"

namespace {

// Naive reference: whether 34 counts form sets and one pair, seven pairs or thirteen orphans,
// with the given number of declared melds.
bool SetsOnly(std::array<int, 34>& c, int from) {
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

bool NaiveComplete(std::array<int, 34> c, int declared) {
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
CComController& DealToSeatOne(CTableFixture& f, const std::vector<Tile>& tiles,
                              const std::vector<CMentsu>& melds = {}) {
    f.table.BroadcastRoundStart();
    f.table.melds[1].meldList.assign(melds.begin(), melds.end());
    f.table.melds[1].noCall = melds.empty();
    f.table.BroadcastDeal(1, tiles);
    return f.Controller(1);
}

// The transition table against the definition of the classes: for every remainder pattern of
// a 13-tile hand and each group a tile joins, and of a 14-tile hand and each group a tile
// leaves, the table gives the class of the new pattern.
TEST(ComPlayer, ShapeClassTransitionsFollowTheRemainders) {
    int checked = 0;
    for (int pattern = 0; pattern < 81; ++pattern) {
        uint8_t before[4];
        int sum = 0;
        for (int group = 0, rest = pattern; group < 4; ++group, rest /= 3) {
            before[group] = static_cast<uint8_t>(rest % 3);
            sum += before[group];
        }
        if (sum % 3 == 0) continue;
        const bool fourteen = sum % 3 == 2;
        const int from = ShapeClassOf(before, fourteen, QZ_ALGEBRA_NONE);
        for (int group = 0; group < 4; ++group) {
            uint8_t after[4] = {before[0], before[1], before[2], before[3]};
            after[group] = static_cast<uint8_t>((after[group] + (fourteen ? 2 : 1)) % 3);
            EXPECT_EQ(ShapeClassOf(after, !fourteen, QZ_ALGEBRA_NONE),
                      kShapeClassTransition[from][before[group]])
                << "pattern " << pattern << " group " << group;
            ++checked;
        }
    }
    EXPECT_EQ(4 * 54, checked);
}

TEST(ComPlayer, WinningTilesAreTheKindsThatComplete) {
    constexpr uint32_t kSeed = 4242;
    CRandomHandDealer dealer(kSeed);
    std::mt19937 pick(kSeed);
    CTableFixture f(0);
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

// clang-format off
const WaitCase kWaits[] = {
    {"thirteen-sided orphans", "19m19p19s1234567z", "19m19p19s1234567z"},
    {"orphans missing one kind", "19m19p19s1234566z", "7z"},
    {"seven pairs single", "1133m5577p99s115z", "5z"},
    {"two-sided", "123m456p789s11z45s", "36s"},
};
// clang-format on

TEST(ComPlayer, KnownWaits) {
    for (const WaitCase& row : kWaits) {
        CTableFixture f(0);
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

// clang-format off
const DealActionCase kDealActions[] = {
    {"nine terminal and honour kinds", "19m19p19s123z23456p", true},
    {"eight kinds", "19m19p19s12z234567p", false},
};
// clang-format on

TEST(ComPlayer, NineKindsOnTheDeal) {
    for (const DealActionCase& row : kDealActions) {
        CTableFixture f(0);
        f.table.BroadcastRoundStart();
        f.table.BroadcastDeal(0, ParseTiles(row.hand));
        EXPECT_EQ((f.Controller(0).actions & ACTION_NINE_KINDS) != 0, row.nineKinds) << row.name;
    }
}

struct ChiCase {
    const char* name;
    const char* hand;    // the caller's 13 tiles
    const char* called;  // the discarded tile
    const char* chiTwo;  // the two hand tiles of the chi
    const char* forbidden;
};

// clang-format off
const ChiCase kChis[] = {
    {"called lowest forbids three above", "56m123p456p789s11z", "4m", "56m", "47m"},
    {"called highest forbids three below", "45m123p456p789s11z", "6m", "45m", "36m"},
    {"called 7 lowest forbids nothing more", "89m123p456p789s11z", "7m", "89m", "7m"},
};
// clang-format on

TEST(ComPlayer, KindsForbiddenAfterAChi) {
    for (const ChiCase& row : kChis) {
        CTableFixture f(0);
        CComController& c = DealToSeatOne(f, ParseTiles(row.hand));
        const std::vector<Tile> two = ParseTiles(row.chiTwo);
        std::vector<Tile> own;
        for (Tile t : two) {
            own.push_back(*std::find_if(c.hand.begin(), c.hand.end(),
                                        [&](Tile h) { return KindOf(h) == KindOf(t); }));
        }
        f.table.referee.discarder = 0;
        f.table.BroadcastChi(1, MakeTile(3, KindOf(ParseTiles(row.called)[0])), 0, own.data());
        KindSet expected;
        for (Tile t : ParseTiles(row.forbidden)) expected.set(KindOf(t));
        EXPECT_EQ(c.noDiscardKinds, expected) << row.name;
    }
}

// Every hand of four or seven concealed characters (with honour pons beside them), every
// called character: the chi is offered exactly when some run leaves a tile that may go out.
TEST(ComPlayer, ChiIsWithheldWhenEveryRunLeavesOnlyBarredTiles) {
    CTableFixture f(0);
    const int discarder = f.table.stats[1].previousSeat;
    int withheld = 0;
    for (int size : {4, 7}) {
        const std::string pons = size == 4 ? " pon:111z pon:222z pon:333z" : " pon:111z pon:222z";
        std::array<int, 9> counts{};
        // Every multiset of `size` characters with at most three of a kind, in turn.
        std::function<void(int, int)> walk = [&](int kind, int left) {
            if (kind == 9) {
                if (left != 0) return;
                std::string text;
                for (int k = 0; k < 9; ++k) text.append(static_cast<size_t>(counts[k]), '1' + k);
                const TestHand hand = ParseHand(text + "m" + pons, text.substr(0, 1) + "m");
                TileCounts held{};
                for (int k = 0; k < 9; ++k) held[k] = counts[k];
                for (int c = 0; c < 9; ++c) {
                    CComController& me = DealToSeatOne(f, hand.concealed, hand.melds);
                    f.table.BroadcastDiscard(discarder, 0, MakeTile(3, c));
                    const bool open = NaiveChiOpen(held, c);
                    withheld += (me.player.kindFlags[c] & 7) != 0 && !open ? 1 : 0;
                    ASSERT_EQ((me.actions & ACTION_CHI) != 0, open)
                        << text << "m with a discarded " << c + 1 << "m";
                }
                return;
            }
            for (int n = 0; n <= std::min(3, left); ++n) {
                counts[kind] = n;
                walk(kind + 1, left - n);
            }
            counts[kind] = 0;
        };
        walk(0, size);
    }
    // The shapes exist in both sizes: 4445m with a 4m among them.
    EXPECT_GT(withheld, 7);
}

struct RonCase {
    const char* name;
    const char* hand;
    const char* discard;
    bool furiten;
    bool ron;
};

// An open hand whose only yaku is all simples: it holds on 4s and not on 1s.
// clang-format off
const RonCase kRons[] = {
    {"yaku on the wait", "234m456p44s23s chi:678s", "4s", false, true},
    {"no yaku on the wait", "234m456p44s23s chi:678s", "1s", false, false},
    {"furiten", "234m456p44s23s chi:678s", "4s", true, false},
    {"not a winning tile", "234m456p44s23s chi:678s", "5s", false, false},
};
// clang-format on

TEST(ComPlayer, RonNeedsAYakuAndNoFuriten) {
    for (const RonCase& row : kRons) {
        CTableFixture f(0);
        const TestHand hand = ParseHand(row.hand, "2m");
        CComController& c = DealToSeatOne(f, hand.concealed, hand.melds);
        f.table.referee.firstTurn = false;
        c.tempFuriten = row.furiten;
        f.table.BroadcastDiscard(0, 0, MakeTile(3, KindOf(ParseTiles(row.discard)[0])));
        EXPECT_EQ((c.actions & ACTION_RON) != 0, row.ron) << row.name;
    }
}

TEST(ComPlayer, ChooseDiscardScoresTheRedFiveAboveALoneTerminal) {
    const std::vector<Tile> hand = ParseTiles("0m1p123456789s11z2z");
    std::vector<int> scores;
    CComPlayer::ChooseDiscard(scores, hand);
    ASSERT_EQ(scores.size(), hand.size());
    // Both leave the same shanten; the red five scores 3 + 4 more than the plain 1.
    EXPECT_EQ(scores[0] - scores[1], 7);
}

struct ReachCase {
    const char* name;
    const char* hand;  // 14 tiles dealt to the dealer
    const char* marked;
};

// clang-format off
const ReachCase kReaches[] = {
    {"six pairs and two singles", "1133m5577p2299s15z", "15z"},
    {"five pairs, a triplet and a single", "113355m77p99s1112z", "1z"},
    {"seven pairs", "1133m5577p2299s55z", "13m57p29s5z"},
    {"five pairs and four of a kind", "1111m3355p7799s11z", ""},
    {"orphans complete", "19m19p19s12345677z", "19m19p19s1234567z"},
    {"thirteen orphan kinds and one more", "19m19p19s1234567z5m", "5m"},
    {"twelve orphan kinds, a pair and one more", "19m19p19s1234566z5m", "5m"},
    {"twelve orphan kinds and two pairs", "119m19p19s1234566z", "1m6z"},
    {"complete regular hand", "123456789m11p456s", "123456789m1p456s"},
    {"pair suit complete, one bad suit", "11m123456p135789s", "15s"},
    {"waiting pair suit, no bad suit", "23m111456p789s111z", "1p1z"},
    {"waiting pair suit, one bad suit", "23m112456p789s111z", "2p"},
    {"pair suit neither complete nor waiting", "12359m123456p789s", "59m"},
    {"two suits one over sets", "1234m5678p999s111z", "14m58p"},
    {"two pair suits and one over sets", "1234m11p56789s111z", "14m"},
};
// clang-format on

TEST(ComPlayer, ReachCandidatesFormByForm) {
    for (const ReachCase& row : kReaches) {
        CTableFixture f(0);
        f.table.BroadcastRoundStart();
        f.table.BroadcastDeal(0, ParseTiles(row.hand));
        f.table.BroadcastReach(0);
        KindSet expected;
        for (Tile t : ParseTiles(row.marked)) expected.set(KindOf(t));
        EXPECT_EQ(f.Controller(0).reachDiscards, expected) << row.name;
    }
}

struct ReachKanCase {
    const char* name;
    const char* hand;  // 13 tiles
    const char* kanKinds;
};

// Kinds held three times that no complete reading uses as the pair or inside a run.
// clang-format off
const ReachKanCase kReachKans[] = {
    {"triplets beside a single wait", "111m234p567p789s5z", "1m"},
    {"a triplet that also makes a pair and a run", "1112m456p789s111z", "1z"},
    {"a triplet that is a wait", "111m23m456p789s55z", ""},
};
// clang-format on

TEST(ComPlayer, ReachKanKinds) {
    for (const ReachKanCase& row : kReachKans) {
        CTableFixture f(0);
        CComController& c = DealToSeatOne(f, ParseTiles(row.hand));
        const Tile drawn = MakeTile(3, 33);
        f.table.BroadcastDraw(1, drawn);
        f.table.BroadcastReach(1);
        f.table.BroadcastDiscard(1, 0, drawn);
        KindSet expected;
        for (Tile t : ParseTiles(row.kanKinds)) expected.set(KindOf(t));
        EXPECT_EQ(c.player.reachKanKinds, expected) << row.name;
    }
}

struct ThrownWaitCase {
    const char* name;
    const char* hand;    // 13 tiles, ready for one form
    const char* thrown;  // drawn and discarded at once
    bool furiten;
};

// Throwing the drawn tile leaves the hand as it was; when that tile was a wait the seat
// has its own wait among its discards.
// clang-format off
const ThrownWaitCase kThrownWaits[] = {
    {"seven pairs wait thrown", "1133m5577p2299s5z", "5z", true},
    {"orphans wait thrown", "19m19p19s1234566z", "7z", true},
    {"seven pairs other tile thrown", "1133m5577p2299s5z", "6z", false},
    {"regular wait thrown", "123m456p789s11z45s", "6s", true},
    {"regular other tile thrown", "123m456p789s11z45s", "7z", false},
};
// clang-format on

TEST(ComPlayer, ThrowingTheDrawnWaitIsFuriten) {
    for (const ThrownWaitCase& row : kThrownWaits) {
        CTableFixture f(0);
        CComController& c = DealToSeatOne(f, ParseTiles(row.hand));
        const KindSet waits = c.player.winningTiles;
        const Tile drawn = MakeTile(3, KindOf(ParseTiles(row.thrown)[0]));
        f.table.BroadcastDraw(1, drawn);
        f.table.BroadcastDiscard(1, 0, drawn);
        EXPECT_EQ(c.player.winningTiles, waits) << row.name;
        EXPECT_EQ(c.reachFuriten, row.furiten) << row.name;
    }
}

}  // namespace

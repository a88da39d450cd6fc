/*
 * Tests the wait classifier, tile-list removal, the melds rebuilt for an evaluated hand,
 * tie-breaking between equal readings, and the result text. WaitKindOf takes the pair kind, the
 * winning kind and a bitmask of sequence start kinds. The meld rows evaluate parsed hands and
 * check one slot plus the rule that every concealed tile shows up exactly once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "mahjong/HandEvaluation.h"
#include "mahjong/Scoring.h"
#include "mahjong/Wait.h"
#include "tests/mahjong/HandNotation.h"

namespace {

struct WaitCase {
    const char* name;
    int pairKind;
    int winKind;
    std::vector<int> starts;
    int machi;
};

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class WaitKindRows : public testing::TestWithParam<WaitCase> {};

TEST_P(WaitKindRows, PicksTheWait) {
    const WaitCase& c = GetParam();
    uint64_t starts = 0;
    // Each start kind sets one bit; a 64-bit mask holds every kind up to 33.
    for (int kind : c.starts) starts |= uint64_t{1} << kind;
    // The rows pick tanki when the pair is the winning kind and kanchan or penchan over ryanmen
    // when several starts apply; starts in another suit or on honours give shanpon.
    EXPECT_EQ(c.machi, WaitKindOf(c.pairKind, c.winKind, starts));
}

// clang-format off
const WaitCase kWaitCases[] = {
    {"OneTwoThreeOnThree", 20, 2, {0}, WAIT_PENCHAN},
    {"SevenEightNineOnSeven", 20, 6, {6}, WAIT_PENCHAN},
    {"SevenEightNineOnNine", 20, 8, {6}, WAIT_RYANMEN},
    {"OneTwoThreeOnOne", 20, 0, {0}, WAIT_RYANMEN},
    {"ThreeFourFiveOnFour", 20, 3, {2}, WAIT_KANCHAN},
    {"PairComesFirst", 3, 3, {2}, WAIT_TANKI},
    {"KanchanBeforeRyanmen", 20, 12, {10, 11}, WAIT_KANCHAN},
    {"PenchanBeforeRyanmen", 20, 24, {22, 24}, WAIT_PENCHAN},
    {"NoSequenceIsShanpon", 20, 5, {}, WAIT_SHANPON},
    {"HonourIsShanpon", 20, 31, {0, 9}, WAIT_SHANPON},
    {"NextSuitDoesNotCount", 20, 9, {7}, WAIT_SHANPON},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, WaitKindRows, testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TileListOps, TakeAndRemove) {
    TileList list;
    for (Tile tile : {68, 4, 132, 27}) list.tiles[list.count++] = tile;
    // Tile 68 is the first tile of kind 4 in the list, so it is taken and the count drops to 3.
    EXPECT_EQ(68, TakeTileOfKind(4, list));
    EXPECT_EQ(3, list.count);
    // With no tile of the kind, the sentinel comes back and the list is left unchanged.
    EXPECT_EQ(kNoTile, TakeTileOfKind(9, list));
    EXPECT_EQ(3, list.count);
    // 196 is a tile of kind 4 that is not in the list, so nothing is removed.
    EXPECT_FALSE(RemoveTile(196, list));
    EXPECT_TRUE(RemoveTile(132, list));
    EXPECT_EQ(2, list.count);
    // The remaining tiles keep their order after both removals.
    EXPECT_EQ(4, list.tiles[0]);
    EXPECT_EQ(27, list.tiles[1]);
}

// The melds of the chosen reading, rebuilt from the real tiles.
struct MeldCase {
    const char* name;
    const char* hand;
    const char* win;
    const char* situation;
    int slot;
    MeldKind typ;
    std::array<int, 3> kinds;  // kinds of the first three tiles in display order
    bool firstIsWinningTile;
    int frm;
    int fu;
    int red;
};

void PrintTo(const MeldCase& c, std::ostream* os) {
    *os << c.name;
}

class RebuiltMelds : public testing::TestWithParam<MeldCase> {};

TEST_P(RebuiltMelds, ShowTheRealTiles) {
    const MeldCase& c = GetParam();
    TestHand hand = ParseHand(c.hand, c.win);
    CHandResult result;
    ASSERT_EQ(EVAL_OK, EvaluateTestHand(result, hand, ParseSituation(c.situation)));
    const CMentsu& meld = result.mentsu[c.slot];
    EXPECT_EQ(c.typ, meld.typ);
    for (int i = 0; i < 3; ++i) {
        if (c.kinds[i] >= 0) {
            EXPECT_EQ(c.kinds[i], KindOf(meld.ctt[i])) << i;
        }
    }
    // Compares the exact tile, copy included, not just its kind.
    EXPECT_EQ(c.firstIsWinningTile, meld.ctt[0] == hand.win);
    EXPECT_EQ(c.frm, meld.frm);
    EXPECT_EQ(c.fu, meld.fu);
    EXPECT_EQ(c.red, meld.red);
    // Every concealed tile appears exactly once among the concealed melds and the pair.
    std::vector<Tile> shown;
    // Concealed tiles less the pair, split into threes. Example: "234m567s55p" has 8 tiles, so
    // slots 0 and 1 are concealed and slot 2 is the first declared meld.
    int concealedMelds = (static_cast<int>(hand.concealed.size()) - 2) / 3;
    for (int s = 0; s < concealedMelds; ++s) {
        for (Tile tile : result.mentsu[s].ctt) {
            if (tile != kNoTile) shown.push_back(tile);
        }
    }
    // Slot 4 holds the pair.
    shown.push_back(result.mentsu[4].ctt[0]);
    shown.push_back(result.mentsu[4].ctt[1]);
    std::vector<Tile> expected = hand.concealed;
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, shown);
}

// clang-format off
const MeldCase kMeldCases[] = {
    // Triplets come first, then sequences, then declared melds; the pair is slot 4.
    {"PinfuRyanmenStartsWithWinningTile", "234567m234567s22p", "2m", "", 0, SHUNTSU, {1, 2, 3}, true, 0, 0, 0},
    {"ShanponRonTripletIsOpened", "555m345p234s678s88p", "5m", "", 0, KOUTSU, {4, 4, 4}, true, MELD_FROM_WINNING_DISCARD, 2, 0},
    {"ShanponTsumoTripletStaysConcealed", "555m345p234s678s88p", "5m", "tsumo", 0, KOUTSU, {4, 4, 4}, true, 0, 4, 0},
    {"TerminalShanponRonFourFu", "999m345p234s678s88p", "9m", "", 0, KOUTSU, {8, 8, 8}, true, MELD_FROM_WINNING_DISCARD, 4, 0},
    {"KanchanMiddleTileFirst", "222m444p666s345s88m", "4s", "", 3, SHUNTSU, {21, 20, 22}, true, 0, 0, 0},
    {"PenchanThirdTileFirst", "123m456p678s345s88p", "3m", "riichi", 0, SHUNTSU, {2, 0, 1}, true, 0, 0, 0},
    {"TankiOnDragonPairTwoFu", "234m567p345s678s66z", "6z", "", 4, TOITSU, {32, 32, -1}, true, 0, 2, 0},
    {"RedFiveLandsInItsMeld", "234067m234567s22p", "2m", "", 1, SHUNTSU, {4, 5, 6}, false, 0, 0, 1},
    {"PairOfRedFive", "234m678m234567s05p", "2m", "", 4, TOITSU, {13, 13, -1}, false, 0, 0, 1},
    {"DeclaredMeldCopied", "234m567s55p chi:345p chi:678p", "2m", "", 2, SHUNTSU, {11, 12, 13}, false, 3, 0, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, RebuiltMelds, testing::ValuesIn(kMeldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FullTie, TheEarlierPairKindStays) {
    // Pair 1m (234m twice) and pair 4m (123m twice) score the same; the first is kept.
    TestHand hand = ParseHand("11223344m567p789s", "5p");
    CHandResult result;
    ASSERT_EQ(EVAL_OK, EvaluateTestHand(result, hand, ParseSituation("riichi")));
    // Kind 0 is 1m.
    EXPECT_EQ(0, result.head);
    EXPECT_EQ(YakuBit(YAKU_RIICHI) | YakuBit(YAKU_PINFU) | YakuBit(YAKU_IIPEIKOU), result.yaku);
    EXPECT_EQ(30, result.fu);
    // Two of each 2..8 of circles: pair 5p and pair 8p tie; 5p is tried first.
    hand = ParseHand("22334455667788p", "2p");
    ASSERT_EQ(EVAL_OK, EvaluateTestHand(result, hand, ParseSituation("")));
    // Kind 13 is 5p (9 + 4).
    EXPECT_EQ(13, result.head);
}

}  // namespace

namespace {

TEST(HandResultText, ListsCountsWaitShapeMeldsYakuAndFlags) {
    TestHand hand = ParseHand("234567m234567s22p", "2m");
    CHandResult result;
    ASSERT_EQ(EVAL_OK, EvaluateTestHand(result, hand, ParseSituation("tsumo seat:E")));
    std::string text;
    HandResultText(text, result);
    const std::string expected =
        "\x95\x5c\x83\x68\x83\x89:0\t\x97\xa0\x83\x68\x83\x89:0\t\x90\xd4\x83\x68\x83\x89:0\t"
        "\x95\x84:20\t\xe3\xca:3\t\x93\xbe\x93\x5f"
        "ID:6\t\x90\x9d\x93\xaa:\x87\x41\t"
        "\x97\xbc\x96\xca\t\x96\xca\x8e\x71\x8e\xe8\t";
    // Only the fixed prefix is compared exactly; the melds and yaku are checked by search below.
    EXPECT_EQ(expected, text.substr(0, expected.size()));
    // Four melds, the yaku names, then the flags: concealed, dealer, self-draw.
    EXPECT_NE(std::string::npos, text.find("SHUNTSU}\t"));
    EXPECT_NE(std::string::npos, text.find("\x95\xbd\x98\x61,"));  // 平和
    const std::string flags = "\t\x96\xe5\x91\x4f,\x90\x65,\x83\x63\x83\x82,\n";
    // The flags must end the text: their last match starts exactly at text.size() minus their
    // length.
    EXPECT_EQ(text.size() - flags.size(), text.rfind(flags));
}

}  // namespace

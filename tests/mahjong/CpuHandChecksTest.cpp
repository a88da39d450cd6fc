/*
 * Checks the CPU's yaku tests and its block finder against hands written in tile notation. Each
 * parameterised row parses a concealed hand, with the candidate counted in, plus its declared
 * melds. It builds per-kind counts and asks whether the candidate completes a hand with a yaku on
 * a self-draw and on a discard. A second test builds counts from short tile strings, runs
 * FindLastBlock, and compares the block it reports.
 */
#include <gtest/gtest.h>

#include <string>

#include "mahjong/CpuHandChecks.h"
#include "tests/mahjong/HandNotation.h"

namespace {

// One row: name becomes the test-name suffix, and onDraw and onDiscard are the expected results of
// the two checks.
struct CpuCase {
    const char* name;
    const char* hand;  // concealed tiles (the candidate counted in), then the declared melds
    const char* candidate;
    bool onDraw;
    bool onDiscard;
};

class CpuYakuCases : public testing::TestWithParam<CpuCase> {};

TEST_P(CpuYakuCases, MatchTheYakuTheHandCanHold) {
    const CpuCase& row = GetParam();
    // The candidate is parsed into hand.win and, per the hand field, already counted among the
    // concealed tiles.
    const TestHand hand = ParseHand(row.hand, row.candidate);
    TileCounts counts{};
    for (Tile tile : hand.concealed) {
        ++counts[KindOf(tile)];
    }
    const int candidate = KindOf(hand.win);
    // Seat South in an East round: East and South are the value winds.
    EXPECT_EQ(row.onDraw,
              CanWinWithYakuOnDraw(candidate, counts, hand.melds, KIND_SOUTH, KIND_EAST))
        << row.hand;
    // The same counts and melds go to both checks; only the win route differs.
    EXPECT_EQ(row.onDiscard,
              CanWinWithYakuOnDiscard(candidate, counts, hand.melds, KIND_SOUTH, KIND_EAST))
        << row.hand;
}

// clang-format off
const CpuCase kCpuCases[] = {
    // A closed hand has riichi or the concealed self-draw on a draw, nothing on a discard.
    {"closedWithoutShapeYaku", "123789m456p234s11z", "8m", true, false},
    {"sevenPairs", "1155m22p88p33s66s77z", "7z", true, true},
    {"fourOfAKindIsNotTwoPairs", "1111m22p55p88s3366z", "6z", true, false},
    {"sevenPairsNeverWithAQuad", "55m22p88p33s66s77z ankan:4444z", "7z", true, false},
    {"concealedQuadsOnly", "123m456p789s55z ankan:4444z", "5z", true, false},
    {"concealedQuadOfAValueWind", "123m456p789s55z ankan:1111z", "5z", true, true},
    {"valueWindTriplet", "234m678p55s pon:222z chi:345s", "5s", true, true},
    {"nonValueWindTriplet", "234m678p55s pon:333z chi:345s", "5s", false, false},
    {"dragonTriplet", "234m99p555z chi:678p chi:345s", "9p", true, true},
    {"openAllSimplesOnASimple", "234m678p55s pon:666p chi:345s", "5s", true, true},
    {"openAllSimplesOnATerminal", "234m678p99s pon:666p chi:345s", "9s", false, false},
    {"openAllTriplets", "111m55s pon:444p pon:777s pon:888m", "5s", true, true},
    {"oneChiStopsAllTriplets", "111m55s pon:444p pon:777s chi:678m", "5s", false, false},
    {"openStraight", "123456m789m55p chi:789s", "9m", true, true},
    {"straightWithACalledPart", "123m789m99p111s chi:456m", "1s", true, true},
    {"openHalfFlush", "123m456m99m11z chi:789m", "1z", true, true},
    {"threeColourSequences", "123m123p99s55z chi:123s", "5z", true, true},
    {"outsideHand", "123m789p11z99s chi:123s", "1z", true, true},
    {"threeQuadsWin", "55s ankan:1111m kan:9999p kan:1111s chi:678p", "5s", true, true},
    {"twoQuadsDoNot", "234m55s kan:1111m kan:9999p chi:678p", "5s", false, false},
    {"twinSequences", "223344m678p55s789s", "4m", true, true},
    {"twoSidedWaitNoValuePair", "234m678m345p678s33z", "4m", true, true},
    {"twoSidedWaitOnDragonPair", "234m678m345p678s55z", "4m", true, false},
    {"edgeWaitIsNoPinfu", "123m678m345p678s33z", "3m", true, false},
    {"threeConcealedTriplets", "111m555p999s23477s", "9s", true, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Hands, CpuYakuCases, testing::ValuesIn(kCpuCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Expects a lone pair to come back as UNKNOWN with min 255 and a pair plus one set as that set
// with its lowest kind, e.g. 11 for 345p. Tiles that do not split into one pair and at most one
// set, such as 111222m, give no block.
TEST(CpuHandChecks, FindLastBlockReadsTheMeldAndPairLeft) {
    struct Row {
        const char* tiles;
        bool found;
        int typ;
        int min;
    };
    // clang-format off
    const Row rows[] = {
        {"11m", true, UNKNOWN, 255},  {"11m345p", true, SHUNTSU, 11}, {"55z111m", true, KOUTSU, 0},
        {"23444m", true, SHUNTSU, 1}, {"12m", false, 0, 0},           {"11m35p", false, 0, 0},
        {"111222m", false, 0, 0},     {"77z", true, UNKNOWN, 255},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Counts indexed by kind, filled from the parsed tiles.
        int counts[kTileKindCount] = {};
        for (Tile tile : ParseTiles(row.tiles)) {
            ++counts[KindOf(tile)];
        }
        CMentsu block;
        // ASSERT, so a wrong found value stops before the block fields are read.
        ASSERT_EQ(row.found, FindLastBlock(block, counts)) << row.tiles;
        if (row.found) {
            EXPECT_EQ(row.typ, block.typ) << row.tiles;
            EXPECT_EQ(row.min, block.min) << row.tiles;
        }
    }
}

}  // namespace

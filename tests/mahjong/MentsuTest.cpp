/*
 * Pins how CMentsu builds a meld from its tiles and calling seat, how MakeKan turns a called
 * triplet into a quad, how MeldText prints a meld, and what a fresh CHandResult holds. The
 * parameterised cases give Set up to four tiles, with the called one first and 255 for an absent
 * fourth, then compare every field the meld computes. Tiles of one kind differ by multiples of 64.
 * The copy of a five below 64 is the red one.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "mahjong/HandResult.h"
#include "mahjong/Mentsu.h"

namespace {

// Holds one Set call and every field it is expected to leave. The seat numbers follow the case
// names: 0 concealed, 1 next, 2 opposite, 3 previous. Seats 5 and -1 are probed as out-of-range
// seats.
struct SetCase {
    const char* name;
    std::array<Tile, 4> input;  // a, b, c, d
    int from;
    MeldKind typ;
    std::array<Tile, 4> tiles;  // expected display order (255 where unfilled)
    int min;
    int max;
    Tile tgt;
    int red;
    int ivt;
    int fu;
};

// Lets gtest name each instance in its output by the case name instead of dumping the struct's
// bytes.
void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.name;
}

class MeldSet : public testing::TestWithParam<SetCase> {};

TEST_P(MeldSet, BuildsTheMeldFromItsTiles) {
    const SetCase& c = GetParam();
    CMentsu meld;
    meld.Set(c.input[0], c.input[1], c.input[2], c.input[3], c.from);
    EXPECT_EQ(c.typ, meld.typ);
    // The display order follows the seat. With {27,91,155}, the called tile 27 stands last from
    // seat 1 ({91,155,27}), second from seat 2 and first from seat 3. Seat 5 leaves no tiles at
    // all. In a concealed quad the red five moves to the second place.
    EXPECT_EQ(c.tiles, meld.ctt);
    EXPECT_EQ(c.min, meld.min);
    EXPECT_EQ(c.max, meld.max);
    EXPECT_EQ(c.tgt, meld.tgt);
    EXPECT_EQ(c.from, meld.frm);
    // red counts red fives. ivt is expected 1 only for a concealed pair, sequence or triplet, and
    // 0 for quads and called melds.
    EXPECT_EQ(c.red, meld.red);
    EXPECT_EQ(c.ivt, meld.ivt);
    // A triplet gets 2 fu open and 4 concealed, doubled for a terminal or honour and multiplied by
    // four for a quad. So a concealed honour quad gets 4*2*4 = 32. Seat -1 scores its quad as open
    // (8) but orders it like a concealed one.
    EXPECT_EQ(c.fu, meld.fu);
}

// clang-format off
const SetCase kSetCases[] = {
    {"EastsCalledFromOpposite", {27, 91, 155, 255}, 2, KOUTSU, {91, 27, 155, 255}, 27, 27, 27, 0, 0, 4},
    {"EastsCalledFromNext", {27, 91, 155, 255}, 1, KOUTSU, {91, 155, 27, 255}, 27, 27, 27, 0, 0, 4},
    {"EastsCalledFromPrevious", {27, 91, 155, 255}, 3, KOUTSU, {27, 91, 155, 255}, 27, 27, 27, 0, 0, 4},
    {"ConcealedSimpleTriplet", {2, 66, 130, 255}, 0, KOUTSU, {2, 66, 130, 255}, 2, 2, 255, 0, 1, 4},
    {"ConcealedTerminalTriplet", {8, 72, 136, 255}, 0, KOUTSU, {8, 72, 136, 255}, 8, 8, 255, 0, 1, 8},
    {"OpenSimpleTriplet", {2, 66, 130, 255}, 3, KOUTSU, {2, 66, 130, 255}, 2, 2, 2, 0, 0, 2},
    {"TripletFromUnknownSeatStoresNoTiles", {2, 66, 130, 255}, 5, KOUTSU, {255, 255, 255, 255}, 2, 2, 2, 0, 0, 2},
    {"PairWithRedFive", {4, 68, 255, 255}, 0, TOITSU, {4, 68, 255, 255}, 4, 4, 255, 1, 1, 0},
    {"SequenceWithRedFive", {13, 14, 15, 255}, 0, SHUNTSU, {13, 14, 15, 255}, 13, 15, 255, 1, 1, 0},
    {"CalledSequenceWithRedFive", {13, 14, 15, 255}, 3, SHUNTSU, {13, 14, 15, 255}, 13, 15, 13, 1, 0, 0},
    {"CalledSequenceMiddleTile", {14, 13, 15, 255}, 3, SHUNTSU, {14, 13, 15, 255}, 13, 15, 14, 1, 0, 0},
    {"ConcealedQuadRedLast", {68, 132, 196, 4}, 0, KANTSU, {68, 132, 4, 196}, 4, 4, 255, 1, 0, 16},
    {"ConcealedQuadRedFirst", {4, 68, 132, 196}, 0, KANTSU, {68, 4, 132, 196}, 4, 4, 255, 1, 0, 16},
    {"ConcealedHonourQuad", {31, 95, 159, 223}, 0, KANTSU, {31, 95, 159, 223}, 31, 31, 255, 0, 0, 32},
    {"QuadCalledFromNext", {26, 90, 154, 218}, 1, KANTSU, {90, 154, 218, 26}, 26, 26, 26, 0, 0, 16},
    {"QuadCalledFromOpposite", {3, 67, 131, 195}, 2, KANTSU, {67, 3, 131, 195}, 3, 3, 3, 0, 0, 8},
    {"QuadCalledFromPrevious", {3, 67, 131, 195}, 3, KANTSU, {3, 67, 131, 195}, 3, 3, 3, 0, 0, 8},
    {"QuadFromMinusOneOrderedLikeConcealed", {4, 68, 132, 196}, -1, KANTSU, {68, 4, 132, 196}, 4, 4, 4, 1, 0, 8},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Melds, MeldSet, testing::ValuesIn(kSetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The four- and three-argument constructors must give what Set gives. A default meld keeps 255 in
// its tile fields, the UNKNOWN kind, ivt 1 and no fu.
TEST(MeldSet, ConstructorsDelegateToSet) {
    EXPECT_EQ(CMentsu(4, 68, 132, 196, 0).ctt, (std::array<Tile, 4>{68, 4, 132, 196}));
    EXPECT_EQ(CMentsu(27, 91, 155, 2).typ, KOUTSU);
    EXPECT_EQ(CMentsu(4, 68, 0).typ, TOITSU);
    CMentsu empty;
    EXPECT_EQ(255, empty.min);
    EXPECT_EQ(255, empty.max);
    EXPECT_EQ(255, empty.tgt);
    EXPECT_EQ(UNKNOWN, empty.typ);
    EXPECT_EQ(1, empty.ivt);
    EXPECT_EQ(0, empty.fu);
}

struct KanCase {
    const char* name;
    int from;
    Tile added;
    std::array<Tile, 4> tiles;
    int fu;
    int red;
};

void PrintTo(const KanCase& c, std::ostream* os) {
    *os << c.name;
}

class MeldMakeKan : public testing::TestWithParam<KanCase> {};

TEST_P(MeldMakeKan, AddsTheFourthTile) {
    const KanCase& c = GetParam();
    CMentsu meld;
    // Nines of bamboos or fives of circles, called from the given seat.
    if (IsFive(c.added)) {
        // 77, 141 and 205 are the three non-red copies of kind 13, so adding 13 adds the red copy.
        meld.Set(77, 141, 205, 255, c.from);
    } else {
        meld.Set(26, 90, 154, 255, c.from);
    }
    int fuBefore = meld.fu;
    Tile tgt = meld.tgt;
    meld.MakeKan(c.added);
    EXPECT_EQ(KANTSU, meld.typ);
    EXPECT_EQ(c.tiles, meld.ctt);
    EXPECT_EQ(c.fu, meld.fu);
    // MakeKan keeps the called tile and the seat, and multiplies the triplet's fu by four. The
    // simple fives go from 2 to 8, the terminal nines from 4 to 16.
    EXPECT_EQ(4 * fuBefore, meld.fu);
    EXPECT_EQ(c.red, meld.red);
    EXPECT_EQ(tgt, meld.tgt);
    EXPECT_EQ(c.from, meld.frm);
}

// clang-format off
const KanCase kKanCases[] = {
    {"FromNextNewTileFirst", 1, 218, {218, 90, 154, 26}, 16, 0},
    {"FromPreviousNewTileLast", 3, 218, {26, 90, 154, 218}, 16, 0},
    {"RedFiveAddedToFives", 2, 13, {13, 141, 77, 205}, 8, 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Melds, MeldMakeKan, testing::ValuesIn(kKanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected strings hold the encoded tile names byte for byte. A default meld must print as
// well, with its UNKNOWN kind.
TEST(MeldText, ShowsRangeCalledTileSeatAndKind) {
    std::string text;
    MeldText(text, CMentsu(27, 91, 155, 255, 2));
    EXPECT_EQ(
        "{\x93\x8c..\x93\x8c,\x93\x8c"
        "a.-2,KOUTSU}",
        text);
    text.clear();
    MeldText(text, CMentsu());
    EXPECT_EQ("{\x82\x98..\x82\x98,\x82\x98..-0,UNKNOWN}", text);
}

TEST(HandResultDefaults, StartWithoutValue) {
    CHandResult result;
    EXPECT_EQ(5, result.machi);
    EXPECT_EQ(255, result.head);
    EXPECT_EQ(0, result.scalias);
    EXPECT_EQ(0u, result.yaku);
    EXPECT_TRUE(result.c_pai.empty());
    for (const CMentsu& meld : result.mentsu) EXPECT_EQ(UNKNOWN, meld.typ);
}

// c_pai is held by value, so a push on the copy leaves the original at three tiles.
TEST(HandResultDefaults, CopiesOwnTheirTileList) {
    CHandResult result;
    result.c_pai = {1, 2, 3};
    CHandResult copy = result;
    copy.c_pai.push_back(4);
    EXPECT_EQ(3u, result.c_pai.size());
    EXPECT_EQ(4u, copy.c_pai.size());
}

}  // namespace

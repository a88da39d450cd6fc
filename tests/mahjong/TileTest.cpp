/*
 * Checks the tile tables and helpers against a model of the kind layout: kinds 0..26 are three
 * suits of nine, 27..30 winds, 31..33 dragons, and flowers after that up to kTableKindCount.
 * Parameterised rows check the tile encoding of kind and copy and the text helpers. Separate tests
 * cover out-of-range lookups, integer and enum text, and tile counting.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "mahjong/Commands.h"
#include "mahjong/Tile.h"

namespace {

// The tables against a model built from the layout of the kinds: nine per number suit,
// four winds, three dragons, four flowers.
TEST(TileTables, MatchTheKindLayout) {
    for (int kind = 0; kind < kTableKindCount; ++kind) {
        SCOPED_TRACE(kind);
        // Example: kind 31 gives suit 3 and number 4, and kind 36 gives suit 4 and number 2.
        int suit = kind < 27 ? kind / 9 : kind < 34 ? 3 : 4;
        int number = kind < 27 ? kind % 9 : kind < 34 ? kind - 27 : kind - 34;
        EXPECT_EQ(suit, SuitOf(kind));
        EXPECT_EQ(number, NumberOf(kind));
        // The dora cycle: 9 number kinds, 4 winds, 3 dragons, 4 flowers.
        int first = kind < 27 ? kind - kind % 9 : kind < 31 ? 27 : kind < 34 ? 31 : 34;
        int cycle = kind < 27 ? 9 : kind < 31 ? 4 : kind < 34 ? 3 : 4;
        int next = first + (kind - first + 1) % cycle;
        EXPECT_EQ(next, DoraOf(kind));
        // IndicatorOf must undo DoraOf for every kind.
        EXPECT_EQ(kind, IndicatorOf(DoraOf(kind)));
        bool numberTile = kind < 27;
        // Sequence neighbours exist only inside one number suit; anything else reads 255. For
        // example, kind 9 has no previous kind.
        EXPECT_EQ(numberTile && number >= 1 ? kind - 1 : 255, SequencePrevTable[kind]);
        EXPECT_EQ(numberTile && number >= 2 ? kind - 2 : 255, SequencePrev2Table[kind]);
        EXPECT_EQ(numberTile && number <= 7 ? kind + 1 : 255, SequenceNextTable[kind]);
        EXPECT_EQ(numberTile && number <= 6 ? kind + 2 : 255, SequenceNext2Table[kind]);
        bool terminal = numberTile && (number == 0 || number == 8);
        EXPECT_EQ(terminal || !numberTile, IsTerminalOrHonour(kind));
        EXPECT_EQ(!numberTile, IsHonour(kind));
        EXPECT_EQ(numberTile && number == 4, IsFive(kind));
        EXPECT_EQ(kind >= 27 && kind <= 30, IsWind(kind));
        EXPECT_EQ(kind >= 31 && kind <= 33, IsDragon(kind));
    }
    // TileAttributes runs to 64 entries; those past the kinds must be zero.
    for (int value = kTableKindCount; value < 64; ++value) {
        EXPECT_EQ(0, TileAttributes[value]) << value;
    }
}

// The named kind sets and kind helpers against the same model.
TEST(TileTables, KindSetsMatchTheKindLayout) {
    std::set<int> fives, terminals, winds, dragons, greens;
    for (int kind = 0; kind < 34; ++kind) {
        SCOPED_TRACE(kind);
        const bool numberTile = kind < 27;
        // Unlike NumberOf, this number is 1-based.
        const int number = kind % 9 + 1;  // as printed, for number tiles
        if (numberTile && number == 5) fives.insert(kind);
        if (numberTile && (number == 1 || number == 9)) terminals.insert(kind);
        if (kind >= 27 && kind <= 30) winds.insert(kind);
        if (kind >= 31) dragons.insert(kind);
        const bool greenNumber =
            number == 2 || number == 3 || number == 4 || number == 6 || number == 8;
        // The greens are 2, 3, 4, 6 and 8 of the third suit (kinds 18..26) plus kind 32.
        if ((kind >= 18 && numberTile && greenNumber) || kind == 32) greens.insert(kind);
        EXPECT_EQ(numberTile, IsNumberKind(kind));
        if (numberTile) {
            EXPECT_EQ(kind, SuitKind(kind / 9, number));
        }
    }
    auto setOf = [](const auto& kinds) {
        return std::set<int>(std::begin(kinds), std::end(kinds));
    };
    EXPECT_EQ(fives, setOf(kRedFiveKinds));
    EXPECT_EQ(terminals, setOf(kTerminalKinds));
    EXPECT_EQ(winds, setOf(kWindKinds));
    EXPECT_EQ(dragons, setOf(kDragonKinds));
    EXPECT_EQ(greens, setOf(kGreenKinds));
    EXPECT_EQ((std::vector<int>{0, 9, 18, 27}),
              (std::vector<int>{SuitBase(SUIT_CHARACTERS), SuitBase(SUIT_CIRCLES),
                                SuitBase(SUIT_BAMBOOS), SuitBase(SUIT_HONOURS)}));
    EXPECT_FALSE(IsNumberKind(-1));
    EXPECT_FALSE(IsNumberKind(34));
}

TEST(TileTables, CountOfKindsAddsTheCountsOfTheSet) {
    TileCounts counts{};
    for (int kind = 0; kind < 34; ++kind) counts[kind] = kind % 5;
    // 2s..8s: 19 20 21 23 25 (counts 4 0 1 3 0) and the green dragon 32 (2).
    EXPECT_EQ(10, CountOfKinds(counts, kGreenKinds));
    // The red-five kinds 4, 13 and 22 hold 4 % 5, 13 % 5 and 22 % 5 tiles.
    EXPECT_EQ(4 + 3 + 2, CountOfKinds(counts, kRedFiveKinds));
}

struct TileCase {
    const char* name;
    Tile tile;
    int kind;
    int copy;
    int suit;
    int number;
    bool red;
};

void PrintTo(const TileCase& c, std::ostream* os) {
    *os << c.name;
}

class TileAccessors : public testing::TestWithParam<TileCase> {};

TEST_P(TileAccessors, ReadKindCopyAndRed) {
    // The rows show a tile as its kind plus 64 times its copy (68 is kind 4, copy 1; 219 is kind
    // 27, copy 3), with copy 0 of a five read as red.
    const TileCase& c = GetParam();
    EXPECT_EQ(c.kind, KindOf(c.tile));
    EXPECT_EQ(c.copy, CopyOf(c.tile));
    EXPECT_EQ(c.suit, SuitOfTile(c.tile));
    EXPECT_EQ(c.number, NumberOfTile(c.tile));
    EXPECT_EQ(c.red, IsRedFive(c.tile));
    EXPECT_EQ(c.tile, MakeTile(c.copy, c.kind));
}

// clang-format off
const TileCase kTileCases[] = {
    {"RedFiveOfCharacters", 4, 4, 0, 0, 4, true},
    {"PlainFiveOfCharacters", 68, 4, 1, 0, 4, false},
    {"RedFiveOfCircles", 13, 13, 0, 1, 4, true},
    {"PlainFiveOfCircles", 77, 13, 1, 1, 4, false},
    {"OneOfCharactersIsNotRed", 0, 0, 0, 0, 0, false},
    {"LastEast", 219, 27, 3, 3, 0, false},
    {"RedDragon", 33, 33, 0, 3, 6, false},
    {"RedFiveOfBamboos", 22, 22, 0, 2, 4, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Tiles, TileAccessors, testing::ValuesIn(kTileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TileAccessors, ValuesOutsideTheTablesReadAsNone) {
    // Lookups past their tables return 255, while SuitOf still reports flowers for 50.
    EXPECT_EQ(255, DoraOf(40));
    EXPECT_EQ(255, IndicatorOf(63));
    EXPECT_EQ(SUIT_FLOWERS, SuitOf(50));
    // OrphanKind maps index 12 to kind 33 and anything outside its range to 255.
    EXPECT_EQ(255, OrphanKind(13));
    EXPECT_EQ(255, OrphanKind(-1));
    EXPECT_EQ(33, OrphanKind(12));
    EXPECT_STREQ("", TileNameText(45));
}

struct TextCase {
    const char* name;
    bool asTile;
    int value;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class TileTexts : public testing::TestWithParam<TextCase> {};

TEST_P(TileTexts, AppendShiftJisNames) {
    const TextCase& c = GetParam();
    // Starting the text with "<" checks that the helpers append rather than overwrite.
    std::string text = "<";
    if (c.asTile) {
        TileText(text, c.value);
    } else {
        TileName(text, c.value);
    }
    EXPECT_EQ(std::string("<") + c.text, text);
}

// clang-format off
const TextCase kTextCases[] = {
    {"NoKindIsFullWidthX", false, 255, "\x82\x98"},
    {"ThreeOfBamboos", false, 20, "\x82\x52"},
    {"OneOfCharacters", false, 0, "\x88\xea"},
    {"NineOfCircles", false, 17, "\x87\x48"},
    {"GreenDragon", false, 32, "\xe1\xa2"},
    {"Winter", false, 37, "\x93\x7e"},
    {"RedFiveTile", true, 4, "\x8c\xdc" "a@"},
    {"ThirdCopyOfEast", true, 155, "\x93\x8c" "c."},
    {"NoTileText", true, 255, "\x82\x98.."},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Names, TileTexts, testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TileTexts, IntToTextAndEnumerations) {
    EXPECT_EQ("-12", IntToText(-12));
    EXPECT_EQ("0", IntToText(0));
    // The largest int must print in full.
    EXPECT_EQ("2147483647", IntToText(2147483647));
    std::string text;
    PlayerCommandText(text, COM_RON);
    CallOptionText(text, CAN_KAKAN);
    HandShapeClassText(text, LARGE_TETRA_B);
    // Out-of-range command and option values append "unknown" instead of failing.
    PlayerCommandText(text, 9);
    CallOptionText(text, -1);
    EXPECT_EQ("COM_RONCAN_KAKANLARGE_TETRA_Bunknownunknown", text);
}

TEST(TileCounting, SkipsEmptyPlacesAndFlowers) {
    const Tile tiles[] = {0, 64, 255, 13, 77, 141, 27, 34, 300, -1};
    TileCounts counts;
    int suits[4];
    // Only 0 and 64 (kind 0), 13, 77 and 141 (kind 13), and 27 are counted; 255, the flower 34,
    // 300 and -1 are skipped.
    EXPECT_EQ(6, CountTiles(tiles, 10, counts, suits));
    EXPECT_EQ(2, counts[0]);
    EXPECT_EQ(3, counts[13]);
    EXPECT_EQ(1, counts[27]);
    // Per-suit totals: two characters, three circles, no bamboos and one honour.
    EXPECT_EQ(2, suits[0]);
    EXPECT_EQ(3, suits[1]);
    EXPECT_EQ(0, suits[2]);
    EXPECT_EQ(1, suits[3]);
}

}  // namespace

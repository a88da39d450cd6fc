/*
 * Checks the global blend tables that BuildBlendTables fills once per suite. These are the byte
 * product tables, the 16-bit level tables and the table mapping RGB555 colours to their nearest
 * palette entry. Each case is worked out independently and compared with the table entries.
 */
#include <gtest/gtest.h>

#include <random>

#include "draw/blit/BlendTables.h"

namespace {

class BlendTablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
};

TEST_F(BlendTablesTest, ByteTablesHoldTheProducts) {
    std::mt19937 random(11);
    for (int n = 0; n < 2000; ++n) {
        const int a = random() % 256, x = random() % 256;
        // Both products are truncated: for a = 128 and x = 200, 25600 / 255 = 100.
        ASSERT_EQ(MulDiv255Table[a][x], a * x / 255) << a << " " << x;
        ASSERT_EQ(MulInv255Table[a][x], x * (255 - a) / 255) << a << " " << x;
    }
    EXPECT_EQ(MulDiv255Table[255][200], 200);
    EXPECT_EQ(MulDiv255Table[0][200], 0);
    EXPECT_EQ(MulInv255Table[0][200], 200);
}

// Level scales each channel by level / 15, truncated. For white 565 at level 7: 31 × 7 / 15 = 14
// and 63 × 7 / 15 = 29. In 555, bit 15 is ignored.
struct LevelCase {
    const char* name;
    bool is565;
    int level;
    int colour;
    int expected;
};

// clang-format off
const LevelCase kLevelCases[] = {
    {"Level555IdentityIgnoresBit15", false, 15, 0xFFFF, 0x7FFF},
    {"Level565SevenOfWhite", true, 7, 0xFFFF, 14 << 11 | 29 << 5 | 14},
    {"Level565ZeroIsBlack", true, 0, 0xFFFF, 0},
    {"Level565Identity", true, 15, 0x8410, 0x8410},
    {"Level555Half", false, 8, 0x7C00, 16 << 10},
    {"Level555HighBitSameAsLow", false, 9, 0x8000 | 0x1234, (0x1234 >> 10 & 31) * 9 / 15 << 10 | (0x1234 >> 5 & 31) * 9 / 15 << 5 | (0x1234 & 31) * 9 / 15},
};
// clang-format on

class LevelTables : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
};

TEST_F(LevelTables, HoldTheScaledChannels) {
    for (const LevelCase& c : kLevelCases) {
        SCOPED_TRACE(c.name);
        const int value =
            c.is565 ? Level565Table[c.level][c.colour] : Level555Table[c.level][c.colour];
        EXPECT_EQ(value, c.expected);
    }
}

TEST(Rgb555ToPalette, PicksTheNearestEntryAndTheFirstOfATie) {
    PaletteEntry palette[8] = {};
    for (int i = 0; i < 8; ++i) {
        palette[i] = {static_cast<uint8_t>(40 + 30 * i), static_cast<uint8_t>(200 - 20 * i),
                      static_cast<uint8_t>(10 * i)};
    }
    // Entries 3 and 7 are both black, so black must map to 3, the first entry of the tie.
    palette[3] = {0, 0, 0};
    palette[7] = {0, 0, 0};
    BuildRgb555ToPaletteTable(palette, 8);
    EXPECT_EQ(Rgb555ToPaletteTable[0], 3);
    // (248, 0, 0): brute force over the entries.
    const int colour = 31 << 10;
    int best = 0, bestDistance = 1 << 30;
    for (int j = 0; j < 8; ++j) {
        // Distance is the sum of absolute channel differences, and a strict less-than keeps the
        // first entry of a tie.
        const int distance = std::abs(248 - palette[j].red) + std::abs(0 - palette[j].green) +
                             std::abs(0 - palette[j].blue);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = j;
        }
    }
    EXPECT_EQ(Rgb555ToPaletteTable[colour], best);
}

TEST(Rgb555ToPalette, WithoutEntriesKeepsTheTable) {
    PaletteEntry one = {255, 255, 255};
    BuildRgb555ToPaletteTable(&one, 1);
    // A build with no entries leaves the table as it was; after the single-white build every
    // colour reads 0.
    BuildRgb555ToPaletteTable(nullptr, 0);
    EXPECT_EQ(Rgb555ToPaletteTable[12345], 0);
    PaletteEntry two[2] = {{0, 0, 0}, {255, 255, 255}};
    BuildRgb555ToPaletteTable(two, 2);
    BuildRgb555ToPaletteTable(two, 0);
    EXPECT_EQ(Rgb555ToPaletteTable[0x7FFF], 1);
}

}  // namespace

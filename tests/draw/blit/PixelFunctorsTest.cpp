/*
 * Tests the pixel functors and their helpers against independent models and fixed bytes. The
 * 16-bit saturating add and subtract, single and paired, are compared on random words with
 * carry-mask formulas defined here. The computed level words are compared with every table entry.
 * Fixed cases pin alpha-over, rate blends, colour keys and the key-and-rates record. The fixture
 * builds the blend tables once, before any test reads them.
 */
#include <gtest/gtest.h>

#include <random>

#include "draw/blit/ColorKeyBlit.h"
#include "draw/blit/PixelFunctors.h"

namespace {

// Every test in the suite shares one build of the blend tables, which the level-word test reads
// directly.
class PixelFunctorsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
};

// The carry-mask forms of the saturating word arithmetic, as an independent model of the
// per-channel results. The mask of a 565 word comes from the carry bits of d + s; the subtract
// takes the borrow bits, the carries of ~d + s.
uint32_t ChannelMask565(uint32_t d, uint32_t s) {
    // c gathers one carry bit per channel. The rest of the expression widens each carry into an
    // all-ones mask over its channel.
    const uint32_t c = ((((d ^ s) >> 1) & 0x7BEF) + (d & s)) & 0x8410;
    return (((static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(c + 0x3DF0)) >> 5) &
              0xFBFF) +
             0x200) ^
            0x3EF) &
           0xFFFF;
}
uint32_t CarryAdd565(uint32_t d, uint32_t s) {
    const uint32_t m = ChannelMask565(d, s);
    // Subtracting the mask drops the wrapped carry from each overflowing channel, and ORing it
    // back sets that channel to all ones.
    return ((d + s - m) | m) & 0xFFFF;
}
uint32_t CarryAdd555(uint32_t d, uint32_t s) {
    const uint32_t c = ((((d ^ s) & 0x7BDE) + ((d & s) << 1)) >> 5) & 0x421;
    const uint32_t m = (c + 0x3DEF) ^ 0x3DEF;
    return ((d + s - m) | m) & 0xFFFF;
}
uint32_t CarrySub555(uint32_t d, uint32_t s) {
    const uint32_t n = ~d & 0xFFFF;
    const uint32_t c = ((((n ^ s) & 0x7BDE) + ((n & s) << 1)) >> 5) & 0x421;
    const uint32_t m = (c + 0x3DEF) ^ 0x3DEF;
    // ORing the borrow mask into both words makes each underflowing channel equal in both, so its
    // difference is zero; the other channels subtract normally.
    return ((d | m) - (s | m)) & 0xFFFF;
}
uint32_t CarrySub565(uint32_t d, uint32_t s) {
    const uint32_t m = ChannelMask565(~d & 0xFFFF, s);
    return ((d | m) - (s | m)) & 0xFFFF;
}

TEST_F(PixelFunctorsTest, WordAddAndSubtractMatchTheCarryMaskForms) {
    std::mt19937 random(5);
    // The fixed seed makes a failing pair reproducible, and the streamed hex words name it.
    for (int n = 0; n < 20000; ++n) {
        const uint16_t d = static_cast<uint16_t>(random()), s = static_cast<uint16_t>(random());
        uint8_t dp[2], sp[2];
        // The source word stays in place for both 565 checks; the 555 check overwrites it with the
        // 15-bit form.
        Store16(sp, s);

        Store16(dp, d);
        PixelAdd_RGB565{}(dp, sp);
        ASSERT_EQ(Load16(dp), CarryAdd565(d, s)) << std::hex << d << " " << s;

        Store16(dp, d);
        PixelSub_RGB565{}(dp, sp);
        ASSERT_EQ(Load16(dp), CarrySub565(d, s)) << std::hex << d << " " << s;

        // The 555 forms clear bit 15; the model gets inputs without it.
        const uint16_t d15 = d & 0x7FFF, s15 = s & 0x7FFF;
        Store16(dp, d15);
        Store16(sp, s15);
        PixelAdd_RGB555{}(dp, sp);
        ASSERT_EQ(Load16(dp), CarryAdd555(d15, s15) & 0x7FFF) << std::hex << d15 << " " << s15;
    }
}

// The pair words give each half the result of the single word.
TEST_F(PixelFunctorsTest, PairWordsEqualTwoSingleWords) {
    std::mt19937 random(6);
    for (int n = 0; n < 20000; ++n) {
        const uint32_t d = random(), s = random();
        const auto halves = [](uint32_t (*f)(uint32_t, uint32_t), uint32_t a, uint32_t b) {
            // Each 16-bit half goes through the single-word model on its own, so a carry or borrow
            // must never cross from the low half into the high half.
            return f(a & 0xFFFF, b & 0xFFFF) | f(a >> 16, b >> 16) << 16;
        };
        ASSERT_EQ(AddSaturate16x2<true>(d, s), halves(CarryAdd565, d, s))
            << std::hex << d << " " << s;
        ASSERT_EQ(SubSaturate16x2<true>(d, s), halves(CarrySub565, d, s))
            << std::hex << d << " " << s;
        // Bit 15 of each half is cleared because the 555 forms clear it.
        const uint32_t d15 = d & 0x7FFF7FFF, s15 = s & 0x7FFF7FFF;
        ASSERT_EQ(AddSaturate16x2<false>(d15, s15), halves(CarryAdd555, d15, s15))
            << std::hex << d15 << " " << s15;
        ASSERT_EQ(SubSaturate16x2<false>(d15, s15), halves(CarrySub555, d15, s15))
            << std::hex << d15 << " " << s15;
    }
}

// The worked-out level words are the level tables' entries, for every level and word.
TEST_F(PixelFunctorsTest, LevelWordsAreTheLevelTables) {
    // This makes 16 × 65536 comparisons, so every entry of both tables is checked.
    for (int level = 0; level < 16; ++level) {
        for (uint32_t word = 0; word < 65536; ++word) {
            ASSERT_EQ(LevelWord<true>(word, level), Level565Table[level][word])
                << level << " " << word;
            ASSERT_EQ(LevelWord<false>(word, level), Level555Table[level][word])
                << level << " " << word;
        }
    }
}

TEST_F(PixelFunctorsTest, EdgeValues) {
    uint8_t d[4], s[4];
    Store16(d, 0x8410);
    Store16(s, 0x8410);
    PixelAdd_RGB565{}(d, s);
    // Each channel of 0x8410 has only its top bit set, so doubling it overflows every channel and
    // each saturates to all ones.
    EXPECT_EQ(Load16(d), 0xFFFF);

    Store16(d, 0x0841);
    Store16(s, 0x1082);
    PixelSub_RGB565{}(d, s);
    // Every channel of the subtrahend is twice the matching channel of 0x0841, so every channel
    // underflows to zero.
    EXPECT_EQ(Load16(d), 0);

    // A 24-bit add saturates each byte on its own.
    uint8_t d24[3] = {0xF0, 0x10, 0x80}, s24[4] = {0x20, 0x10, 0x80, 0};
    PixelAddRate_24a{255}(d24, s24);
    // 0xF0 + 0x20 = 0x110 saturates to 0xFF, 0x10 + 0x10 = 0x20 fits, and 0x80 + 0x80 = 0x100
    // saturates.
    EXPECT_EQ(d24[0], 0xFF);
    EXPECT_EQ(d24[1], 0x20);
    EXPECT_EQ(d24[2], 0xFF);
}

TEST_F(PixelFunctorsTest, CellAlphaOver) {
    // Source alpha 0 over destination alpha 15: colour kept, alpha 240 * 240 / 255 >> 4 = 14.
    uint8_t d[4] = {0x34, 0x12, 15, 0x77}, s[4] = {0xFF, 0xFF, 0, 0x99};
    PixelAlphaOver_ARGB4565{}(d, s);
    EXPECT_EQ(Load16(d), 0x1234);
    EXPECT_EQ(d[2], 14);
    EXPECT_EQ(d[3], 0x77);
    // Opaque source: its colour and alpha 15.
    uint8_t d2[4] = {0x34, 0x12, 3, 0}, s2[4] = {0xCD, 0xAB, 15, 0};
    PixelAlphaOver_ARGB4565{}(d2, s2);
    EXPECT_EQ(Load16(d2), 0xABCD);
    EXPECT_EQ(d2[2], 15);
    // An alpha byte with high bits set counts by its low four bits only.
    uint8_t d3[4] = {0x34, 0x12, 0xF0, 0}, s3[4] = {0xCD, 0xAB, 0xF0, 0};
    PixelAlphaOver_ARGB4565{}(d3, s3);
    EXPECT_EQ(Load16(d3), 0x1234);
    // Both alphas read as 0, so the destination colour stays and its alpha byte becomes 0.
    EXPECT_EQ(d3[2], 0);
}

TEST_F(PixelFunctorsTest, ByteAlphaOver) {
    uint8_t d[4] = {1, 2, 3, 0}, s[4] = {9, 9, 9, 0};
    PixelAlphaOver_ARGB8888{}(d, s);
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[3], 0);
    uint8_t d2[4] = {1, 2, 3, 100}, s2[4] = {9, 8, 7, 255};
    PixelAlphaOver_ARGB8888{}(d2, s2);
    // An alpha-255 source replaces the colour and gives alpha 255.
    EXPECT_EQ(d2[0], 9);
    EXPECT_EQ(d2[2], 7);
    EXPECT_EQ(d2[3], 255);
    uint8_t d3[4] = {1, 2, 3, 100}, s3[4] = {9, 8, 7, 0};
    PixelAlphaOver_ARGB8888{}(d3, s3);
    EXPECT_EQ(d3[0], 1);
    // A source of alpha 0 keeps the destination's colour, but the test pins the resulting alpha at
    // 255.
    EXPECT_EQ(d3[3], 255);
}

TEST_F(PixelFunctorsTest, AlphaOntoXKeepsTheFourthByteOnlyForEqualColours) {
    uint8_t d[4] = {10, 20, 30, 77}, s[4] = {10, 20, 30, 128};
    PixelAlpha_ARGB8888_XRGB8888{}(d, s);
    EXPECT_EQ(d[3], 77);
    uint8_t d2[4] = {10, 20, 31, 77}, s2[4] = {10, 20, 30, 0};
    PixelAlpha_ARGB8888_XRGB8888{}(d2, s2);
    EXPECT_EQ(d2[2], 31);
    // When the colours differ, an alpha-0 source keeps the destination colour and zeroes the
    // fourth byte.
    EXPECT_EQ(d2[3], 0);
}

TEST_F(PixelFunctorsTest, RateBlends) {
    uint8_t d[4] = {10, 20, 30, 5}, s[4] = {200, 150, 100, 9};
    PixelBlendRate_32r{}(d, s, 255);
    EXPECT_EQ(d[0], 200);
    EXPECT_EQ(d[2], 100);
    // At rate 255 the colour becomes the source's, and the fourth byte is pinned at 0.
    EXPECT_EQ(d[3], 0);
    uint8_t d2[3] = {10, 20, 30}, s2[3] = {200, 150, 100};
    PixelBlendRate_24a{}(d2, s2, 0);
    EXPECT_EQ(d2[0], 10);
    EXPECT_EQ(d2[2], 30);
    uint8_t d3[4] = {255, 255, 255, 0}, s3[4] = {255, 255, 255, 0};
    PixelBlendTwoRates_32a{}(d3, s3, 200, 200);
    // The expected byte is (200 + 200) mod 256 = 144, so this rule wraps instead of saturating.
    EXPECT_EQ(d3[0], (200 + 200) % 256);
    // Crossed: the source's red byte lands in the destination's red byte.
    uint8_t d4[4] = {0, 0, 0, 0}, s4[3] = {1, 2, 3};
    PixelBlendRateOpaque_32r{}(d4, s4, 255);
    EXPECT_EQ(d4[0], 3);
    EXPECT_EQ(d4[2], 1);
    EXPECT_EQ(d4[3], 255);
}

TEST_F(PixelFunctorsTest, RateKeyComparesTheWholeWord) {
    using AddRateKey = KeyPixel<FormatXRGB8888, PixelAddRate_32a>;
    uint8_t d[4] = {10, 10, 10, 10}, s[4] = {1, 2, 3, 4};
    AddRateKey{0x00030201, PixelAddRate_32a(255)}(d, s);
    // The source's bytes form the word 0x04030201. This key differs from it only in the top byte,
    // so the pixel is drawn and 10 + 1 = 11.
    EXPECT_EQ(d[0], 11);
    uint8_t d2[4] = {10, 10, 10, 10};
    AddRateKey{0x04030201, PixelAddRate_32a(255)}(d2, s);
    // Here the key equals the whole word, so the pixel is skipped.
    EXPECT_EQ(d2[0], 10);
}

TEST(KeyTwoRatesParam, KeepsThreeKeyBytesAndTheLowRateBytes) {
    KeyTwoRatesParam record{};
    // The key's top byte is dropped, and the rate 0x1FF keeps only its low byte, giving 255.
    MakeKeyTwoRatesParam(&record, 0xAB123456, 0x1FF, 7);
    EXPECT_EQ(record.key, 0x123456u);
    EXPECT_EQ(record.rate1, 255);
    EXPECT_EQ(record.rate2, 7);
}

}  // namespace

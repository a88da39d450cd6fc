#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "draw/blit/AlphaBlit.h"
#include "draw/blit/SimdLevel.h"

namespace {

class AlphaOverRow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
    void TearDown() override { SetBlitSimdLevel(ProcessorSimdLevel()); }
};

// Destination alphas by pixel: runs of opaque pixels of a given length between runs of every
// other alpha, so that blocks of four and of eight are all opaque, mixed, or none.
int DestinationAlpha(int i, int opaqueRun) {
    return i % (2 * opaqueRun) < opaqueRun ? 255 : ((i >> 3) * 4 + (i & 3)) & 255;
}

// Every pair of source and destination alpha, in blocks of four and eight that are mixed, all
// opaque destinations and ragged tails, gives the bytes of the per-pixel rule at every vector
// level the processor has.
TEST_F(AlphaOverRow, FastRowEqualsThePixelRuleForEveryAlphaPair) {
    for (SimdLevel level : {SimdLevel::SSE2, SimdLevel::AVX2}) {
        if (level > ProcessorSimdLevel()) continue;
        SetBlitSimdLevel(level);
        for (int opaqueRun : {4, 8, 24}) {
            std::mt19937 random(17);
            for (int sourceAlpha = 0; sourceAlpha < 256; ++sourceAlpha) {
                const int count = 512 + sourceAlpha % 8;
                std::vector<uint8_t> source(count * 4), destination(count * 4);
                for (int i = 0; i < count; ++i) {
                    for (int c = 0; c < 3; ++c) {
                        source[i * 4 + c] = static_cast<uint8_t>(random());
                        destination[i * 4 + c] = static_cast<uint8_t>(random());
                    }
                    source[i * 4 + 3] = static_cast<uint8_t>(sourceAlpha);
                    destination[i * 4 + 3] = static_cast<uint8_t>(DestinationAlpha(i, opaqueRun));
                }
                std::vector<uint8_t> expected = destination;
                for (int i = 0; i < count; ++i) {
                    PixelAlphaOverBytes{}(&expected[i * 4], &source[i * 4]);
                }
                AlphaOverRow32{}.Row(destination.data(), source.data(), count);
                ASSERT_EQ(destination, expected)
                    << "level " << static_cast<int>(level) << " opaque run " << opaqueRun
                    << " source alpha " << sourceAlpha;
            }
        }
    }
}

TEST_F(AlphaOverRow, CellAlphaAboveFifteenIsMasked) {
    // An alpha byte of 0x1F blends as 15, without reading past the level table.
    uint8_t d[2] = {0x00, 0x00}, s[4] = {0xFF, 0xFF, 0x1F, 0};
    PixelAlphaCellOnto16<true>{}(d, s);
    EXPECT_EQ(Load16(d), 0xFFFF);
    uint8_t d2[2] = {0x00, 0x00}, s2[4] = {0xFF, 0xFF, 8, 0};
    PixelAlphaCellOnto16<true>{}(d2, s2);
    EXPECT_EQ(Load16(d2), 16 << 11 | 33 << 5 | 16);
}

}  // namespace

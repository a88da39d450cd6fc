#include <gtest/gtest.h>

#include <cstring>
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

namespace {

// The polygon blend's row: every source alpha, a third of the destinations already of the
// source's colour (left alone whatever their fourth byte), ragged lengths, both fourth-byte
// rules, at every vector level the processor has: the bytes of PixelAlphaBytes.
TEST_F(AlphaOverRow, AlphaBytesRowEqualsThePixelRule) {
    for (SimdLevel level : {SimdLevel::SSE2, SimdLevel::AVX2}) {
        if (level > ProcessorSimdLevel()) continue;
        SetBlitSimdLevel(level);
        for (FourthByte fourth : {FourthByte::ZERO, FourthByte::OPAQUE}) {
            std::mt19937 random(29);
            for (int sourceAlpha = 0; sourceAlpha < 256; ++sourceAlpha) {
                const int count = 64 + sourceAlpha % 8;
                std::vector<uint32_t> source(count);
                std::vector<uint8_t> destination(count * 4);
                for (int i = 0; i < count; ++i) {
                    source[i] = static_cast<uint32_t>(sourceAlpha) << 24 | (random() & 0xFFFFFF);
                    uint32_t pixel = static_cast<uint32_t>(random());
                    if (i % 3 == 0) pixel = (pixel & 0xFF000000u) | (source[i] & 0xFFFFFF);
                    std::memcpy(&destination[i * 4], &pixel, 4);
                }
                std::vector<uint8_t> expected = destination;
                for (int i = 0; i < count; ++i) {
                    const auto* s = reinterpret_cast<const uint8_t*>(&source[i]);
                    if (fourth == FourthByte::OPAQUE) {
                        PixelAlphaBytes<FourthByte::OPAQUE>{}(&expected[i * 4], s);
                    } else {
                        PixelAlphaBytes<FourthByte::ZERO>{}(&expected[i * 4], s);
                    }
                }
                AlphaBytesRow32(destination.data(), source.data(), count, fourth);
                ASSERT_EQ(destination, expected)
                    << "level " << static_cast<int>(level) << " fourth "
                    << static_cast<int>(fourth) << " source alpha " << sourceAlpha;
            }
        }
    }
}

}  // namespace

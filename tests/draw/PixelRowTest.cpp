/*
 * Checks ConvertPixelRow against a per-pixel reference decode and encode for every source and
 * destination id from -1 to 14. Each pair must return 0 if Supported accepts it and 1 otherwise,
 * and the output must match exactly. A table of single-pixel cases pins exact bytes, and a zero
 * count must succeed without writing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "draw/PixelRow.h"
#include "draw/blit/SurfaceType.h"
#include "tests/draw/BlitReference.h"
#include "tests/draw/TestSurface.h"

namespace {

// Sources that convert into every colour type, and those that only reach RGB888 and ARGB8888.
bool Supported(int source, int destination) {
    // A destination outside these two ranges is refused whatever the source is, so id -1 is
    // refused on both sides.
    const bool colourDestination = (destination >= RGB565 && destination <= XBGR8888) ||
                                   (destination >= ARGB4565 && destination <= ABGR8888);
    if (!colourDestination) {
        return false;
    }
    switch (source) {
        case RGB555:
        case RGB888:
        case ARGB8888:
            return true;
        case RGB565:
        case BGR888:
        case XRGB8888:
        case XBGR8888:
        case ARGB4565:
        case ARGB4555:
            return destination == RGB888 || destination == ARGB8888;
        default:
            return false;
    }
}

TEST(ConvertPixelRow, EveryPairMatchesTheReferenceOrIsRefused) {
    std::mt19937 random(21);
    for (int source = -1; source <= 14; ++source) {
        for (int destination = -1; destination <= 14; ++destination) {
            const int count = 13;
            // The output gets 8 spare bytes filled with 0x5A, so any write beyond count pixels
            // breaks the comparison with expected.
            std::vector<uint8_t> in(count * 4), out(count * 4 + 8, 0x5A);
            for (uint8_t& b : in) {
                b = static_cast<uint8_t>(random());
            }
            // Expected starts as a copy of the untouched fill. For a refused pair, the conversion
            // must therefore leave every output byte alone.
            std::vector<uint8_t> expected = out;
            const bool supported = Supported(source, destination);
            if (supported) {
                const int sb = BytesPerPixelOf(source), db = BytesPerPixelOf(destination);
                for (int i = 0; i < count; ++i) {
                    // Same-type pairs are expected to be a straight byte copy rather than a decode
                    // and encode round trip.
                    if (source == destination) {
                        std::memcpy(&expected[i * db], &in[i * sb], db);
                    } else {
                        reference::Encode(destination, &expected[i * db],
                                          reference::Decode(source, &in[i * sb]));
                    }
                }
            }
            ASSERT_EQ(ConvertPixelRow(in.data(), source, out.data(), destination, count),
                      supported ? 0 : 1)
                << TypeName(source) << " -> " << TypeName(destination);
            ASSERT_EQ(out, expected) << TypeName(source) << " -> " << TypeName(destination);
        }
    }
}

struct RowCase {
    const char* name;
    int source;
    std::vector<uint8_t> in;
    int destination;
    std::vector<uint8_t> out;
};

// clang-format off
const RowCase kRowCases[] = {
    {"RGB565WhiteToARGB8888", RGB565, {0xFF, 0xFF}, ARGB8888, {0xF8, 0xFC, 0xF8, 0xFF}},
    {"RGB555WhiteToARGB4565", RGB555, {0xFF, 0x7F}, ARGB4565, {0xDF, 0xFF, 15, 0x5A}},
    {"ARGB8888ToARGB4555", ARGB8888, {0x10, 0x20, 0x30, 0x80}, ARGB4555, {0x82, 0x18, 8, 0x5A}},
    {"ARGB4555OpaqueToARGB8888", ARGB4555, {0, 0, 15, 0}, ARGB8888, {0, 0, 0, 240}},
    {"RGB888ToXRGB8888", RGB888, {1, 2, 3}, XRGB8888, {1, 2, 3, 0}},
    {"RGB888ToARGB8888", RGB888, {1, 2, 3}, ARGB8888, {1, 2, 3, 255}},
    {"RGB555ToRGB565", RGB555, {0xFF, 0xFF}, RGB565, {0xDF, 0xFF}},
};
// clang-format on

TEST(RowCases, ConvertOnePixel) {
    for (const RowCase& c : kRowCases) {
        SCOPED_TRACE(c.name);
        // A 0x5A in c.out marks a byte the conversion must not touch, such as the fourth byte in
        // the ARGB4565 and ARGB4555 rows.
        std::vector<uint8_t> out(c.out.size(), 0x5A);
        ASSERT_EQ(ConvertPixelRow(c.in.data(), c.source, out.data(), c.destination, 1), 0);
        EXPECT_EQ(out, c.out);
    }
}

TEST(ConvertPixelRow, ZeroCountWritesNothing) {
    uint8_t in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
    EXPECT_EQ(ConvertPixelRow(in, ARGB8888, out, RGB565, 0), 0);
    EXPECT_EQ(out[0], 9);
    // Supported lets RGB565 reach only RGB888 and ARGB8888, so this pair returns 1 and out[0]
    // stays 9.
    EXPECT_EQ(ConvertPixelRow(in, RGB565, out, RGB555, 1), 1);
    EXPECT_EQ(out[0], 9);
}

}  // namespace

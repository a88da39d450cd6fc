/*
 * Tests the image generator's PSD writer against the separate reader in PsdCheck. PackBitsRow
 * output must decode through UnpackBits to the original row within the PackBits size bound. A
 * whole EncodePsd file must read back through ReadPsd pixel for pixel, and damaged copies of a
 * good file must be refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/tools/art/PsdCheck.h"
#include "tools/imagegen/PsdWriter.h"

namespace {

struct PackCase {
    const char* name;
    std::vector<std::uint8_t> row;
};

std::vector<std::uint8_t> Repeat(std::uint8_t value, std::size_t count) {
    return std::vector<std::uint8_t>(count, value);
}

std::vector<std::uint8_t> Join(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Neighbouring values differ by 7 modulo 256, so no two adjacent bytes are equal and the row packs
// as literals: 1, 8, 15 and so on.
std::vector<std::uint8_t> Counting(std::size_t count) {
    std::vector<std::uint8_t> row(count);
    for (std::size_t i = 0; i < count; ++i) row[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return row;
}

TEST(PackBitsTest, RowsDecodeToThemselves) {
    // 128 bytes is the longest single packet, so the 129-byte cases force a second packet; the two
    // equal bytes test a short run between literals.
    const PackCase cases[] = {
        {"single byte", {42}},
        {"two equal", {5, 5}},
        {"run of 128", Repeat(9, 128)},
        {"run of 129 splits", Repeat(9, 129)},
        {"run of 300", Repeat(0, 300)},
        {"literal of 128", Counting(128)},
        {"literal of 129 splits", Counting(129)},
        {"literal then run", Join(Counting(5), Repeat(3, 6))},
        {"run then literal", Join(Repeat(3, 6), Counting(5))},
        {"pairs between literals", Join(Join(Counting(3), Repeat(8, 2)), Counting(3))},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> packed =
            PackBitsRow(c.row.data(), static_cast<int>(c.row.size()));
        std::vector<std::uint8_t> out(c.row.size());
        ASSERT_TRUE(UnpackBits(packed.data(), packed.size(), out.data(), out.size())) << c.name;
        EXPECT_EQ(out, c.row) << c.name;
        // PackBits never grows a row by more than one header byte per 128 bytes.
        EXPECT_LE(packed.size(), c.row.size() + (c.row.size() + 127) / 128) << c.name;
    }
}

TEST(PackBitsTest, SeededRandomRowsRoundTrip) {
    // Seed 20261214; rows mix runs and noise so both packet kinds and their limits occur.
    std::mt19937 random(20261214);
    for (int round = 0; round < 200; ++round) {
        // Row lengths run from 1 to 700 and spans from 1 to 200, so both packet kinds reach and
        // pass their 128-byte limit.
        const std::size_t length = 1 + random() % 700;
        std::vector<std::uint8_t> row;
        while (row.size() < length) {
            const std::size_t span = 1 + random() % 200;
            const bool run = random() % 2 == 0;
            const auto value = static_cast<std::uint8_t>(random());
            for (std::size_t i = 0; i < span && row.size() < length; ++i) {
                // Noise takes only the values 0, 1 and 2, so it holds short accidental runs as
                // well as literals.
                row.push_back(run ? value : static_cast<std::uint8_t>(random() % 3));
            }
        }
        const std::vector<std::uint8_t> packed =
            PackBitsRow(row.data(), static_cast<int>(row.size()));
        std::vector<std::uint8_t> out(row.size());
        ASSERT_TRUE(UnpackBits(packed.data(), packed.size(), out.data(), out.size()))
            << "round " << round;
        // ASSERT stops at the first failing round, which the message names.
        ASSERT_EQ(out, row) << "round " << round;
    }
}

TEST(PsdWriterTest, FileReadsBackPixelForPixel) {
    CRgbaImage image;
    image.width = 37;
    image.height = 11;
    image.pixels.resize(static_cast<std::size_t>(image.width * image.height * 4));
    std::mt19937 random(7);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // Left half flat (runs), right half noise; alpha includes 0 and 255.
        const bool flat = (i / 4) % static_cast<std::size_t>(image.width) < 18;
        image.pixels[i] =
            flat ? static_cast<std::uint8_t>(i % 4 * 80) : static_cast<std::uint8_t>(random());
    }
    CPsdPicture picture;
    ASSERT_EQ(ReadPsd(EncodePsd(image), picture), "");
    EXPECT_EQ(picture.width, 37);
    EXPECT_EQ(picture.height, 11);
    EXPECT_EQ(picture.channels, 4);
    // Equality of the whole buffer means the written planes land back in the same interleaved RGBA
    // order.
    EXPECT_EQ(picture.rgba, image.pixels);
}

TEST(PsdCheckTest, RefusesBrokenFiles) {
    CRgbaImage image;
    image.width = 4;
    image.height = 3;
    // 4 x 3 pixels x 4 channels = 48 bytes.
    image.pixels.assign(48, 200);
    const std::vector<std::uint8_t> good = EncodePsd(image);
    CPsdPicture picture;
    ASSERT_EQ(ReadPsd(good, picture), "");

    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 3);
    // Only a non-empty message is required here, not a particular one.
    EXPECT_NE(ReadPsd(truncated, picture), "");
    std::vector<std::uint8_t> depth16 = good;
    // Depth is the big-endian 16-bit field at 22, so byte 23 is its low byte; a value of 16 must
    // be refused.
    depth16[23] = 16;
    EXPECT_NE(ReadPsd(depth16, picture), "");
    std::vector<std::uint8_t> cmyk = good;
    // Colour mode 4 in the low byte at 25 fails the RGB check.
    cmyk[25] = 4;
    EXPECT_NE(ReadPsd(cmyk, picture), "");
    std::vector<std::uint8_t> signature = good;
    signature[0] = 'X';
    EXPECT_NE(ReadPsd(signature, picture), "");
}

}  // namespace

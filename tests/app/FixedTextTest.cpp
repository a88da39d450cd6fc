/*
 * Checks that FixedText, which writes into a caller's char array, matches snprintf for decimal and
 * hex numbers with width and padding. It also checks that text past the array's end is dropped and
 * that the array always stays NUL-ended. Each case builds a fresh FixedText over its own buffer,
 * so no state carries between rows.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "app/FixedText.h"

namespace {

TEST(FixedTextTest, NumbersAreWrittenAsPrintfWritesThem) {
    struct Row {
        long long value;
        int width;
        char pad;
        const char* format;  // the reference for the same value
    };
    // clang-format off
    const Row decimals[] = {
        {0, 0, ' ', "%lld"}, {7, 0, ' ', "%lld"}, {-1, 0, ' ', "%lld"}, {LLONG_MAX, 0, ' ', "%lld"},
        {LLONG_MIN, 0, ' ', "%lld"}, {16, 3, ' ', "%3lld"}, {1, 3, ' ', "%3lld"}, {5, 2, '0', "%02lld"},
        {-5, 4, '0', "%04lld"}, {-5, 4, ' ', "%4lld"}, {123456, 2, '0', "%02lld"},
    };
    // clang-format on
    for (const Row& row : decimals) {
        char ours[64];
        // Rows such as -5 at width 4 with '0' pad must give -005, with the sign ahead of the
        // zeros, and 123456 at width 2 must not be cut.
        FixedText(ours).AddDecimal(row.value, row.width, row.pad);
        char reference[64];
        std::snprintf(reference, sizeof reference, row.format, row.value);
        EXPECT_STREQ(ours, reference) << row.format << " " << row.value;
    }
    struct HexRow {
        unsigned long long value;
        int digits;
        const char* format;
    };
    // clang-format off
    const HexRow hexes[] = {
        {0, 0, "%llx"}, {0xb, 8, "%08llx"}, {0xdeadbeefcafeull, 8, "%08llx"}, {ULLONG_MAX, 0, "%llx"}, {0x10, 1, "%01llx"},
    };
    // clang-format on
    for (const HexRow& row : hexes) {
        char ours[64];
        FixedText(ours).AddHex(row.value, row.digits);
        char reference[64];
        std::snprintf(reference, sizeof reference, row.format, row.value);
        EXPECT_STREQ(ours, reference) << row.format << " " << row.value;
    }
}

TEST(FixedTextTest, TextIsCutAtTheBufferAndAlwaysEnded) {
    // The buffer starts with junk so the next check shows that building the text writes the ending
    // NUL.
    char buffer[8] = "garbage";
    FixedText text(buffer);
    EXPECT_STREQ(buffer, "") << "a new text is empty";
    text.Add("例").Add(':').AddDecimal(-42);
    EXPECT_EQ(std::string(buffer), "例:-42");
    // Taking '例' as three bytes, 3 + 1 + 3 = 7 bytes of text plus the NUL fill all eight, so
    // nothing more fits.
    EXPECT_EQ(text.Size(), 7u);
    text.Add("more").AddHex(0xff).Add('x');
    EXPECT_EQ(std::string(buffer), "例:-42");
    EXPECT_EQ(text.Size(), 7u);
    char none[1] = {'x'};
    FixedText(none).Add("anything");
    EXPECT_EQ(none[0], '\0');
}

}  // namespace

/*
 * Tests the cursor-based text helpers, which take a cursor by reference and advance it past what
 * they consume; each table checks the result and the stop position. ParseInt wraps like 32-bit
 * arithmetic, ParseIntField splits on separators, ParseInt64 reads the whole string, ReadToken and
 * ReadField cut text, and ReplaceAll replaces without overlap while respecting double-byte
 * characters. Random tests compare against naive references with fixed seeds, which are printed on
 * failure.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <string>

#include "engine/TextHelpers.h"

namespace {

TEST(TextHelpers, SkipBlanks) {
    struct Row {
        const char* text;
        bool commas;
        bool atEnd;
        size_t stop;
    };
    // Worked stops: " \t\r\nx" stops on x at 4; " ,x" stops at the comma (1) unless commas are
    // skipped (2); " , \t" runs to the end at 4 and reports atEnd; "x " does not move.
    const Row rows[] = {
        {"", false, true, 0},    {" \t\r\nx", false, false, 4}, {" ,x", false, false, 1},
        {" ,x", true, false, 2}, {" , \t", true, true, 4},      {"x ", true, false, 0},
    };
    for (const Row& row : rows) {
        const char* cursor = row.text;
        bool atEnd = row.commas ? SkipBlanksAndCommas(cursor) : SkipBlanks(cursor);
        EXPECT_EQ(atEnd, row.atEnd) << '"' << row.text << '"';
        EXPECT_EQ(static_cast<size_t>(cursor - row.text), row.stop) << '"' << row.text << '"';
    }
}

TEST(TextHelpers, ParseInt) {
    struct Row {
        const char* text;
        int result;
        int value;
        size_t stop;
    };
    // Results: 0 for a parsed number, 1 for not a number, and -1 when only blanks remain. The
    // cursor stops on the first non-digit, so "  -42x" ends on x at 5, "-" ends after the sign at
    // 1, and "007 8" ends at the space at 3.
    const Row rows[] = {
        {"  -42x", 0, -42, 5},
        {"abc", 1, 0, 0},
        {"   ", -1, 7, 3},  // value untouched at the end of the text
        {"+17", 0, 17, 3},
        {"-", 1, 0, 1},
        {"\t2147483647", 0, 2147483647, 11},
        {"2147483648", 0, -2147483647 - 1, 10},  // wraps as 32-bit arithmetic does
        {"4294967297", 0, 1, 10},
        {"007 8", 0, 7, 3},
    };
    for (const Row& row : rows) {
        const char* cursor = row.text;
        // The value is preset to 7 so that the rows that leave it untouched show it.
        int value = 7;
        EXPECT_EQ(ParseInt(cursor, value), row.result) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
        EXPECT_EQ(static_cast<size_t>(cursor - row.text), row.stop) << row.text;
    }
}

// Naive reference: digits accumulated in 64 bits and reduced modulo 2^32.
int ReferenceParse(const std::string& text) {
    size_t i = text.find_first_not_of(" \t\r\n");
    // After the sign is skipped, the digits are folded with the same modulo-2^32 arithmetic that
    // ParseInt is expected to wrap with.
    bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    uint64_t v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Masking at each step keeps v modulo 2^32, so 4294967297 ends as 1, as in the ParseInt
        // table.
        v = (v * 10 + static_cast<uint64_t>(text[i] - '0')) & 0xFFFFFFFFu;
    }
    // Negation modulo 2^32: v = 5 gives 0xFFFFFFFB, which as int is -5, and v = 0 masks back to 0.
    uint32_t r = static_cast<uint32_t>(negative ? (0x100000000ull - v) & 0xFFFFFFFFu : v);
    return static_cast<int>(r);
}

TEST(TextHelpers, ParseIntMatchesReferenceOnRandomNumbers) {
    // A fixed seed makes a failure reproducible, and it is printed with the failing text.
    const unsigned seed = 20261214;
    std::mt19937 random(seed);
    const char blanks[] = " \t\r\n";
    for (int i = 0; i < 2000; ++i) {
        // Zero to two random blanks, an optional sign, then 1 to 15 digits, enough to overflow 32
        // bits and test the wrap.
        std::string text(random() % 3, ' ');
        for (char& c : text) c = blanks[random() % 4];
        switch (random() % 3) {
            case 0:
                text += '-';
                break;
            case 1:
                text += '+';
                break;
            default:
                break;
        }
        int digits = 1 + static_cast<int>(random() % 15);
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
        // The trailing ",9" checks that parsing stops at the comma, without reading on into the
        // next number.
        text += ",9";
        const char* cursor = text.c_str();
        int value = 0;
        ASSERT_EQ(ParseInt(cursor, value), 0) << "seed " << seed << " text " << text;
        EXPECT_EQ(value, ReferenceParse(text)) << "seed " << seed << " text " << text;
        EXPECT_EQ(*cursor, ',') << text;
    }
}

TEST(TextHelpers, ParseIntField) {
    struct Row {
        const char* name;
        const char* text;
        bool fieldMode;
        int results[3];
        int values[3];
    };
    // Field mode: ",7" yields an empty first field as 0, then 7, then 1 at the end with the value
    // kept. "3/\t-4" shows that '/' and tab are separate separators with an empty field between
    // them. Result 2 means not a number, and the cursor does not move, so it repeats. Free mode
    // skips commas instead of counting fields.
    const Row rows[] = {
        {"empty first field", ",7", true, {0, 0, 1}, {0, 7, 7}},
        {"slash and tab separators", "3/\t-4", true, {0, 0, 0}, {3, 0, -4}},
        {"not a number in field mode", "x,1", true, {2, 2, 2}, {0, 0, 0}},
        {"free mode skips commas", " ,5 ,, 6", false, {0, 0, 1}, {5, 6, 6}},
        {"free mode not a number", ",,y", false, {2, 2, 2}, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        const char* cursor = row.text;
        int value = 0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ParseIntField(cursor, value, row.fieldMode), row.results[i])
                << row.name << " call " << i;
            EXPECT_EQ(value, row.values[i]) << row.name << " call " << i;
        }
    }
}

TEST(TextHelpers, ParseInt64) {
    struct Row {
        const char* text;
        int result;
        int64_t value;
    };
    // The whole string is parsed with no blank skipping, so " 5" fails. The 99 preset turns to 0
    // on failure. INT64_MIN parses without overflow, and "12ab" succeeds with 12.
    const Row rows[] = {
        {"9223372036854775807", 0, INT64_MAX},
        {"-9223372036854775808", 0, INT64_MIN},
        {"-12345678901", 0, -12345678901LL},
        {"", 1, 0},
        {"-", 1, 0},
        {" 5", 1, 0},  // no blanks are skipped
        {"12ab", 0, 12},
    };
    for (const Row& row : rows) {
        int64_t value = 99;
        EXPECT_EQ(ParseInt64(row.text, value), row.result) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
}

TEST(TextHelpers, Int64ToStringMatchesStandardLibrary) {
    // INT64_MIN has no positive int64 counterpart, and "old" is preset so that the function must
    // replace the text, not append to it.
    const int64_t values[] = {0, 1, -1, 9, 10, -2147483649LL, 4294967296LL, INT64_MAX, INT64_MIN};
    for (int64_t value : values) {
        std::string text = "old";
        Int64ToString(value, text);
        EXPECT_EQ(text, std::to_string(value));
    }
}

TEST(TextHelpers, ReadTokenAndField) {
    // ReadToken stops at a space, tab or newline but not at '\r', so "ab\rc" is one token and the
    // cursor is left on the stopping character.
    const char* cursor = "ab\rc d\te\nf";
    EXPECT_EQ(ReadToken(cursor), "ab\rc");
    EXPECT_EQ(*cursor, ' ');
    ++cursor;
    EXPECT_EQ(ReadToken(cursor), "d");
    EXPECT_EQ(*cursor, '\t');

    // ReadField stops at ',' or '/', keeps spaces, and at the end returns "" with the cursor on
    // the terminator.
    const char* field = "x y,z/";
    EXPECT_EQ(ReadField(field), "x y");
    EXPECT_EQ(*field, ',');
    ++field;
    EXPECT_EQ(ReadField(field), "z");
    EXPECT_EQ(*field, '/');
    ++field;
    EXPECT_EQ(ReadField(field), "");
    EXPECT_EQ(*field, '\0');
}

TEST(TextHelpers, IsSjisLeadByteRanges) {
    for (int byte = 0; byte < 256; ++byte) {
        // All 256 byte values are checked against the two lead-byte ranges 0x81-0x9F and
        // 0xE0-0xFC.
        bool expected = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        EXPECT_EQ(IsSjisLeadByte(static_cast<unsigned char>(byte)), expected) << byte;
    }
}

TEST(TextHelpers, ReplaceAll) {
    struct Row {
        const char* name;
        std::string text;
        const char* find;
        const char* replacement;
        bool caseSensitive;
        std::string expected;
    };
    // "\x83\x41" is a double-byte character whose trail byte is 'A'.
    const Row rows[] = {
        {"case-insensitive", "ABCabc", "abc", "x", false, "xx"},
        {"case-sensitive", "ABCabc", "abc", "x", true, "ABCx"},
        {"growing replacement", "a.b.c", ".", "::", true, "a::b::c"},
        {"empty replacement", "aXbX", "x", "", false, "ab"},
        {"no overlap", "aaaa", "aa", "b", true, "bb"},
        {"no match", "abc", "z", "y", true, "abc"},
        {"empty text", "", "a", "b", true, ""},
        {"empty find", "abc", "", "b", true, "abc"},
        {"no match on a trail byte",
         "\x83\x41"
         "B",
         "AB", "x", true,
         "\x83\x41"
         "B"},
        {"no case-insensitive match on a trail byte",
         "\x83\x41"
         "b",
         "ab", "x", false,
         "\x83\x41"
         "b"},
        {"double-byte match",
         "1\x83\x41"
         "2\x83\x41",
         "\x83\x41", "-", false, "1-2-"},
        {"trail byte compared exactly", "\x83\x61", "\x83\x41", "-", false, "\x83\x61"},
    };
    // Matching runs left to right and skips past each match, so "aaaa" with "aa" gives "bb". A
    // match never starts on a trail byte, and case folding does not apply to the trail byte of a
    // double-byte character.
    for (const Row& row : rows) {
        std::string text = row.text;
        ReplaceAll(text, row.find, row.replacement, row.caseSensitive);
        EXPECT_EQ(text, row.expected) << row.name;
    }
}

// Naive reference for single-byte texts: left-to-right, non-overlapping.
std::string ReferenceReplace(const std::string& text, const std::string& find,
                             const std::string& replacement, bool caseSensitive) {
    // Folding with toupper treats every byte as one character, which is why this reference holds
    // only for single-byte text.
    auto fold = [&](char c) {
        return caseSensitive ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // A match needs the whole find string to fit in the remaining text.
        bool match = i + find.size() <= text.size();
        for (size_t j = 0; match && j < find.size(); ++j)
            match = fold(text[i + j]) == fold(find[j]);
        if (match) {
            out += replacement;
            // Skipping the whole match keeps the replacements non-overlapping, the same as
            // ReplaceAll.
            i += find.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

TEST(TextHelpers, ReplaceAllMatchesReferenceOnRandomAsciiText) {
    const unsigned seed = 4242;
    std::mt19937 random(seed);
    // A five-character alphabet with both cases and '.' makes matches and case differences
    // frequent.
    const char alphabet[] = "aAbB.";
    for (int i = 0; i < 1000; ++i) {
        std::string text(random() % 20, 'a');
        for (char& c : text) c = alphabet[random() % 5];
        // The find string is 1 to 3 characters and the replacement 0 to 3, so empty replacements
        // occur too.
        std::string find(1 + random() % 3, 'a');
        for (char& c : find) c = alphabet[random() % 5];
        std::string replacement(random() % 4, 'z');
        bool caseSensitive = random() % 2 == 0;
        std::string actual = text;
        ReplaceAll(actual, find.c_str(), replacement.c_str(), caseSensitive);
        EXPECT_EQ(actual, ReferenceReplace(text, find, replacement, caseSensitive))
            << "seed " << seed << " case " << i << " text " << text << " find " << find;
    }
}

TEST(TextHelpers, WritableCursorsAdvanceTheSameWay) {
    // The char* overloads must move as the const ones do: the skip stops at 2, ParseIntField reads
    // 12 and consumes '/' to stop at 5, ParseInt returns 1 on 'x' without moving, and ReadToken
    // stops at the tab at 6.
    char text[] = " ,12/x\ty";
    char* cursor = text;
    EXPECT_FALSE(SkipBlanksAndCommas(cursor));
    EXPECT_EQ(cursor, text + 2);
    int value = 0;
    EXPECT_EQ(ParseIntField(cursor, value, true), 0);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(cursor, text + 5);
    EXPECT_EQ(ParseInt(cursor, value), 1);
    EXPECT_EQ(ReadToken(cursor), "x");
    EXPECT_EQ(cursor, text + 6);
    ++cursor;
    EXPECT_FALSE(SkipBlanks(cursor));
    EXPECT_EQ(ReadField(cursor), "y");
    EXPECT_EQ(*cursor, '\0');
}

TEST(TextHelpers, SwapStrings) {
    std::string a = "token", b;
    // Contents go both ways: a receives b's empty string and b receives "token".
    SwapStrings(a, b);
    EXPECT_EQ(a, "");
    EXPECT_EQ(b, "token");
}

}  // namespace

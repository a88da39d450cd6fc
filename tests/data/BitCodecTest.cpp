/*
 * Tests BitCodec, which appends values to a text string as base64 characters and reads them back
 * from a given position, each reader returning the position just after what it consumed. An
 * integer is written as one bit pair per magnitude bit, low bit first, each pair (0, bit), then
 * the pair (1, sign), with 1 bits padding out the last character. NaiveInt restates that rule bit
 * by bit and serves as the reference for exact texts, while round trips check the readers. Further
 * tests feed truncated, foreign or overclaiming text, chain containers, arrays and records with
 * their hooks, and check FormatString lengths.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "data/BitCodec.h"

namespace {

// The standard base64 alphabet; each group of six bits, read high bit first, indexes it, so 47
// (101111) gives 'v'.
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A naive encoder written from the description: the bit pairs as a string of '0' and '1',
// padded with '1' to whole characters.
std::string NaiveInt(int64_t value) {
    // The negation happens in int64_t, so INT_MIN from an int32_t still yields its magnitude
    // 2147483648.
    uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
    std::string bits;
    // One pass per significant bit, so 0 writes no pairs. For 5 (binary 101) the pairs are 01, 00,
    // 01.
    for (int b = 0; (magnitude >> b) != 0; ++b) {
        bits += '0';
        bits += ((magnitude >> b) & 1) ? '1' : '0';
    }
    // The terminator pair: its leading 1 can never start a magnitude pair, and its second bit is
    // the sign.
    bits += '1';
    bits += value < 0 ? '1' : '0';
    // For 5 the bits 010001 10 are padded to 010001 101111, which gives "Rv".
    while (bits.size() % 6 != 0) {
        bits += '1';
    }
    std::string text;
    for (size_t i = 0; i < bits.size(); i += 6) {
        text += kBase64[std::stoi(bits.substr(i, 6), nullptr, 2)];
    }
    return text;
}

std::string NaiveString(const std::string& value) {
    // Length as a value, then the raw bytes, which need no padding because each byte is already
    // one whole character.
    return NaiveInt(static_cast<int64_t>(value.size())) + value;
}

struct IntCase {
    int32_t value;
    const char* text;
};

// Published examples of the value codec.
const IntCase kIntCases[] = {
    {0, "v"}, {1, "b"}, {-1, "f"}, {5, "Rv"}, {-5, "R/"}, {64, "AAb"}, {1000, "ARVb"},
};

// Also checks that PutInt returns the number of characters it appended, and that PutUInt writes 5
// exactly as the signed writer does.
TEST(BitCodecTest, PutIntWritesTheKnownTexts) {
    for (const IntCase& row : kIntCases) {
        std::string text;
        EXPECT_EQ(BitCodec::PutInt(text, row.value), std::string(row.text).size()) << row.value;
        EXPECT_EQ(text, row.text) << row.value;
        EXPECT_EQ(text, NaiveInt(row.value)) << row.value;
    }
    std::string text;
    BitCodec::PutUInt(text, 5);
    EXPECT_EQ(text, "Rv");
}

TEST(BitCodecTest, IntegersMatchTheNaiveEncoderAndRoundTrip) {
    // A fixed seed makes every run test the same values.
    std::mt19937 random(116);  // seed 116
    std::vector<int32_t> values = {INT_MIN, INT_MIN + 1, INT_MAX, -64, 63, 31, 32, 7, 8};
    for (int i = 0; i < 500; ++i) {
        // Shifting by 0 to 31 spreads the random values over every magnitude width, including
        // small and negative ones.
        values.push_back(static_cast<int32_t>(random()) >> (random() % 32));
    }
    for (const int32_t value : values) {
        std::string text;
        const size_t written = BitCodec::PutInt(text, value);
        ASSERT_EQ(text, NaiveInt(value)) << value;
        EXPECT_EQ(written, text.size());
        // Preset to a value none of the cases holds, so a reader that failed to store would be
        // caught.
        int32_t back = 12345;
        EXPECT_EQ(BitCodec::GetInt(text, 0, back), text.size()) << value;
        EXPECT_EQ(back, value);
    }
    std::string text;
    BitCodec::PutInt(text, INT_MIN);
    EXPECT_EQ(text.size(), 11u);  // 32 magnitude pairs and the sign: 66 bits
}

TEST(BitCodecTest, UnsignedAndNarrowMembers) {
    std::string text;
    BitCodec::PutUInt32(text, 0xFFFFFFFFu);
    BitCodec::PutInt8(text, -128);
    BitCodec::PutUInt8(text, 255);
    BitCodec::PutInt16(text, -32768);
    BitCodec::PutUInt16(text, 65535);
    BitCodec::PutBool(text, true);
    BitCodec::PutBool(text, false);
    // Narrow types and bools share the one value code; true is written as 1 and false as 0.
    EXPECT_EQ(text, NaiveInt(0xFFFFFFFFll) + NaiveInt(-128) + NaiveInt(255) + NaiveInt(-32768) +
                        NaiveInt(65535) + NaiveInt(1) + NaiveInt(0));
    uint32_t u32 = 0;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    bool yes = false, no = true;
    // Each reader takes the previous reader's returned position, so the values must be read in the
    // order they were written.
    size_t at = BitCodec::GetUInt32(text, 0, u32);
    at = BitCodec::GetInt8(text, at, i8);
    at = BitCodec::GetUInt8(text, at, u8);
    at = BitCodec::GetInt16(text, at, i16);
    at = BitCodec::GetUInt16(text, at, u16);
    at = BitCodec::GetBool(text, at, yes);
    at = BitCodec::GetBool(text, at, no);
    EXPECT_EQ(at, text.size());
    EXPECT_EQ(u32, 0xFFFFFFFFu);
    EXPECT_EQ(i8, -128);
    EXPECT_EQ(u8, 255);
    EXPECT_EQ(i16, -32768);
    EXPECT_EQ(u16, 65535);
    EXPECT_TRUE(yes);
    EXPECT_FALSE(no);

    // The low bits are kept: 300 read as 8 bits is 44; the unsigned reader drops the sign.
    int8_t low = 0;
    // 300 is binary 100101100; its low eight bits 00101100 are 44.
    BitCodec::GetInt8(NaiveInt(300), 0, low);
    EXPECT_EQ(low, 44);
    uint32_t magnitude = 0;
    BitCodec::GetUInt(NaiveInt(-5), 0, magnitude);
    EXPECT_EQ(magnitude, 5u);
}

// One malformed input: the text, the start position, and the value and end position the reader
// must produce.
struct BrokenIntCase {
    const char* name;
    std::string text;
    size_t start;
    int32_t value;
    size_t end;
};

// "ARV" holds nine magnitude pairs with bits 3, 5, 6, 7 and 8 set, 488 in all, and the text ending
// supplies the 1 bits that end it negative. In "VVVVVVVVVVVVb" each 'V' (010101) gives three 1
// bits and 'b' one more, 37 ones in all; kept to 32 bits that is -1, with the sign bit 0.
TEST(BitCodecTest, TruncatedAndForeignTextReadsSafely) {
    const BrokenIntCase cases[] = {
        // The terminator's 1 bits end the value and set the sign.
        {"first three characters of 1000", "ARV", 0, -488, 3},
        {"empty text", "", 0, 0, 0},
        {"start at the end", "v", 1, 0, 1},
        {"start past the end", "v", 5, 0, 5},
        // "=" reads as 111110: the pair (1,1) ends the value negative zero.
        {"padding character", "=", 0, 0, 1},
        // A foreign character reads as 111111.
        {"foreign character", "*", 0, 0, 1},
        // More than 32 magnitude bits: the extra bits are dropped.
        {"overlong magnitude", "VVVVVVVVVVVVb", 0, -1, 13},
    };
    for (const BrokenIntCase& row : cases) {
        // 777 is preset so every case shows that the reader stored its result, 0 included on empty
        // text.
        int32_t value = 777;
        // A start at or past the end is returned as it is, even 5 for a one-character text.
        EXPECT_EQ(BitCodec::GetInt(row.text, row.start, value), row.end) << row.name;
        EXPECT_EQ(value, row.value) << row.name;
    }
}

// Every value ends on a character boundary, so values, strings and further values chain with no
// separator.
TEST(BitCodecTest, ValuesFollowEachOtherOnWholeCharacters) {
    std::string text;
    BitCodec::PutInt(text, 5);
    BitCodec::PutInt(text, -7);
    BitCodec::PutString(text, "ab");
    BitCodec::PutInt(text, 64);
    EXPECT_EQ(text, NaiveInt(5) + NaiveInt(-7) + NaiveString("ab") + NaiveInt(64));
    // Length 2 gives pairs 00, 01 and terminator 10, exactly 000110, which is 'G' with no padding.
    EXPECT_EQ(NaiveString("ab"), "Gab");  // the length 2 fills exactly one character
    int32_t a = 0, b = 0, c = 0;
    std::string s;
    size_t at = BitCodec::GetInt(text, 0, a);
    at = BitCodec::GetInt(text, at, b);
    at = BitCodec::GetString(text, at, s);
    at = BitCodec::GetInt(text, at, c);
    EXPECT_EQ(at, text.size());
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, -7);
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(c, 64);
}

TEST(BitCodecTest, StringLengthsThatClaimTooMuch) {
    std::string value = "stale";
    // Length 10 but only three bytes follow: the three are taken.
    EXPECT_EQ(BitCodec::GetString(NaiveInt(10) + "xyz", 0, value), NaiveInt(10).size() + 3);
    EXPECT_EQ(value, "xyz");
    // A length whose value text itself runs into the end.
    value = "stale";
    // "A" is three zero magnitude pairs with no terminator, read as length 0, so the result is
    // emptied.
    EXPECT_EQ(BitCodec::GetString("A", 0, value), 1u);
    EXPECT_EQ(value, "");
    value = "stale";
    EXPECT_EQ(BitCodec::GetString("", 0, value), 0u);
    EXPECT_EQ(value, "");
    // Raw bytes of any value pass unchanged.
    std::string text;
    // Built with an explicit length so the leading NUL byte stays in the string.
    const std::string binary("\0\xFF\x80=", 4);
    // The return value counts the length characters plus the raw bytes.
    EXPECT_EQ(BitCodec::PutString(text, binary), NaiveInt(4).size() + binary.size());
    BitCodec::GetString(text, 0, value);
    EXPECT_EQ(value, binary);
}

TEST(BitCodecTest, ContainersRoundTripAndAppend) {
    std::string text;
    BitCodec::PutIntVector(text, {3, -1, 3});
    BitCodec::PutIntSet(text, {9, 2, 5});
    BitCodec::PutIntMultiset(text, {4, 4, 1});
    BitCodec::PutIntPair(text, {7, -8});
    BitCodec::PutIntMap(text, {{2, 20}, {1, 10}});
    BitCodec::PutIntMultimap(text, {{1, 1}, {1, 2}});
    BitCodec::PutStringVector(text, {"b", "", "a"});
    BitCodec::PutStringSet(text, {"y", "x"});
    BitCodec::PutStringMultiset(text, {"y", "y"});
    BitCodec::PutIntStringPair(text, {5, "five"});
    BitCodec::PutIntStringMap(text, {{6, "six"}});
    BitCodec::PutIntStringMultimap(text, {{6, "a"}, {6, "b"}});
    BitCodec::PutStringIntPair(text, {"k", 11});
    BitCodec::PutStringIntMap(text, {{"k", 12}});
    BitCodec::PutStringIntMultimap(text, {{"k", 1}, {"k", 2}});
    BitCodec::PutStringPair(text, {"l", "r"});
    BitCodec::PutStringMap(text, {{"key", "value"}});
    BitCodec::PutStringMultimap(text, {{"m", "1"}, {"m", "2"}});
    BitCodec::PutBitset4(text, std::bitset<4>("1010"));
    // Bits 0 and 33 are the two ends of the 34-bit set, so a dropped end bit would show.
    BitCodec::PutTileBitset(text, std::bitset<34>().set(0).set(33));

    std::vector<int32_t> vector = {100};  // readers add to what is there
    std::set<int32_t> set;
    std::multiset<int32_t> multiset;
    std::pair<int32_t, int32_t> pair;
    std::map<int32_t, int32_t> map;
    std::multimap<int32_t, int32_t> multimap;
    std::vector<std::string> strings;
    std::set<std::string> stringSet;
    std::multiset<std::string> stringMultiset;
    std::pair<int32_t, std::string> intString;
    std::map<int32_t, std::string> intStringMap;
    std::multimap<int32_t, std::string> intStringMultimap;
    std::pair<std::string, int32_t> stringInt;
    std::map<std::string, int32_t> stringIntMap;
    std::multimap<std::string, int32_t> stringIntMultimap;
    std::pair<std::string, std::string> stringPair;
    MessageDict dict;
    std::multimap<std::string, std::string> stringMultimap;
    std::bitset<4> bits4;
    std::bitset<34> tiles;

    size_t at = BitCodec::GetIntVector(text, 0, vector);
    at = BitCodec::GetIntSet(text, at, set);
    at = BitCodec::GetIntMultiset(text, at, multiset);
    at = BitCodec::GetIntPair(text, at, pair);
    at = BitCodec::GetIntMap(text, at, map);
    at = BitCodec::GetIntMultimap(text, at, multimap);
    at = BitCodec::GetStringVector(text, at, strings);
    at = BitCodec::GetStringSet(text, at, stringSet);
    at = BitCodec::GetStringMultiset(text, at, stringMultiset);
    at = BitCodec::GetIntStringPair(text, at, intString);
    at = BitCodec::GetIntStringMap(text, at, intStringMap);
    at = BitCodec::GetIntStringMultimap(text, at, intStringMultimap);
    at = BitCodec::GetStringIntPair(text, at, stringInt);
    at = BitCodec::GetStringIntMap(text, at, stringIntMap);
    at = BitCodec::GetStringIntMultimap(text, at, stringIntMultimap);
    at = BitCodec::GetStringPair(text, at, stringPair);
    at = BitCodec::GetStringMap(text, at, dict);
    at = BitCodec::GetStringMultimap(text, at, stringMultimap);
    at = BitCodec::GetBitset4(text, at, bits4);
    at = BitCodec::GetTileBitset(text, at, tiles);
    // Ending exactly at the text size proves each reader consumed exactly what its writer wrote.
    EXPECT_EQ(at, text.size());

    EXPECT_EQ(vector, (std::vector<int32_t>{100, 3, -1, 3}));
    EXPECT_EQ(set, (std::set<int32_t>{2, 5, 9}));
    EXPECT_EQ(multiset, (std::multiset<int32_t>{1, 4, 4}));
    EXPECT_EQ(pair, (std::pair<int32_t, int32_t>{7, -8}));
    // The map was filled as {2, 20}, {1, 10}; the result is compared by content, not by writing
    // order.
    EXPECT_EQ(map, (std::map<int32_t, int32_t>{{1, 10}, {2, 20}}));
    EXPECT_EQ(multimap.size(), 2u);
    EXPECT_EQ(strings, (std::vector<std::string>{"b", "", "a"}));
    EXPECT_EQ(stringSet, (std::set<std::string>{"x", "y"}));
    EXPECT_EQ(stringMultiset.count("y"), 2u);
    EXPECT_EQ(intString, (std::pair<int32_t, std::string>{5, "five"}));
    EXPECT_EQ(intStringMap.at(6), "six");
    EXPECT_EQ(intStringMultimap.size(), 2u);
    EXPECT_EQ(stringInt, (std::pair<std::string, int32_t>{"k", 11}));
    EXPECT_EQ(stringIntMap.at("k"), 12);
    EXPECT_EQ(stringIntMultimap.size(), 2u);
    EXPECT_EQ(stringPair, (std::pair<std::string, std::string>{"l", "r"}));
    EXPECT_EQ(dict, (MessageDict{{"key", "value"}}));
    EXPECT_EQ(stringMultimap.size(), 2u);
    EXPECT_EQ(bits4, std::bitset<4>("1010"));
    EXPECT_EQ(tiles, std::bitset<34>().set(0).set(33));
}

TEST(BitCodecTest, ContainerEncodingMatchesTheNaiveEncoder) {
    std::string text;
    BitCodec::PutIntVector(text, {3, -1});
    // A vector is its element count followed by each element.
    EXPECT_EQ(text, NaiveInt(2) + NaiveInt(3) + NaiveInt(-1));
    // A dictionary is written in ascending key order whatever the order of filling.
    MessageDict dict;
    dict["zeta"] = "1";
    dict["alpha"] = "2";
    dict["Mid"] = "3";
    text.clear();
    BitCodec::PutStringMap(text, dict);
    // In byte order uppercase letters sort before lowercase ones, so "Mid" comes before "alpha".
    EXPECT_EQ(text, NaiveInt(3) + NaiveString("Mid") + NaiveString("3") + NaiveString("alpha") +
                        NaiveString("2") + NaiveString("zeta") + NaiveString("1"));
    text.clear();
    BitCodec::PutBitset4(text, std::bitset<4>("0001"));
    // The four bits are written as four values, bit 0 first, with no count in front.
    EXPECT_EQ(text, NaiveInt(1) + NaiveInt(0) + NaiveInt(0) + NaiveInt(0));
}

TEST(BitCodecTest, ReadersAtTheEndChangeNothing) {
    std::vector<int32_t> vector = {1};
    // On empty text the reader returns the start position and leaves the vector's element as it
    // was.
    EXPECT_EQ(BitCodec::GetIntVector("", 0, vector), 0u);
    EXPECT_EQ(vector, std::vector<int32_t>{1});
    int32_t array[2] = {5, 6};
    // Starting at the end of "v", the reader returns 1 and writes no element.
    EXPECT_EQ(BitCodec::GetIntArray("v", 1, array, 2), 1u);
    EXPECT_EQ(array[0], 5);
    std::bitset<34> tiles;
    tiles.set(3);
    BitCodec::GetTileBitset("", 0, tiles);
    // The bit set before reading is still set, so the reader did not reset the bitset.
    EXPECT_TRUE(tiles.test(3));
    // A scalar reader stores 0 there.
    int32_t scalar = 9;
    BitCodec::GetInt("", 0, scalar);
    EXPECT_EQ(scalar, 0);
}

TEST(BitCodecTest, CountsThatClaimMoreThanTheDataAreCut) {
    // Four thousand million elements claimed, one character of data.
    const std::string text = NaiveInt(0xFFFFFFFFll) + "v";
    std::vector<int32_t> vector;
    EXPECT_EQ(BitCodec::GetIntVector(text, 0, vector), text.size());
    EXPECT_EQ(vector, std::vector<int32_t>{0});
    MessageDict dict;
    BitCodec::GetStringMap(NaiveInt(1000000) + NaiveString("k"), 0, dict);
    // Only an upper bound is checked: a huge claimed count must not produce more entries than the
    // data can hold.
    EXPECT_LE(dict.size(), 2u);
    std::vector<std::string> strings;
    BitCodec::GetStringVector(NaiveInt(2000000000) + "ABC", 0, strings);
    EXPECT_LE(strings.size(), 3u);
}

TEST(BitCodecTest, ArraysRoundTrip) {
    const int32_t ints[3] = {1, -2, 300000};
    const uint32_t uints[2] = {0, 0xFFFFFFFFu};
    const int8_t i8[2] = {-1, 127};
    const int16_t i16[2] = {-300, 300};
    const uint8_t u8[2] = {0, 200};
    const uint16_t u16[2] = {1, 60000};
    const bool flags[3] = {true, false, true};
    std::string text;
    // The int array is written twice, once through the Int writer and once through the Int32
    // writer, and read back into two separate arrays.
    BitCodec::PutIntArray(text, ints, 3);
    BitCodec::PutUIntArray(text, uints, 2);
    BitCodec::PutInt8Array(text, i8, 2);
    BitCodec::PutInt16Array(text, i16, 2);
    BitCodec::PutInt32Array(text, ints, 3);
    BitCodec::PutUInt8Array(text, u8, 2);
    BitCodec::PutUInt16Array(text, u16, 2);
    BitCodec::PutUInt32Array(text, uints, 2);
    BitCodec::PutBoolArray(text, flags, 3);
    int32_t ints2[3], ints3[3];
    uint32_t uints2[2], uints3[2];
    int8_t i82[2];
    int16_t i162[2];
    uint8_t u82[2];
    uint16_t u162[2];
    bool flags2[3];
    size_t at = BitCodec::GetIntArray(text, 0, ints2, 3);
    at = BitCodec::GetUIntArray(text, at, uints2, 2);
    at = BitCodec::GetInt8Array(text, at, i82, 2);
    at = BitCodec::GetInt16Array(text, at, i162, 2);
    at = BitCodec::GetInt32Array(text, at, ints3, 3);
    at = BitCodec::GetUInt8Array(text, at, u82, 2);
    at = BitCodec::GetUInt16Array(text, at, u162, 2);
    at = BitCodec::GetUInt32Array(text, at, uints3, 2);
    at = BitCodec::GetBoolArray(text, at, flags2, 3);
    EXPECT_EQ(at, text.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ints2[i], ints[i]);
        EXPECT_EQ(ints3[i], ints[i]);
        EXPECT_EQ(flags2[i], flags[i]);
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(uints2[i], uints[i]);
        EXPECT_EQ(uints3[i], uints[i]);
        EXPECT_EQ(i82[i], i8[i]);
        EXPECT_EQ(i162[i], i16[i]);
        EXPECT_EQ(u82[i], u8[i]);
        EXPECT_EQ(u162[i], u16[i]);
    }
}

// A record that counts how often each operation runs.
class CountingRecord : public CMessageRecord {
public:
    // The record stores its value under the key "n" as encoded text; ReadMessage reads the same
    // key back.
    void WriteMessage(MessageDict& dict) const override { BitCodec::PutInt(dict["n"], value); }
    void ReadMessage(MessageDict& dict) override {
        ++reads;
        BitCodec::GetInt(dict["n"], 0, value);
    }
    // The counter is mutable because this hook is const.
    void OnBeforeWrite() const override { ++beforeWrites; }
    void OnAfterRead() override { ++afterReads; }
    int32_t value = 0;
    int reads = 0;
    int afterReads = 0;
    mutable int beforeWrites = 0;
};

TEST(BitCodecTest, NestedRecords) {
    CountingRecord out;
    out.value = -42;
    std::string text;
    BitCodec::PutRecord(text, out);
    EXPECT_EQ(out.beforeWrites, 1);
    // A record is written as a string map: a count of 1, the key "n", then the value's encoded
    // text as a length-prefixed string.
    EXPECT_EQ(text, NaiveInt(1) + NaiveString("n") + NaiveString(NaiveInt(-42)));

    CountingRecord in;
    // Reading runs ReadMessage and then OnAfterRead, each once.
    EXPECT_EQ(BitCodec::GetRecord(text, 0, in), text.size());
    EXPECT_EQ(in.value, -42);
    EXPECT_EQ(in.reads, 1);
    EXPECT_EQ(in.afterReads, 1);

    CountingRecord untouched;
    untouched.value = 9;
    // Empty text runs neither ReadMessage nor OnAfterRead, and the value stays 9.
    EXPECT_EQ(BitCodec::GetRecord("", 0, untouched), 0u);
    EXPECT_EQ(untouched.value, 9);
    EXPECT_EQ(untouched.reads, 0);
    EXPECT_EQ(untouched.afterReads, 0);
}

TEST(BitCodecTest, FormatStringReturnsLongTextsWhole) {
    const std::string longText(1000, 'x');
    // A 1000-character result must come back whole.
    EXPECT_EQ(FormatString("%s", longText.c_str()), longText);
    EXPECT_EQ(FormatString("%d-%s", 12, "ab"), "12-ab");
    // The widths 255 and 256 each produce a string of exactly that length.
    EXPECT_EQ(FormatString("%255s", "y").size(), 255u);
    EXPECT_EQ(FormatString("%256s", "y").size(), 256u);
    EXPECT_EQ(FormatInt(0), "0");
    EXPECT_EQ(FormatInt(4), "4");
    EXPECT_EQ(FormatInt(-3), "-3");
}

}  // namespace

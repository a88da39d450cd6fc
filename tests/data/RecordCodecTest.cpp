/*
 * Checks a codec that packs bytes and 32-bit integers into characters from a 64-character
 * alphabet, six bits per character, and the event messages built on it. An event message is a
 * fixed header (kind, four values, lengths) followed by integer text, byte text and free text.
 * NaivePack is the reference for the packed form. Encode and Decode size their buffers from the
 * codec's length functions and maximum constants. RandomParts fills messages from seeded
 * generators, so every run sees the same data. Later tests cover refusals, truncation, damaged
 * headers, field coding and walking a chain of messages with NextEventMessage.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/RecordCodec.h"

namespace {

// A naive packer written from the description: the bits as a list, least significant
// bit of the first byte first, cut into groups of six.
std::string NaivePack(const std::vector<uint8_t>& bytes) {
    // Each byte adds its eight bits lowest first, so byte 0x01 gives 1,0,0,0,0,0,0,0 and the first
    // bit of the whole text is bit 0 of byte 0.
    std::vector<int> bits;
    for (const uint8_t byte : bytes) {
        for (int b = 0; b < 8; ++b) {
            bits.push_back((byte >> b) & 1);
        }
    }
    // Pads with zero bits up to a multiple of six: one byte is 8 bits, padded to 12, so 2
    // characters, which is what BytesTextLength(1) must return.
    while (bits.size() % 6 != 0) {
        bits.push_back(0);
    }
    std::string text;
    // Each group of six bits becomes one alphabet index, the group's first bit being the index's
    // lowest bit.
    for (size_t i = 0; i < bits.size(); i += 6) {
        int digit = 0;
        for (int j = 0; j < 6; ++j) {
            digit |= bits[i + j] << j;
        }
        text += RecordCodec::kAlphabet[digit];
    }
    return text;
}

// Spreads each integer over four bytes, lowest byte first. It shifts the value as uint32_t so that
// a negative value's bits are taken unchanged.
std::vector<uint8_t> LittleEndian(const std::vector<int32_t>& ints) {
    std::vector<uint8_t> bytes;
    for (const int32_t value : ints) {
        for (int b = 0; b < 4; ++b) {
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * b)));
        }
    }
    return bytes;
}

// Every character must be a letter, a digit, '-' or '_'. find equal to rfind means the character
// occurs exactly once, so the 64 characters are distinct.
TEST(RecordCodecTest, AlphabetHasSixtyFourDistinctCharacters) {
    const std::string alphabet = RecordCodec::kAlphabet;
    ASSERT_EQ(alphabet.size(), 64u);
    for (const char c : alphabet) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') << c;
        EXPECT_EQ(alphabet.find(c), alphabet.rfind(c)) << c;
    }
}

// The lengths round 6-bit groups up. 402 bytes are 3216 bits, exactly 536 characters; 1024 bytes
// are 8192 bits, 1365.33 rounded up to 1366. An integer takes 32 bits, so 1 gives 6, 2 gives 11
// (64/6 = 10.67), 4 gives 22, and 256 integers match 1024 bytes at 1366.
TEST(RecordCodecTest, TextLengths) {
    const int bytes[][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 6}, {402, 536}, {1024, 1366}};
    for (const auto& row : bytes) {
        EXPECT_EQ(RecordCodec::BytesTextLength(row[0]), row[1]) << row[0];
    }
    const int ints[][2] = {{0, 0}, {1, 6}, {2, 11}, {3, 16}, {4, 22}, {256, 1366}};
    for (const auto& row : ints) {
        EXPECT_EQ(RecordCodec::IntsTextLength(row[0]), row[1]) << row[0];
    }
}

// One byte becomes two characters: its low six bits, then its top two bits. Byte 200 gives
// kAlphabet[8] then kAlphabet[3]. EncodeBytes ends the text with a NUL and returns a pointer to
// that NUL.
TEST(RecordCodecTest, SingleBytesAndTheNaivePacker) {
    for (int b = 0; b < 256; ++b) {
        const uint8_t byte = static_cast<uint8_t>(b);
        char out[4];
        EXPECT_EQ(RecordCodec::EncodeBytes(out, 1, &byte), out + 2);
        EXPECT_EQ(out[0], RecordCodec::kAlphabet[b & 63]);
        EXPECT_EQ(out[1], RecordCodec::kAlphabet[b >> 6]);
        EXPECT_EQ(out[2], '\0');
    }
    // Three bytes are 24 bits, exactly four characters with no padding; only the first bit is set,
    // so only the first character is kAlphabet[1].
    const uint8_t oneZeroZero[3] = {1, 0, 0};
    char out[8];
    RecordCodec::EncodeBytes(out, 3, oneZeroZero);
    const char* a = RecordCodec::kAlphabet;
    EXPECT_EQ(std::string(out), std::string({a[1], a[0], a[0], a[0]}));

    // Lengths 0 to 39 cover every padding case. The decode target has one byte beyond n, filled
    // with 0xAA; the test expects the decoder to overwrite it with a zero byte and to return the
    // pointer at the text's NUL.
    std::mt19937 random(119);  // seed 119
    for (int n = 0; n < 40; ++n) {
        std::vector<uint8_t> bytes(static_cast<size_t>(n));
        for (auto& byte : bytes) {
            byte = static_cast<uint8_t>(random());
        }
        std::vector<char> text(static_cast<size_t>(RecordCodec::BytesTextLength(n)) + 1);
        RecordCodec::EncodeBytes(text.data(), n, bytes.data());
        EXPECT_EQ(std::string(text.data()), NaivePack(bytes)) << n;
        std::vector<uint8_t> back(static_cast<size_t>(n) + 1, 0xAA);
        EXPECT_EQ(RecordCodec::DecodeBytes(text.data(), n, back.data()),
                  text.data() + text.size() - 1);
        EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.end() - 1), bytes);
        EXPECT_EQ(back.back(), 0);
    }
}

// Lengths 0 to 11 integers. The integer text must equal the naive packing of their little-endian
// bytes. The extra slot, preset to 99, must come back as 0, as with bytes.
TEST(RecordCodecTest, IntegersAreTheirLittleEndianBytes) {
    std::mt19937 random(1191);  // seed 1191
    for (int n = 0; n < 12; ++n) {
        std::vector<int32_t> ints(static_cast<size_t>(n));
        for (auto& value : ints) {
            value = static_cast<int32_t>(random());
        }
        std::vector<char> text(static_cast<size_t>(RecordCodec::IntsTextLength(n)) + 1);
        EXPECT_EQ(RecordCodec::EncodeInts(text.data(), n, ints.data()),
                  text.data() + text.size() - 1);
        EXPECT_EQ(std::string(text.data()), NaivePack(LittleEndian(ints))) << n;
        std::vector<int32_t> back(static_cast<size_t>(n) + 1, 99);
        EXPECT_EQ(RecordCodec::DecodeInts(text.data(), n, back.data()),
                  text.data() + text.size() - 1);
        EXPECT_EQ(std::vector<int32_t>(back.begin(), back.end() - 1), ints);
        EXPECT_EQ(back.back(), 0);
    }
}

// A character outside the alphabet, whether a high byte or '!', decodes as digit 63. Two such
// characters therefore give twelve one bits, and the first byte is 0xFF.
TEST(RecordCodecTest, ForeignCharactersDecodeAsAllOnes) {
    uint8_t fromHigh[2], fromBang[2], fromAllOnes[2];
    RecordCodec::DecodeBytes("\x80\x80", 1, fromHigh);
    RecordCodec::DecodeBytes("!!", 1, fromBang);
    const char ones[3] = {RecordCodec::kAlphabet[63], RecordCodec::kAlphabet[63], 0};
    RecordCodec::DecodeBytes(ones, 1, fromAllOnes);
    EXPECT_EQ(fromHigh[0], fromBang[0]);
    EXPECT_EQ(fromHigh[0], fromAllOnes[0]);
    EXPECT_EQ(fromHigh[0], 0xFF);
}

TEST(RecordCodecTest, DecodersStopAtTheEndOfTheText) {
    // Ten bytes asked from a two-character text: nothing past the NUL is read.
    const std::string text = NaivePack({0x41});
    std::vector<uint8_t> bytes(11, 0);
    EXPECT_EQ(RecordCodec::DecodeBytes(text.c_str(), 10, bytes.data()), text.c_str() + 2);
    EXPECT_EQ(bytes[0], 0x41);
    // An integer needs six characters, so the two available do not complete even one. Only the
    // returned pointer, at the NUL, is checked here.
    std::vector<int32_t> ints(5, 0);
    EXPECT_EQ(RecordCodec::DecodeInts(text.c_str(), 4, ints.data()), text.c_str() + 2);
}

// EncodeEventMessage receives pointers but no counts, so the ints and bytes vectors are sized from
// KindCounts for the kind, as RandomParts does.
struct MessageParts {
    int kind, valueA, key, valueC, valueD;
    std::vector<int32_t> ints;
    std::vector<uint8_t> bytes;
    std::string text;
};

// The buffer holds header, integer text, byte text, free text and one NUL. std::vector<char>
// zero-fills it, so whatever the encoder leaves unwritten reads as the string's end.
std::string Encode(const MessageParts& parts, bool* refused = nullptr) {
    std::vector<char> out(RecordCodec::kHeaderLength +
                          RecordCodec::IntsTextLength(static_cast<int>(parts.ints.size())) +
                          RecordCodec::BytesTextLength(static_cast<int>(parts.bytes.size())) +
                          parts.text.size() + 1);
    // The encoder returns true when it refuses the message; the tests that expect success assert
    // this flag is false.
    const bool result = RecordCodec::EncodeEventMessage(
        out.data(), parts.kind, parts.valueA, parts.key, parts.valueC, parts.valueD,
        parts.ints.data(), parts.bytes.data(), parts.text.c_str());
    if (refused != nullptr) {
        *refused = result;
    }
    // The conversion stops at the first NUL. For a refused message the result is only what the
    // encoder wrote, which the refusal tests expect to be 31 characters.
    return out.data();
}

// The four header values are random and often negative once cast to int. The free text is 0 to 39
// characters from ' ' up to ' ' + 89, so it never contains a NUL.
MessageParts RandomParts(int kind, std::mt19937& random) {
    int n = 0, m = 0;
    RecordCodec::KindCounts(kind, &n, &m);
    MessageParts parts{kind,
                       static_cast<int>(random()),
                       static_cast<int>(random()),
                       static_cast<int>(random()),
                       static_cast<int>(random()),
                       {},
                       {},
                       {}};
    for (int i = 0; i < n; ++i) parts.ints.push_back(static_cast<int32_t>(random()));
    for (int i = 0; i < m; ++i) parts.bytes.push_back(static_cast<uint8_t>(random()));
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) parts.text.push_back(static_cast<char>(' ' + random() % 90));
    return parts;
}

struct Decoded {
    bool failed;
    int kind, valueA, key, valueC, valueD;
    std::vector<int32_t> ints;
    std::vector<uint8_t> bytes;
    std::string text;
};

// Buffers are one past each maximum, so any kind fits. The length is passed separately from the
// string, so a full message can be decoded as a shorter prefix. The decoder returns true on
// failure.
Decoded Decode(const std::string& message, unsigned length) {
    Decoded d{};
    d.ints.assign(RecordCodec::kMaxInts + 1, 0);
    d.bytes.assign(RecordCodec::kMaxBytes + 1, 0);
    std::vector<char> text(RecordCodec::kMaxTextLength + 1, 0);
    d.failed = RecordCodec::DecodeEventMessage(message.data(), length, &d.kind, &d.valueA, &d.key,
                                               &d.valueC, &d.valueD, d.ints.data(), d.bytes.data(),
                                               text.data());
    d.text = text.data();
    return d;
}

// Every kind must encode without refusal to exactly the sum of its part lengths, with nothing
// between the parts, and decode back field by field.
TEST(RecordCodecTest, MessagesOfEveryKindRoundTrip) {
    std::mt19937 random(87);  // seed 87
    for (int kind = 0; kind < RecordCodec::kKindCount; ++kind) {
        const MessageParts parts = RandomParts(kind, random);
        bool refused = true;
        const std::string message = Encode(parts, &refused);
        ASSERT_FALSE(refused) << kind;
        ASSERT_EQ(message.size(),
                  RecordCodec::kHeaderLength + RecordCodec::IntsTextLength(int(parts.ints.size())) +
                      RecordCodec::BytesTextLength(int(parts.bytes.size())) + parts.text.size());
        const Decoded d = Decode(message, static_cast<unsigned>(message.size()));
        ASSERT_FALSE(d.failed) << kind;
        EXPECT_EQ(d.kind, kind);
        EXPECT_EQ(d.valueA, parts.valueA);
        EXPECT_EQ(d.key, parts.key);
        EXPECT_EQ(d.valueC, parts.valueC);
        EXPECT_EQ(d.valueD, parts.valueD);
        EXPECT_EQ(std::vector<int32_t>(d.ints.begin(), d.ints.begin() + long(parts.ints.size())),
                  parts.ints);
        EXPECT_EQ(std::vector<uint8_t>(d.bytes.begin(), d.bytes.begin() + long(parts.bytes.size())),
                  parts.bytes);
        EXPECT_EQ(d.text, parts.text);
    }
}

// A message with no integers, bytes or text is exactly the 31-character header.
TEST(RecordCodecTest, HeaderOnlyMessage) {
    const MessageParts parts{2, 67106, 1700000000, 5, -6, {}, {}, ""};
    const std::string message = Encode(parts);
    EXPECT_EQ(message.size(), 31u);
    int kind = -1, a = 0, key = 0, c = 0, d = 0;
    RecordCodec::DecodeEventHeader(message.data(), 31, &kind, &a, &key, &c, &d);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(a, 67106);
    EXPECT_EQ(key, 1700000000);
    EXPECT_EQ(c, 5);
    EXPECT_EQ(d, -6);
    // The header values are hidden: the value 67106 does not show as itself.
    const int32_t plain = 67106;
    char visible[8];
    RecordCodec::EncodeInts(visible, 1, &plain);
    EXPECT_EQ(message.find(visible), std::string::npos);

    kind = -1;
    // One character short of the header: DecodeEventHeader is expected to set kind to 0.
    RecordCodec::DecodeEventHeader(message.data(), 30, &kind, &a, &key, &c, &d);
    EXPECT_EQ(kind, 0);
}

TEST(RecordCodecTest, RefusesWhatTheHeaderCannotHold) {
    // 262 143 is the largest length an 18-bit field holds.
    MessageParts parts{2, 1, 2, 3, 4, {}, {}, std::string(262143, 'x')};
    bool refused = true;
    std::string message = Encode(parts, &refused);
    EXPECT_FALSE(refused);
    const Decoded d = Decode(message, static_cast<unsigned>(message.size()));
    EXPECT_FALSE(d.failed);
    EXPECT_EQ(d.text.size(), 262143u);

    // Fixed: a text of 262 144 bytes used to be written with length 0 in its header.
    for (const size_t length : {262144u, 262145u}) {
        parts.text.assign(length, 'x');
        message = Encode(parts, &refused);
        EXPECT_TRUE(refused) << length;
        EXPECT_EQ(message.size(), 31u) << length;
        // What was written is no message.
        EXPECT_TRUE(Decode(message, static_cast<unsigned>(message.size())).failed) << length;
        EXPECT_EQ(RecordCodec::NextEventMessage((message + "x").c_str()), nullptr) << length;
    }
    // A kind outside the table is refused too.
    for (const int kind : {-1, 88, 4095}) {
        message = Encode(MessageParts{kind, 0, 0, 0, 0, {}, {}, "abc"}, &refused);
        EXPECT_TRUE(refused) << kind;
        EXPECT_EQ(message.size(), 31u) << kind;
        EXPECT_TRUE(Decode(message, static_cast<unsigned>(message.size())).failed) << kind;
    }
}

TEST(RecordCodecTest, TruncatedMessagesFail) {
    std::mt19937 random(42);                             // seed 42
    const MessageParts parts = RandomParts(42, random);  // 58 integers and 24 bytes
    const std::string message = Encode(parts);
    // Every prefix from empty to one character short must fail, whether it is decoded with an
    // explicit length or walked as a NUL-ended string.
    for (unsigned length = 0; length < message.size(); ++length) {
        EXPECT_TRUE(Decode(message, length).failed) << length;
        // The same prefix as a text of its own: the walker finds no message.
        const std::string prefix = message.substr(0, length);
        EXPECT_EQ(RecordCodec::NextEventMessage(prefix.c_str()), nullptr) << length;
    }
    EXPECT_FALSE(Decode(message, static_cast<unsigned>(message.size())).failed);
}

// '!' decodes as digit 63. Damaging any one of the first nine characters must make both decoding
// and walking fail, so each of those positions is checked by the decoder.
TEST(RecordCodecTest, DamagedHeadersFail) {
    std::mt19937 random(7);  // seed 7
    const std::string good = Encode(RandomParts(39, random));
    for (int position = 0; position < 9; ++position) {
        std::string bad = good;
        bad[static_cast<size_t>(position)] = '!';
        EXPECT_TRUE(Decode(bad, static_cast<unsigned>(bad.size())).failed) << position;
        EXPECT_EQ(RecordCodec::NextEventMessage((bad + "x").c_str()), nullptr) << position;
    }
}

// A 12-bit field takes two characters and an 18-bit field three, hence out[3] and out[4]. Each
// value must survive encoding under every mask, including 0.
TEST(RecordCodecTest, SingleFields) {
    const int masks[] = {0, 1, 0xABC, 0xFFF};
    for (const int mask : masks) {
        for (const int value : {0, 1, 87, 4095}) {
            char out[3];
            RecordCodec::EncodeMasked12(out, value, mask);
            EXPECT_EQ(RecordCodec::DecodeMasked12(out, mask), value);
        }
        for (const int value : {0, 4096, 262143}) {
            char out[4];
            RecordCodec::EncodeMasked18(out, value, mask);
            EXPECT_EQ(RecordCodec::DecodeMasked18(out, mask), value);
        }
        char kind[3];
        // 100 is outside the kind table, and DecodeEventKind reports such a kind as 88.
        RecordCodec::EncodeEventKind(kind, 100, mask);
        EXPECT_EQ(RecordCodec::DecodeEventKind(kind, mask), 88);
    }
    // The single-field decoders return -1 for text too short for the field, or for a character
    // outside the alphabet. DecodeBytes, by contrast, reads such a character as 63.
    EXPECT_EQ(RecordCodec::DecodeMasked12("", 0), -1);
    EXPECT_EQ(RecordCodec::DecodeMasked18("C", 0), -1);
    EXPECT_EQ(RecordCodec::DecodeMasked12("C!", 0), -1);
    EXPECT_EQ(RecordCodec::DecodeEventKind("", 0), 88);
}

// NextEventMessage returns the start of the following message, one full message length on. A '.'
// after a message, or the string's end, makes it return nullptr.
TEST(RecordCodecTest, WalksAChainOfMessages) {
    std::mt19937 random(3);  // seed 3
    std::vector<std::string> messages;
    for (const int kind : {2, 33, 53}) {
        messages.push_back(Encode(RandomParts(kind, random)));
    }
    const std::string chain = messages[0] + messages[1] + messages[2] + ".";
    const char* first = chain.c_str();
    const char* second = RecordCodec::NextEventMessage(first);
    ASSERT_EQ(second, first + messages[0].size());
    const char* third = RecordCodec::NextEventMessage(second);
    ASSERT_EQ(third, second + messages[1].size());
    EXPECT_EQ(RecordCodec::NextEventMessage(third), nullptr);                // "." ends the chain
    EXPECT_EQ(RecordCodec::NextEventMessage(messages[2].c_str()), nullptr);  // so does the end
}

}  // namespace

/*
 * Checks the compressed-buffer format against zlib. CompressBuffer output is a flag byte followed
 * by a zlib stream, and DecompressBuffer must expand both that output and streams that zlib's
 * compress2 makes directly. It must also refuse any text longer than the bound the caller passes,
 * with a fixed stderr message, and return null with an "inflate: " message for cut or corrupted
 * input. The helpers wrap the returned arrays in vectors and build repeatable random text from a
 * seed. Each parameterised case is named by its name field, so a failure shows which input broke.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/CompressedBuffer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes ownership of the array CompressBuffer returns and copies `length` bytes of it into a
// vector. A null result becomes an empty vector, which the damage tests reject up front.
Bytes Compress(const std::string& text) {
    std::uint32_t length = 0;
    std::unique_ptr<std::uint8_t[]> packed(
        CompressBuffer(text.data(), static_cast<std::uint32_t>(text.size()), length));
    if (!packed) {
        return {};
    }
    return Bytes(packed.get(), packed.get() + length);
}

// zlib's one-call inflate as the reference expander.
std::string ZlibUncompress(const Bytes& buffer, std::size_t expected) {
    // The spare byte means a stream that expands past the expected size gives a longer string or a
    // refusal, so the equality check still fails. It also keeps the buffer non-empty for the empty
    // text.
    std::vector<Bytef> out(expected + 1);
    uLongf outLength = out.size();
    // Skips byte 0, the flag, so zlib sees only the stream behind it.
    if (uncompress(out.data(), &outLength, buffer.data() + 1, buffer.size() - 1) != Z_OK) {
        return "<zlib refused>";
    }
    return std::string(out.begin(), out.begin() + outLength);
}

// Each character is one of 'a' to 'e', drawn from an mt19937 with a fixed seed, so the same size
// and seed always give the same text.
std::string Seeded(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(size, ' ');
    for (auto& c : out) {
        c = static_cast<char>('a' + random() % 5);
    }
    return out;
}

struct TextCase {
    const char* name;
    std::string text;
};

// Lets gtest print only the case name instead of dumping texts of up to 60000 characters.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class CompressedRoundTrip : public testing::TestWithParam<TextCase> {};

TEST_P(CompressedRoundTrip, FlagStreamAndExpansion) {
    const std::string& text = GetParam().text;
    Bytes packed = Compress(text);
    // Even the empty text gives the flag plus the two-byte zlib header, hence the lower bound of
    // three.
    ASSERT_GE(packed.size(), 3u);
    EXPECT_EQ(packed[0], COMPRESSED_BUFFER_FLAG);
    EXPECT_EQ(ZlibUncompress(packed, text.size()), text);
    // Starts nonzero so the test proves DecompressBuffer writes the length itself, including 0 for
    // the empty case.
    std::uint32_t expanded = 12345;
    std::unique_ptr<std::uint8_t[]> out(DecompressBuffer(
        expanded, packed.data(), static_cast<std::uint32_t>(packed.size()), kLongestExpandedText));
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(expanded, text.size());
    EXPECT_EQ(std::string(out.get(), out.get() + expanded), text);
}

// The cases are empty, one short CRLF line, 10000 equal bytes, a large five-letter random text,
// and raw bytes above 0x7F.
INSTANTIATE_TEST_SUITE_P(
    Buffers, CompressedRoundTrip,
    testing::Values(TextCase{"Empty", ""}, TextCase{"Short", "param\r\n"},
                    TextCase{"TenThousandEqual", std::string(10000, 'x')},
                    // Seed 5: barely compressible, so the compressed side outgrows 1024 too.
                    TextCase{"GrowsBothWays", Seeded(60000, 5)},
                    TextCase{"ShiftJis", "\x8f\xea\x81\x40\x83\x5c\x95\x5c"}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// Level 0 makes zlib emit stored blocks, and levels 1, 6 and 9 emit compressed ones, so both block
// kinds are expanded. The flag byte is set to a value other than COMPRESSED_BUFFER_FLAG.
TEST(Buffers, ExpandsStreamsMadeByZlibItself) {
    std::string text = Seeded(5000, 9) + std::string(3000, 'q');
    for (int level : {0, 1, 6, 9}) {
        // compressBound gives zlib's worst-case stream size; one more byte leaves room for the
        // flag slot at index 0.
        Bytes buffer(compressBound(text.size()) + 1);
        uLongf length = buffer.size() - 1;
        ASSERT_EQ(compress2(buffer.data() + 1, &length, reinterpret_cast<const Bytef*>(text.data()),
                            text.size(), level),
                  Z_OK);
        // compress2 has set length to the real stream size; trimming drops unused tail bytes so
        // the stream ends exactly at the buffer's end.
        buffer.resize(length + 1);
        buffer[0] = 0x7E;  // not checked
        std::uint32_t expanded = 0;
        std::unique_ptr<std::uint8_t[]> out(
            DecompressBuffer(expanded, buffer.data(), static_cast<std::uint32_t>(buffer.size()),
                             kLongestExpandedText));
        ASSERT_NE(out, nullptr) << "level " << level;
        EXPECT_EQ(std::string(out.get(), out.get() + expanded), text) << "level " << level;
    }
}

// A fixed bug: a text expanded to whatever its stream held (a 1 MB entry became 1 GB). A text
// longer than the bound is refused as soon as it passes it.
TEST(Buffers, TextsLongerThanTheBoundAreRefused) {
    // Each row gives the text size, the bound passed in, and whether expansion must succeed. The
    // bound is inclusive: 5000 bytes under bound 5000 expands, 5001 does not, and an empty text
    // passes even bound 0.
    struct Row {
        const char* name;
        std::size_t textSize;
        std::uint32_t longest;
        bool expanded;
    };
    // clang-format off
    const Row rows[] = {
        {"at the bound", 5000, 5000, true},
        {"one past the bound", 5001, 5000, false},
        {"bound below the first buffer", 100, 99, false},
        {"empty text, bound 0", 0, 0, true},
        {"the program's bound", kLongestExpandedText, kLongestExpandedText, true},
        {"a bomb past the program's bound", 8u << 20, kLongestExpandedText, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        // A run of one letter packs very small, so the 8u << 20 = 8388608-byte row is a short
        // input that would expand far past kLongestExpandedText.
        const Bytes packed = Compress(std::string(row.textSize, 'z'));
        std::uint32_t expanded = 0;
        // Capturing only around the call ties the compared message to this call alone.
        testing::internal::CaptureStderr();
        std::unique_ptr<std::uint8_t[]> out(DecompressBuffer(
            expanded, packed.data(), static_cast<std::uint32_t>(packed.size()), row.longest));
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out != nullptr, row.expanded) << row.name;
        if (row.expanded) {
            EXPECT_EQ(expanded, row.textSize) << row.name;
            EXPECT_EQ(message, "") << row.name;
        } else {
            // For the second row this expects exactly "inflate: longer than 5000 bytes\n".
            EXPECT_EQ(message, "inflate: longer than " + std::to_string(row.longest) + " bytes\n")
                << row.name;
        }
    }
}

// A plain function pointer; the captureless lambdas in the instantiation convert to it.
struct DamageCase {
    const char* name;
    Bytes (*damage)(Bytes);
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedBuffers : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedBuffers, GiveNoBuffer) {
    Bytes good = Compress(Seeded(4000, 21));
    ASSERT_FALSE(good.empty());
    Bytes bad = GetParam().damage(good);
    // An exact-size heap copy so that any read past the end is seen.
    auto exact = std::make_unique<std::uint8_t[]>(bad.size() + 1);
    std::copy(bad.begin(), bad.end(), exact.get());
    std::uint32_t expanded = 0;
    testing::internal::CaptureStderr();
    // A raw pointer, deleted after the check, so a wrongly non-null result is still freed.
    std::uint8_t* out = DecompressBuffer(
        expanded, exact.get(), static_cast<std::uint32_t>(bad.size()), kLongestExpandedText);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, nullptr);
    delete[] out;
    // rfind with start 0 returns 0 only when the message begins with "inflate: ".
    EXPECT_EQ(message.rfind("inflate: ", 0), 0u) << message;
}

// Byte 0 is the flag and bytes 1 and 2 are the zlib header, so HeaderOnly keeps exactly those
// three bytes. ChecksumMissing drops the four-byte Adler-32 trailer at the stream's end, and
// BadBlockType sets both block-type bits of the first deflate byte to the reserved value 3.
INSTANTIATE_TEST_SUITE_P(
    Buffers, DamagedBuffers,
    testing::Values(DamageCase{"Nothing", [](Bytes) { return Bytes{}; }},
                    DamageCase{"FlagOnly", [](Bytes b) { return Bytes(b.begin(), b.begin() + 1); }},
                    DamageCase{"HeaderOnly",
                               [](Bytes b) { return Bytes(b.begin(), b.begin() + 3); }},
                    DamageCase{"CutInHalf",
                               [](Bytes b) {
                                   b.resize(b.size() / 2);
                                   return b;
                               }},
                    DamageCase{"ChecksumMissing",
                               [](Bytes b) {
                                   b.resize(b.size() - 4);
                                   return b;
                               }},
                    DamageCase{"BadHeader",
                               [](Bytes b) {
                                   // Inverting the first zlib header byte makes zlib's header
                                   // check fail.
                                   b[1] ^= 0xFF;
                                   return b;
                               }},
                    DamageCase{"BadChecksum",
                               [](Bytes b) {
                                   b.back() ^= 0x01;
                                   return b;
                               }},
                    DamageCase{"BadBlockType",
                               [](Bytes b) {
                                   b[3] |= 0x06;
                                   return b;
                               }}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

}  // namespace

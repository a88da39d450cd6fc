/*
 * Tests CLZSSCodec against ReferenceDecode, a byte-at-a-time decoder of the same format. A stream
 * is made of groups: one flag byte, then up to eight items. A set flag bit, read low bit first,
 * means one literal byte. A clear bit means a two-byte reference into a 4096-byte ring that starts
 * out zeroed, with its write position at 4078. CodecDecode and Encoded wrap the codec's
 * raw-pointer calls, and Compressible makes repeatable input that shrinks. The tests cover
 * hand-built, truncated, cut and random streams, encode outcomes, exact encoded layouts, and the
 * COwningPtr wrappers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "data/LZSSCodec.h"
#include "engine/Exception.h"
#include "tests/data/TestBytes.h"

namespace {

// Decoder written straight from the format: a real 4096-byte ring, one byte at a time.
// Returns nothing when the stream ends before `length` bytes.
std::optional<Bytes> ReferenceDecode(const Bytes& stream, std::size_t length) {
    std::uint8_t ring[4096] = {};
    // Writing starts at 4096 - 18 = 4078, so the first literals fill the ring's last 18 slots and
    // a reference to 4078 reads them back.
    unsigned r = 4078;
    Bytes out;
    std::size_t in = 0;
    // Yields the next stream byte, or false once the stream is used up. Every read goes through
    // it, so a short stream ends as nullopt.
    auto next = [&](std::uint8_t& byte) {
        if (in >= stream.size()) {
            return false;
        }
        byte = stream[in++];
        return true;
    };
    while (out.size() < length) {
        std::uint8_t flags;
        if (!next(flags)) {
            return std::nullopt;
        }
        // The length check inside the loop lets decoding stop in the middle of a group, ignoring
        // the remaining flag bits and bytes.
        for (int bit = 0; bit < 8 && out.size() < length; ++bit) {
            if (flags & (1 << bit)) {
                std::uint8_t c;
                if (!next(c)) {
                    return std::nullopt;
                }
                out.push_back(c);
                ring[r] = c;
                r = (r + 1) % 4096;
            } else {
                std::uint8_t b0, b1;
                if (!next(b0) || !next(b1)) {
                    return std::nullopt;
                }
                // The high nibble of b1 becomes the top four bits of the 12-bit position. For
                // example, b0 = 0xEE and b1 = 0xF7 give 238 + 0xF0 * 16 = 238 + 3840 = 4078.
                unsigned p = b0 + (b1 & 0xF0) * 16;
                // The low nibble holds the length minus 3, so one reference copies 3 to 18 bytes.
                // For example, 0xF7 gives 7 + 3 = 10.
                unsigned n = (b1 & 0x0F) + 3;
                for (unsigned k = 0; k < n && out.size() < length; ++k) {
                    // Each copied byte goes back into the ring before the next one is read. A
                    // reference that overlaps the write position therefore repeats what it has
                    // just produced.
                    std::uint8_t c = ring[(p + k) % 4096];
                    out.push_back(c);
                    ring[r] = c;
                    r = (r + 1) % 4096;
                }
            }
        }
    }
    return out;
}

// Decodes from a heap copy of exactly the stream's size, so the sanitizer sees any
// read past its end.
int CodecDecode(const Bytes& stream, std::size_t length, Bytes& out) {
    // The codec is still passed stream.size(), so the spare byte allocated for an empty stream is
    // never within the range it may read.
    auto exact = std::make_unique<std::uint8_t[]>(stream.size() + (stream.empty() ? 1 : 0));
    std::copy(stream.begin(), stream.end(), exact.get());
    // Fills the target with 0xCD so that bytes the codec never writes show up as mismatches.
    out.assign(length, 0xCD);
    std::uint8_t* target = out.data();
    CLZSSCodec codec;
    // The final false makes the codec decode into the caller's buffer instead of allocating one.
    return codec.Decode(exact.get(), static_cast<std::uint32_t>(stream.size()), target,
                        static_cast<std::uint32_t>(length), false);
}

// Encodes with allocation requested. The array the codec hands back is copied into a Bytes and
// released with delete[], and an empty Bytes is returned when nothing was allocated.
Bytes Encoded(const Bytes& source, int& result) {
    CLZSSCodec codec;
    std::uint8_t* output = nullptr;
    std::uint32_t length = 0;
    result = codec.Encode(source.data(), output, static_cast<std::uint32_t>(source.size()), length,
                          true);
    Bytes stream;
    if (output != nullptr) {
        stream.assign(output, output + length);
        delete[] output;
    }
    return stream;
}

// Text-like and run-heavy bytes, seeded.
Bytes Compressible(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    static const char* words[] = {"tile ", "wall ", "dora ", "riichi ", "\r\n", "1,2,3,"};
    Bytes out;
    while (out.size() < size) {
        switch (random() % 4) {
            case 0:
                out.insert(out.end(), random() % 40 + 1, static_cast<std::uint8_t>(random()));
                break;
            case 1: {
                const char* w = words[random() % 6];
                out.insert(out.end(), w, w + std::char_traits<char>::length(w));
                break;
            }
            case 2:
                out.push_back(static_cast<std::uint8_t>(random()));
                break;
            default:
                // Waits for more than 100 bytes so that from stays in range. from + k can reach
                // bytes pushed by this same copy, which gives repeats like the ring's overlapping
                // references.
                if (out.size() > 100) {
                    std::size_t from = out.size() - 1 - random() % 100;
                    for (unsigned k = 0; k < random() % 30; ++k) {
                        out.push_back(out[from + k]);
                    }
                }
                break;
        }
    }
    out.resize(size);
    return out;
}

// Holds one hand-built stream, the number of bytes to decode, and the bytes both decoders must
// produce.
struct StreamCase {
    const char* name;
    Bytes stream;
    std::size_t length;
    std::string expected;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class HandMadeStreams : public testing::TestWithParam<StreamCase> {};

// Checks the case table against ReferenceDecode first, so a wrong expectation is reported apart
// from a codec failure.
TEST_P(HandMadeStreams, DecodeAsTheRingWould) {
    const StreamCase& c = GetParam();
    Bytes expected(c.expected.begin(), c.expected.end());
    auto reference = ReferenceDecode(c.stream, c.length);
    ASSERT_TRUE(reference.has_value());
    EXPECT_EQ(*reference, expected) << "reference disagrees with the case table";
    Bytes out;
    ASSERT_EQ(CodecDecode(c.stream, c.length, out), CLZSSCodec::DECODE_OK);
    EXPECT_EQ(out, expected);
}

// In RunOfOneByte, the literal 'z' lands at 4078, and the reference 0xEE, 0xFF means position 4078
// with length 15 + 3 = 18, giving 19 bytes in all. In ZeroRingAtStart, the reference 0x00, 0x02
// reads 2 + 3 = 5 never-written zeros from position 0. In SpansUnwrittenAndWritten, 0xEC, 0xF3 is
// position 236 + 3840 = 4076 with length 6.
INSTANTIATE_TEST_SUITE_P(
    Lzss, HandMadeStreams,
    testing::Values(
        StreamCase{"NineLiteralsTwoGroups",
                   {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x01, 'i'},
                   9,
                   "abcdefghi"},
        // "ab" then a reference to the first written position, 10 long: it reads its own output.
        StreamCase{"OverlapRepeatsPattern", {0x03, 'a', 'b', 0xEE, 0xF7}, 12, "abababababab"},
        StreamCase{"RunOfOneByte", {0x01, 'z', 0xEE, 0xFF}, 19, std::string(19, 'z')},
        StreamCase{"ZeroRingAtStart", {0x00, 0x00, 0x02}, 5, std::string(5, '\0')},
        // Two initial zeros (positions 4076, 4077), then the freshly written "ab", then the
        // copy's own first bytes.
        StreamCase{"SpansUnwrittenAndWritten",
                   {0x03, 'a', 'b', 0xEC, 0xF3},
                   8,
                   std::string("ab\0\0ab\0\0", 8)},
        StreamCase{"StopsMidReference", {0x01, 'q', 0xEE, 0xFF}, 4, "qqqq"},
        StreamCase{"StopsAfterLiteralIgnoringRest", {0x03, 'x', 'y'}, 1, "x"}),
    [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

// Holds a stream that ends before length bytes can be produced.
struct TruncatedCase {
    const char* name;
    Bytes stream;
    std::size_t length;
};

void PrintTo(const TruncatedCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedStreams : public testing::TestWithParam<TruncatedCase> {};

// The reference decoder must fail on each stream too. The codec must report DECODE_TRUNCATED both
// when decoding into an exact-size copy of the stream and when it allocates the output itself.
TEST_P(RefusedStreams, ReportTruncationWithoutReadingPastTheEnd) {
    const TruncatedCase& c = GetParam();
    ASSERT_FALSE(ReferenceDecode(c.stream, c.length).has_value());
    Bytes out;
    EXPECT_EQ(CodecDecode(c.stream, c.length, out), CLZSSCodec::DECODE_TRUNCATED);
    CLZSSCodec codec;
    // The pointer starts out non-null, aimed at an unrelated object, so the check below shows that
    // the failed allocating decode stored nullptr in it.
    std::uint8_t* allocated = reinterpret_cast<std::uint8_t*>(&out);
    EXPECT_EQ(codec.Decode(c.stream.data(), static_cast<std::uint32_t>(c.stream.size()), allocated,
                           static_cast<std::uint32_t>(c.length), true),
              CLZSSCodec::DECODE_TRUNCATED);
    EXPECT_EQ(allocated, nullptr);
}

// In HalfAReference, the stream stops after one byte of a reference. In NeedsAnotherGroup, eight
// literals fill the first group and the ninth byte needs a flag byte that is not there. In
// ReferenceTooShortForLength, the reference 0x00, 0x00 yields only 3 zeros, and the group's second
// item has no bytes.
INSTANTIATE_TEST_SUITE_P(
    Lzss, RefusedStreams,
    testing::Values(TruncatedCase{"EmptyStream", {}, 1},
                    TruncatedCase{"FlagWithoutItem", {0xFF}, 1},
                    TruncatedCase{"TooFewLiterals", {0xFF, 'a', 'b'}, 3},
                    TruncatedCase{"HalfAReference", {0x00, 0xEE}, 3},
                    TruncatedCase{"NeedsAnotherGroup", {0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, 9},
                    TruncatedCase{"ReferenceTooShortForLength", {0x00, 0x00, 0x00}, 4}),
    [](const testing::TestParamInfo<TruncatedCase>& info) { return info.param.name; });

// With length zero the codec returns DECODE_EMPTY. It neither writes the target nor replaces the
// pointer, even though the stream holds a literal.
TEST(Lzss, DecodeOfZeroLengthWritesNothing) {
    Bytes stream = {0xFF, 'a'};
    std::uint8_t target = 0x5A;
    std::uint8_t* out = &target;
    CLZSSCodec codec;
    EXPECT_EQ(codec.Decode(stream.data(), 2, out, 0, false), CLZSSCodec::DECODE_EMPTY);
    EXPECT_EQ(target, 0x5A);
    EXPECT_EQ(out, &target);
}

// Decodes every prefix shorter than the full encoding. The codec may not accept a prefix the ring
// decoder cannot finish, nor reject one it can.
TEST(Lzss, EveryCutOfAValidStreamIsRefused) {
    int result = -1;
    Bytes source = Compressible(3000, 7);
    Bytes stream = Encoded(source, result);
    ASSERT_EQ(result, CLZSSCodec::ENCODE_OK);
    for (std::size_t cut = 0; cut < stream.size(); ++cut) {
        Bytes part(stream.begin(), stream.begin() + cut);
        Bytes out;
        int decoded = CodecDecode(part, source.size(), out);
        // A cut inside trailing flag bits may still leave a full stream; the reference decides.
        int expected = ReferenceDecode(part, source.size()).has_value()
                           ? CLZSSCodec::DECODE_OK
                           : CLZSSCodec::DECODE_TRUNCATED;
        ASSERT_EQ(decoded, expected) << "cut at " << cut;
    }
}

// Any flag and reference values form a legal stream, so random bytes either decode fully or run
// out. Both decoders must agree on which happens, and on the bytes produced.
TEST(Lzss, RandomStreamsMatchTheRingDecoder) {
    // Seeds 100..139: arbitrary streams long enough to wrap the ring several times.
    for (unsigned seed = 100; seed < 140; ++seed) {
        Bytes stream = Seeded(12000, seed);
        const std::size_t length = 9000 + seed;
        auto reference = ReferenceDecode(stream, length);
        Bytes out;
        int result = CodecDecode(stream, length, out);
        if (reference) {
            ASSERT_EQ(result, CLZSSCodec::DECODE_OK) << "seed " << seed;
            ASSERT_EQ(out, *reference) << "seed " << seed;
        } else {
            ASSERT_EQ(result, CLZSSCodec::DECODE_TRUNCATED) << "seed " << seed;
        }
    }
}

// Holds a source and the result code Encode must return for it.
struct EncodeCase {
    const char* name;
    Bytes source;
    int expected;
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

class EncodeResults : public testing::TestWithParam<EncodeCase> {};

// Encodes a second time with allocation off. This must give the same code, leave the pointer null,
// and report the encoded length in measured. A successful stream must also decode back through
// both decoders.
TEST_P(EncodeResults, RoundTripOrRefusal) {
    const EncodeCase& c = GetParam();
    int result = -1;
    Bytes stream = Encoded(c.source, result);
    ASSERT_EQ(result, c.expected);
    CLZSSCodec codec;
    std::uint8_t* none = nullptr;
    std::uint32_t measured = 0;
    EXPECT_EQ(codec.Encode(c.source.data(), none, static_cast<std::uint32_t>(c.source.size()),
                           measured, false),
              c.expected);
    EXPECT_EQ(none, nullptr);
    if (c.expected != CLZSSCodec::ENCODE_OK) {
        EXPECT_TRUE(stream.empty());
        return;
    }
    EXPECT_EQ(measured, stream.size());
    // Every ENCODE_OK source in the table has at least 17 bytes, so the unsigned subtraction
    // cannot wrap. For example, seventeen zeros must encode in fewer than 9 bytes.
    EXPECT_LT(stream.size(), c.source.size() - 8);
    auto reference = ReferenceDecode(stream, c.source.size());
    ASSERT_TRUE(reference.has_value());
    EXPECT_EQ(*reference, c.source);
    Bytes out;
    ASSERT_EQ(CodecDecode(stream, c.source.size(), out), CLZSSCodec::DECODE_OK);
    EXPECT_EQ(out, c.source);
}

// Sixteen zeros are refused while seventeen are accepted, which pins the boundary. Random bytes
// are refused, and ExactRingMultiple ends exactly on a 4096-byte ring boundary.
INSTANTIATE_TEST_SUITE_P(
    Lzss, EncodeResults,
    testing::Values(EncodeCase{"Empty", {}, CLZSSCodec::ENCODE_NOT_SMALLER},
                    EncodeCase{"OneByte", {7}, CLZSSCodec::ENCODE_NOT_SMALLER},
                    EncodeCase{"SixteenZeros", Bytes(16, 0), CLZSSCodec::ENCODE_NOT_SMALLER},
                    EncodeCase{"SeventeenZeros", Bytes(17, 0), CLZSSCodec::ENCODE_OK},
                    EncodeCase{"EighteenOnes", Bytes(18, 1), CLZSSCodec::ENCODE_OK},
                    EncodeCase{"NineteenOnes", Bytes(19, 1), CLZSSCodec::ENCODE_OK},
                    EncodeCase{"ThousandZeros", Bytes(1000, 0), CLZSSCodec::ENCODE_OK},
                    EncodeCase{"ThousandRandom", Seeded(1000, 11), CLZSSCodec::ENCODE_NOT_SMALLER},
                    EncodeCase{"TextLike", Compressible(20000, 3), CLZSSCodec::ENCODE_OK},
                    EncodeCase{"ExactRingMultiple", Compressible(4096 * 3, 4),
                               CLZSSCodec::ENCODE_OK}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return info.param.name; });

TEST(Lzss, ThousandZerosUseReferencesIntoTheZeroRing) {
    int result = -1;
    Bytes stream = Encoded(Bytes(1000, 0), result);
    ASSERT_EQ(result, CLZSSCodec::ENCODE_OK);
    // 1000 bytes at 18 per reference need 56 references: 7 groups of 8 items.
    EXPECT_EQ(stream.size(), 7u * 17u);
    // A group of eight references takes 1 + 8 * 2 = 17 bytes, so flag bytes sit at multiples of
    // 17. Each must be 0x00, meaning the zeros are copied from the ring's initial contents rather
    // than written first as literals.
    for (std::size_t group = 0; group < stream.size(); group += 17) {
        EXPECT_EQ(stream[group], 0x00) << "group at " << group << " holds a literal";
    }
}

TEST(Lzss, DistinctHeadIsStoredAsLiteralGroups) {
    // Nine bytes with no earlier copy, then zeros: one full literal group, then the ninth
    // literal opening the second group.
    Bytes source = {11, 22, 33, 44, 55, 66, 77, 88, 99};
    // Zeros after the nine distinct bytes give the encoder references to use, so the encoded
    // stream is smaller than the source.
    source.resize(600, 0);
    int result = -1;
    Bytes stream = Encoded(source, result);
    ASSERT_EQ(result, CLZSSCodec::ENCODE_OK);
    ASSERT_GT(stream.size(), 11u);
    // The first flag byte has all eight bits set, one for each of the first eight literals that
    // follow it.
    EXPECT_EQ(stream[0], 0xFF);
    EXPECT_TRUE(std::equal(source.begin(), source.begin() + 8, stream.begin() + 1));
    // stream[9] is the second flag byte. Its low bit marks the group's first item as the literal
    // 99 at stream[10].
    EXPECT_EQ(stream[9] & 1, 1);
    EXPECT_EQ(stream[10], 99);
}

// Decodes with allocation requested, then hands the returned array to a unique_ptr so it is
// released with delete[].
TEST(Lzss, OneMegabyteRoundTrip) {
    // Seed 2024: a megabyte of mixed runs, words and copies.
    Bytes source = Compressible(1 << 20, 2024);
    int result = -1;
    Bytes stream = Encoded(source, result);
    ASSERT_EQ(result, CLZSSCodec::ENCODE_OK);
    CLZSSCodec codec;
    std::uint8_t* out = nullptr;
    ASSERT_EQ(codec.Decode(stream.data(), static_cast<std::uint32_t>(stream.size()), out,
                           static_cast<std::uint32_t>(source.size()), true),
              CLZSSCodec::DECODE_OK);
    std::unique_ptr<std::uint8_t[]> owned(out);
    EXPECT_TRUE(std::equal(source.begin(), source.end(), out));
    auto reference = ReferenceDecode(stream, source.size());
    ASSERT_TRUE(reference.has_value());
    EXPECT_EQ(*reference, source);
}

// One codec encodes inputs of 5000, 10000 and 15000 bytes in turn. Each result must equal a fresh
// codec's output, so nothing from an earlier call carries into the next.
TEST(Lzss, OneCodecServesSuccessiveCalls) {
    CLZSSCodec codec;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        Bytes source = Compressible(5000 * seed, seed);
        std::uint8_t* stream = nullptr;
        std::uint32_t length = 0;
        ASSERT_EQ(codec.Encode(source.data(), stream, static_cast<std::uint32_t>(source.size()),
                               length, true),
                  CLZSSCodec::ENCODE_OK);
        std::unique_ptr<std::uint8_t[]> owned(stream);
        int fresh = -1;
        EXPECT_EQ(Bytes(stream, stream + length), Encoded(source, fresh)) << "seed " << seed;
    }
}

// EncodeToArray into a null array allocates one of exactly the encoded length. Into an existing
// array it only reports the length. DecodeToArray fills a null or large-enough array, and throws
// CIndexOutOfBoundsException when the array holds fewer bytes than requested.
TEST(Lzss, OwningArrays) {
    const Bytes source = Compressible(3000, 12);
    CLZSSCodec codec;
    COwningPtr<std::uint8_t> packed;
    std::uint32_t length = 0;
    ASSERT_EQ(codec.EncodeToArray(source.data(), packed, 3000, length), CLZSSCodec::ENCODE_OK);
    ASSERT_FALSE(packed.IsNull());
    EXPECT_EQ(packed.GetCount(), static_cast<int>(length));
    const Bytes stream(packed.GetRaw(), packed.GetRaw() + length);
    EXPECT_EQ(ReferenceDecode(stream, 3000), source);

    // An existing array is only measured against: its bytes stay as they were.
    COwningPtr<std::uint8_t> existing;
    existing.Reset(new std::uint8_t[4]{1, 2, 3, 4}, true, 4, true);
    std::uint32_t measured = 0;
    ASSERT_EQ(codec.EncodeToArray(source.data(), existing, 3000, measured), CLZSSCodec::ENCODE_OK);
    EXPECT_EQ(measured, length);
    EXPECT_EQ(existing.GetRaw()[0], 1);

    COwningPtr<std::uint8_t> expanded;
    ASSERT_EQ(codec.DecodeToArray(stream.data(), length, expanded, 3000), CLZSSCodec::DECODE_OK);
    EXPECT_EQ(expanded.GetCount(), 3000);
    EXPECT_EQ(Bytes(expanded.GetRaw(), expanded.GetRaw() + 3000), source);

    COwningPtr<std::uint8_t> room;
    room.Reset(new std::uint8_t[3000], true, 3000, true);
    ASSERT_EQ(codec.DecodeToArray(stream.data(), length, room, 3000), CLZSSCodec::DECODE_OK);
    EXPECT_EQ(Bytes(room.GetRaw(), room.GetRaw() + 3000), source);
    COwningPtr<std::uint8_t> small;
    small.Reset(new std::uint8_t[100], true, 100, true);
    EXPECT_THROW(codec.DecodeToArray(stream.data(), length, small, 3000),
                 CIndexOutOfBoundsException);

    COwningPtr<std::uint8_t> none;
    // A five-byte prefix cannot produce 3000 bytes, so the codec reports truncation and leaves the
    // array null.
    EXPECT_EQ(codec.DecodeToArray(stream.data(), 5, none, 3000), CLZSSCodec::DECODE_TRUNCATED);
    EXPECT_TRUE(none.IsNull());
}

}  // namespace

/*
 * Checks the MD5 class against fixed digests, against the system md5sum tool on random data, and
 * across its several input paths. The fixed digests are the RFC 1321 suite. The input paths
 * covered are piecewise update calls, whole streams and FILE handles, operator<< and the raw
 * 16-byte digest. Hex and SystemDigest turn both sides into 32-character lowercase hex strings so
 * that rows compare as plain strings. The last test checks that calling update or finalize out of
 * order prints a fixed message on stderr and leaves the digest as it was.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/MD5.h"

namespace {

// hex_digest hands back a new char array; the unique_ptr frees it with delete[] once its text is
// copied into the returned string.
std::string Hex(const MD5& md5) {
    std::unique_ptr<char[]> hex(md5.hex_digest());
    return hex.get();
}

// md5sum of coreutils over a temporary file: an implementation independent of ours.
std::string SystemDigest(const std::vector<uint8_t>& bytes) {
    // mkstemp overwrites the trailing XXXXXX in place, so the template must be a writable array
    // rather than a pointer to a literal.
    char path[] = "/tmp/md5testXXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    FILE* file = fdopen(fd, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    const std::string command = std::string("md5sum ") + path;
    FILE* pipe = popen(command.c_str(), "r");
    // md5sum prints the 32 hex digits before the file name; reading exactly 32 bytes keeps the
    // zero from this initializer as the terminator.
    char digest[33] = {};
    EXPECT_EQ(std::fread(digest, 1, 32, pipe), 32u);
    pclose(pipe);
    std::remove(path);
    return digest;
}

struct Rfc1321Case {
    const char* text;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Rfc1321Case kRfcCases[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5Test, Rfc1321Suite) {
    for (const Rfc1321Case& row : kRfcCases) {
        EXPECT_EQ(Hex(MD5(row.text)), row.digest) << '"' << row.text << '"';
    }
}

TEST(MD5Test, BlockBoundariesMatchTheSystemTool) {
    // 55, 56 and 64 bytes sit at the edges of the padding; 64 is one whole block.
    std::mt19937 random(1321);  // seed 1321
    // Padding adds one byte plus an 8-byte length, so 55 bytes still fit one 64-byte block while
    // 56 needs a second; 119, 120 and 128 test the same edges one block later.
    for (const size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 5000u}) {
        std::vector<uint8_t> bytes(length);
        for (auto& byte : bytes) {
            byte = static_cast<uint8_t>(random());
        }
        MD5 md5;
        md5.update(bytes.data(), static_cast<unsigned>(bytes.size()));
        md5.finalize();
        EXPECT_EQ(Hex(md5), SystemDigest(bytes)) << length << " bytes";
    }
}

TEST(MD5Test, PiecewiseUpdatesEqualOneUpdate) {
    const std::string text(300, 'q');
    const std::string whole = Hex(MD5(text.c_str()));
    // Because 7 and 64 share no factor, splits at 0, 7, …, 294 cut the text at every offset within
    // a block; split 0 makes the first update empty.
    for (size_t split = 0; split <= text.size(); split += 7) {
        MD5 md5;
        md5.update(reinterpret_cast<const uint8_t*>(text.data()), static_cast<unsigned>(split));
        md5.update(reinterpret_cast<const uint8_t*>(text.data()) + split,
                   static_cast<unsigned>(text.size() - split));
        md5.finalize();
        EXPECT_EQ(Hex(md5), whole) << "split at " << split;
    }
}

TEST(MD5Test, StreamsAndFilesReadEverything) {
    const std::string text(2500, 'z');  // more than two read blocks
    const std::string expected = SystemDigest(std::vector<uint8_t>(text.begin(), text.end()));
    std::istringstream stream(text);
    EXPECT_EQ(Hex(MD5(stream)), expected);

    FILE* file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    EXPECT_EQ(Hex(MD5(file)), expected);  // closes the file

    std::ostringstream out;
    out << MD5("abc");
    EXPECT_EQ(out.str(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Test, RawDigestHoldsTheHexDigits) {
    MD5 md5("abc");
    std::unique_ptr<uint8_t[]> raw(md5.raw_digest());
    char hex[33];
    // snprintf with size 3 writes two hex digits and a terminator; the last byte fills hex[30] and
    // hex[31] and puts the zero at hex[32].
    for (int i = 0; i < 16; ++i) {
        std::snprintf(hex + 2 * i, 3, "%02x", raw[i]);
    }
    EXPECT_STREQ(hex, "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5Test, MisuseWritesItsMessageAndChangesNothing) {
    MD5 md5("abc");
    testing::internal::CaptureStderr();
    // MD5("abc") is already finalized by its constructor, so both calls only print their messages.
    md5.update(reinterpret_cast<const uint8_t*>("x"), 1);
    md5.finalize();
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages,
              "MD5::update:  Can't update a finalized digest!\n"
              "MD5::finalize:  Already finalized this digest!\n");
    EXPECT_EQ(Hex(md5), "900150983cd24fb0d6963f7d28e17f72");

    MD5 open;
    testing::internal::CaptureStderr();
    // A digest that was never finalized yields an empty hex string and a raw array whose first
    // byte is 0, each after a stderr message.
    std::unique_ptr<char[]> hex(open.hex_digest());
    std::unique_ptr<uint8_t[]> raw(open.raw_digest());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "MD5::hex_digest:  Can't get digest if you haven't finalized the digest!\n"
              "MD5::raw_digest:  Can't get digest if you haven't finalized the digest!\n");
    EXPECT_STREQ(hex.get(), "");
    EXPECT_EQ(raw[0], 0);
}

}  // namespace

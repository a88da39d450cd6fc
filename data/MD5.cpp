/*
 * Computes an MD5 digest step by step. Init sets the four state words and clears the bit count,
 * buffer and digest. update appends bytes: it collects them in the 64-byte buffer and hands each
 * full block to Transform, which mixes it into state. finalize pads the message, appends its bit
 * length and writes state into digest. The file, stream and text constructors finish the digest
 * before they return, and after finalize further update or finalize calls only print an error.
 */
#include "data/MD5.h"

#include <cstring>
#include <iostream>

#include "data/LittleEndian.h"

namespace {

// Additive constants for the 64 steps of Transform, indexed by step number.
constexpr uint32_t kSineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Rotation amounts indexed first by round (step / 16) and then by step % 4, so each round cycles
// through its own four amounts.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// bits must be 1 to 31, which every kShifts value is; a 0 would shift by 32.
uint32_t RotateLeft(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

// Writes byteCount / 4 words, least significant byte first. finalize passes 8 for the two count
// words and 16 for the four state words.
void EncodeWords(uint8_t* out, const uint32_t* words, unsigned byteCount) {
    for (unsigned i = 0; i < byteCount / 4; ++i) {
        WriteLittle32(out + 4 * i, words[i]);
    }
}

}  // namespace

MD5::MD5() {
    Init();
}

MD5::MD5(FILE* file) {
    Init();
    update(file);
    finalize();
}

MD5::MD5(std::istream& stream) {
    Init();
    update(stream);
    finalize();
}

MD5::MD5(std::ifstream& stream) {
    Init();
    update(stream);
    finalize();
}

MD5::MD5(const char* text) {
    Init();
    update(reinterpret_cast<const uint8_t*>(text), static_cast<unsigned>(std::strlen(text)));
    finalize();
}

void MD5::Init() {
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
    count[0] = count[1] = 0;
    std::memset(buffer, 0, sizeof buffer);
    std::memset(digest, 0, sizeof digest);
    finalized = 0;
}

void MD5::update(const uint8_t* data, unsigned length) {
    if (finalized) {
        std::cerr << "MD5::update:  Can't update a finalized digest!" << std::endl;
        return;
    }
    // index is the number of bytes already waiting in buffer: the bit count divided by 8, modulo
    // 64. After 100 bytes, count[0] is 800, 800 >> 3 is 100, and 100 & 63 is 36.
    unsigned index = (count[0] >> 3) & 0x3F;
    // The length in bits is split across the two words: length << 3 goes into the low word, with a
    // carry when it wraps, and length >> 29 goes into the high word. A length of 0x20000000 adds 0
    // to count[0] and 1 to count[1].
    const uint32_t bits = static_cast<uint32_t>(length) << 3;
    count[0] += bits;
    if (count[0] < bits) {
        ++count[1];
    }
    count[1] += static_cast<uint32_t>(length) >> 29;

    const unsigned room = 64 - index;
    unsigned i = 0;
    // The first room bytes complete the buffer, then whole 64-byte blocks are transformed straight
    // from data, and the remaining tail is copied to the start of buffer. With index 36 and length
    // 100, 28 bytes fill the buffer, data+28 is transformed, i becomes 92, and 8 bytes stay
    // buffered.
    if (length >= room) {
        std::memcpy(buffer + index, data, room);
        Transform(buffer);
        for (i = room; i + 63 < length; i += 64) {
            Transform(data + i);
        }
        index = 0;
    }
    if (length > i) {
        std::memcpy(buffer + index, data + i, length - i);
    }
}

// Reads until fread returns 0, then closes the file, so the caller must not use or close it
// afterwards.
void MD5::update(FILE* file) {
    uint8_t block[1024];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        update(block, static_cast<unsigned>(got));
    }
    std::fclose(file);
}

void MD5::update(std::istream& stream) {
    char block[1024];
    // A short final read sets the stream's fail state, but gcount still reports the partial bytes,
    // so they are hashed before the loop ends.
    while (stream.good()) {
        stream.read(block, sizeof block);
        const std::streamsize got = stream.gcount();
        if (got <= 0) {
            break;
        }
        update(reinterpret_cast<const uint8_t*>(block), static_cast<unsigned>(got));
    }
}

void MD5::update(std::ifstream& stream) {
    update(static_cast<std::istream&>(stream));
}

void MD5::finalize() {
    if (finalized) {
        std::cerr << "MD5::finalize:  Already finalized this digest!" << std::endl;
        return;
    }
    // The length is captured before padding, because the padding's own update calls add to count.
    uint8_t bitCount[8];
    EncodeWords(bitCount, count, 8);
    static const uint8_t kPadding[64] = {0x80};
    const unsigned index = (count[0] >> 3) & 0x3F;
    // Pads the buffered length to 56 mod 64 so that the 8 length bytes end a block: index 36 pads
    // 20, index 56 pads 64, and index 0 pads 56. The pad is one 0x80 byte followed by zeros.
    const unsigned padLength = index < 56 ? 56 - index : 120 - index;
    update(kPadding, padLength);
    update(bitCount, 8);
    EncodeWords(digest, state, 16);
    // After the last update the buffer holds only already-transformed bytes, so it is cleared.
    std::memset(buffer, 0, sizeof buffer);
    finalized = 1;
}

uint8_t* MD5::raw_digest() const {
    // An unfinalized object yields 16 zero bytes rather than null.
    uint8_t* out = new uint8_t[16]();
    if (!finalized) {
        std::cerr << "MD5::raw_digest:  Can't get digest if you haven't "
                  << "finalized the digest!" << std::endl;
        return out;
    }
    std::memcpy(out, digest, 16);
    return out;
}

char* MD5::hex_digest() const {
    // Holds two lowercase hex digits per byte plus a NUL. Each snprintf writes a NUL that the next
    // pair overwrites; an unfinalized digest gives an empty string.
    char* out = new char[33]();
    if (!finalized) {
        std::cerr << "MD5::hex_digest:  Can't get digest if you haven't finalized the digest!"
                  << std::endl;
        return out;
    }
    for (int i = 0; i < 16; ++i) {
        std::snprintf(out + 2 * i, 3, "%02x", digest[i]);
    }
    return out;
}

std::ostream& operator<<(std::ostream& stream, const MD5& md5) {
    char* hex = md5.hex_digest();
    stream << hex;
    delete[] hex;
    return stream;
}

// Runs 64 steps in four rounds of 16, each round with its own mixing function and message-word
// order. Round 1 takes word (5*step+1)%16, so step 16 takes word 1; round 2 takes (3*step+5)%16,
// so step 32 takes word 5; round 3 takes 7*step%16, so step 48 takes word 0.
void MD5::Transform(const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = ReadLittle32(block + 4 * i);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int step = 0; step < 64; ++step) {
        const int round = step / 16;
        uint32_t f;
        int word;
        switch (round) {
            case 0:
                f = (b & c) | (~b & d);
                word = step;
                break;
            case 1:
                f = (b & d) | (c & ~d);
                word = (5 * step + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d;
                word = (3 * step + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d);
                word = (7 * step) % 16;
                break;
        }
        const uint32_t next =
            b + RotateLeft(a + f + kSineTable[step] + x[word], kShifts[round][step % 4]);
        // The new value enters b and the other working words shift down one place.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding to the old state, rather than replacing it, chains each block to every earlier one.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#pragma once

#include <cstdint>

#include "data/LittleEndian.h"

// The stored forms of data archives (".qzd") and scrambled loose files ("KPK1"), shared by
// the reader (CDataFile) and the packer (tools/qzdpack) so that the two always agree.
namespace archive_format {

// Scrambled loose file: the tag, then every byte with its halves swapped and XORed with a
// constant whose two halves are equal (so the same step scrambles and unscrambles).
inline constexpr char kLooseTag[4] = {'K', 'P', 'K', '1'};
inline constexpr std::uint8_t kLooseXor = 0x66;

inline std::uint8_t TransformLooseByte(std::uint8_t byte) {
    return static_cast<std::uint8_t>(((byte << 4) | (byte >> 4)) ^ kLooseXor);
}

// Archive header: eight little-endian words.
inline constexpr std::uint32_t kHeaderSize = 32;
inline constexpr std::uint32_t kSeedOffset = 8;
inline constexpr std::uint32_t kNameTableOffset = 12;
inline constexpr std::uint32_t kNameTableSize = 16;
inline constexpr std::uint32_t kIndexTableOffset = 20;
inline constexpr std::uint32_t kIndexTableSize = 24;
// The words the keystream covers, in the order its outputs are used.
inline constexpr std::uint32_t kKeyedWords[6] = {28, 16, 24, 12, 20, 4};

// The header keystream: state = seed ^ kKeyMix, then state = state * kKeyMultiplier +
// kKeyAddend (mod 2^32) per word, each new state XORed into the next keyed word.
inline constexpr std::uint32_t kKeyMultiplier = 0x2C9277B5u;
inline constexpr std::uint32_t kKeyAddend = 0x5D31E8A7u;
inline constexpr std::uint32_t kKeyMix = 0xA7C3D15Eu;

// Tables and entry heads: running XOR whose first key is the low byte of the reference
// length minus kRunningBase; each plain byte becomes the next key (plus its position).
inline constexpr std::uint8_t kRunningBase = 0x3D;
inline constexpr std::uint32_t kScrambledHead = 64;

// Index table rows: offset and size of the entry data.
inline constexpr std::uint32_t kIndexRowSize = 8;
inline constexpr std::uint32_t kLongestName = 1023;
inline constexpr char kNameEnd = '\t';
inline constexpr char kTableEnd = '\n';

// Words 0 and 28 are not read; the packer writes a mark and a format version there.
inline constexpr char kArchiveMark[4] = {'Q', 'Z', 'D', 0x1A};
inline constexpr std::uint32_t kArchiveVersion = 1;

// XORs the keystream into the keyed words of a 32-byte header; the same call scrambles and
// unscrambles, since the seed word itself is stored plain.
inline void ApplyHeaderKey(std::uint8_t* header) {
    std::uint32_t state = ReadLittle32(header + kSeedOffset) ^ kKeyMix;
    for (std::uint32_t offset : kKeyedWords) {
        state = state * kKeyMultiplier + kKeyAddend;
        WriteLittle32(header + offset, ReadLittle32(header + offset) ^ state);
    }
}

// Unscrambles `count` bytes in place with the running XOR of reference length `length`.
inline void UnscrambleRunning(std::uint8_t* bytes, std::uint32_t count, std::uint32_t length) {
    std::uint8_t key = static_cast<std::uint8_t>(length - kRunningBase);
    for (std::uint32_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(bytes[i] ^ static_cast<std::uint8_t>(key + i));
        key = bytes[i];
    }
}

// The inverse of UnscrambleRunning.
inline void ScrambleRunning(std::uint8_t* bytes, std::uint32_t count, std::uint32_t length) {
    std::uint8_t key = static_cast<std::uint8_t>(length - kRunningBase);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t plain = bytes[i];
        bytes[i] = static_cast<std::uint8_t>(plain ^ static_cast<std::uint8_t>(key + i));
        key = plain;
    }
}

}  // namespace archive_format

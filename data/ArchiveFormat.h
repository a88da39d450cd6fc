#pragma once

#include <cstdint>

#include "data/LittleEndian.h"

// The stored forms of data archives (".qzd") and scrambled loose files ("KPK1"), shared by
// the reader (CDataFile) and the packer (tools/qzdpack) so that the two always agree.
namespace archive_format {

// Scrambled loose file: the tag, then every byte with its halves swapped and XORed with a
// constant whose two halves are equal (so the same step scrambles and unscrambles).
inline constexpr char LOOSE_TAG[4] = {'K', 'P', 'K', '1'};
inline constexpr std::uint8_t LOOSE_XOR = 0x66;

inline std::uint8_t TransformLooseByte(std::uint8_t byte) {
    return static_cast<std::uint8_t>(((byte << 4) | (byte >> 4)) ^ LOOSE_XOR);
}

// Archive header: eight little-endian words.
inline constexpr std::uint32_t HEADER_SIZE = 32;
inline constexpr std::uint32_t SEED_OFFSET = 8;
inline constexpr std::uint32_t NAME_TABLE_OFFSET = 12;
inline constexpr std::uint32_t NAME_TABLE_SIZE = 16;
inline constexpr std::uint32_t INDEX_TABLE_OFFSET = 20;
inline constexpr std::uint32_t INDEX_TABLE_SIZE = 24;
// The words the keystream covers, in the order its outputs are used.
inline constexpr std::uint32_t KEYED_WORDS[6] = {28, 16, 24, 12, 20, 4};

// The header keystream: state = seed ^ KEY_MIX, then state = state * KEY_MULTIPLIER +
// KEY_ADDEND (mod 2^32) per word, each new state XORed into the next keyed word.
inline constexpr std::uint32_t KEY_MULTIPLIER = 0x2C9277B5u;
inline constexpr std::uint32_t KEY_ADDEND = 0x5D31E8A7u;
inline constexpr std::uint32_t KEY_MIX = 0xA7C3D15Eu;

// Tables and entry heads: running XOR whose first key is the low byte of the reference
// length minus RUNNING_BASE; each plain byte becomes the next key (plus its position).
inline constexpr std::uint8_t RUNNING_BASE = 0x3D;
inline constexpr std::uint32_t SCRAMBLED_HEAD = 64;

// Index table rows: offset and size of the entry data.
inline constexpr std::uint32_t INDEX_ROW_SIZE = 8;
inline constexpr std::uint32_t LONGEST_NAME = 1023;
inline constexpr char NAME_END = '\t';
inline constexpr char TABLE_END = '\n';

// Words 0 and 28 are not read; the packer writes a mark and a format version there.
inline constexpr char ARCHIVE_MARK[4] = {'Q', 'Z', 'D', 0x1A};
inline constexpr std::uint32_t ARCHIVE_VERSION = 1;

// XORs the keystream into the keyed words of a 32-byte header; the same call scrambles and
// unscrambles, since the seed word itself is stored plain.
inline void ApplyHeaderKey(std::uint8_t* header) {
    std::uint32_t state = ReadLittle32(header + SEED_OFFSET) ^ KEY_MIX;
    for (std::uint32_t offset : KEYED_WORDS) {
        state = state * KEY_MULTIPLIER + KEY_ADDEND;
        WriteLittle32(header + offset, ReadLittle32(header + offset) ^ state);
    }
}

// Unscrambles `count` bytes in place with the running XOR of reference length `length`.
inline void UnscrambleRunning(std::uint8_t* bytes, std::uint32_t count, std::uint32_t length) {
    std::uint8_t key = static_cast<std::uint8_t>(length - RUNNING_BASE);
    for (std::uint32_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(bytes[i] ^ static_cast<std::uint8_t>(key + i));
        key = bytes[i];
    }
}

// The inverse of UnscrambleRunning.
inline void ScrambleRunning(std::uint8_t* bytes, std::uint32_t count, std::uint32_t length) {
    std::uint8_t key = static_cast<std::uint8_t>(length - RUNNING_BASE);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t plain = bytes[i];
        bytes[i] = static_cast<std::uint8_t>(plain ^ static_cast<std::uint8_t>(key + i));
        key = plain;
    }
}

}  // namespace archive_format

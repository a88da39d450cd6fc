#pragma once

#include <cstdint>

// Unsigned words stored least significant byte first, the byte order of every file and
// coded text of the data layer.

inline std::uint32_t ReadLittle32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

inline void WriteLittle32(std::uint8_t* bytes, std::uint32_t value) {
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
    bytes[2] = static_cast<std::uint8_t>(value >> 16);
    bytes[3] = static_cast<std::uint8_t>(value >> 24);
}

inline std::uint64_t ReadLittle64(const std::uint8_t* bytes) {
    return ReadLittle32(bytes) | (static_cast<std::uint64_t>(ReadLittle32(bytes + 4)) << 32);
}

inline void WriteLittle64(std::uint8_t* bytes, std::uint64_t value) {
    WriteLittle32(bytes, static_cast<std::uint32_t>(value));
    WriteLittle32(bytes + 4, static_cast<std::uint32_t>(value >> 32));
}

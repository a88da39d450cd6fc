#pragma once

#include <cstdint>

// A codec that turns one byte buffer into another. The expanded length travels beside the
// compressed bytes; neither form carries a header.
class CCodec {
public:
    virtual ~CCodec() = default;

    // Expands `sourceLength` bytes at `source` into exactly `expandedLength` bytes. With
    // `allocate` set, `output` receives a new array (delete[]); otherwise the bytes go to the
    // caller's buffer at `output`, which holds at least `expandedLength` bytes.
    virtual int Decode(const std::uint8_t* source, std::uint32_t sourceLength,
                       std::uint8_t*& output, std::uint32_t expandedLength, bool allocate) = 0;

    // Compresses `sourceLength` bytes. With `allocate` set, `output` receives a new array
    // (delete[]) holding `compressedLength` bytes; otherwise only the length is measured.
    virtual int Encode(const std::uint8_t* source, std::uint8_t*& output,
                       std::uint32_t sourceLength, std::uint32_t& compressedLength,
                       bool allocate) = 0;
};

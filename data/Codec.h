#pragma once

#include <cstdint>

#include "engine/OwningPtr.h"

// A codec that turns one byte buffer into another. The expanded length travels beside the
// compressed bytes; neither form carries a header.
class CCodec {
public:
    virtual ~CCodec() = default;

    // Decode into an owning byte array: into the array when it exists (it must hold
    // `expandedLength` bytes, else CIndexOutOfBoundsException), otherwise into a new array
    // that `array` adopts.
    virtual int DecodeToArray(const std::uint8_t* source, std::uint32_t sourceLength,
                              COwningPtr<std::uint8_t>& array, std::uint32_t expandedLength) = 0;

    // Expands `sourceLength` bytes at `source` into exactly `expandedLength` bytes. With
    // `allocate` set, `output` receives a new array (delete[]); otherwise the bytes go to the
    // caller's buffer at `output`, which holds at least `expandedLength` bytes.
    virtual int Decode(const std::uint8_t* source, std::uint32_t sourceLength,
                       std::uint8_t*& output, std::uint32_t expandedLength, bool allocate) = 0;

    // Encode into an owning byte array: an existing array only has the length measured;
    // an empty one adopts the new compressed bytes.
    virtual int EncodeToArray(const std::uint8_t* source, COwningPtr<std::uint8_t>& array,
                              std::uint32_t sourceLength, std::uint32_t& compressedLength) = 0;

    // Compresses `sourceLength` bytes. With `allocate` set, `output` receives a new array
    // (delete[]) holding `compressedLength` bytes; otherwise only the length is measured.
    virtual int Encode(const std::uint8_t* source, std::uint8_t*& output,
                       std::uint32_t sourceLength, std::uint32_t& compressedLength,
                       bool allocate) = 0;
};

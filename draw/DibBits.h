#pragma once

#include <cstddef>
#include <cstdint>

#include "draw/DeviceContext.h"

// The fields of a device-independent bitmap's info header (40 bytes or more, little-endian).
struct DibHeader {
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;  // negative: rows run top-down
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
};

enum DibCompression : uint32_t {
    BI_RGB = 0,
    BI_BITFIELDS = 3,
};

// Reads an info header; false when fewer than 40 bytes are there or it says it is shorter.
bool ReadDibHeader(const uint8_t* header, size_t available, DibHeader& out);

// The bytes of bits a bitmap of this header needs to be drawn, 0 for a format DrawDibBits does
// not draw (compressed, or an odd bit count).
uint64_t DibBitsBytes(const DibHeader& header);

// Draws a bitmap at (0, 0) of the context, cut to it: 1, 4 and 8 bits through the colour
// table that follows the header, 16 bits as RGB555 or by bit fields, 24 bits, 32 bits plain or
// by bit fields. Every read stays inside the header and bits given. 0 drawn; 1 a format it
// does not draw, or data too short, or its work was called off (platform::IsWorkCalledOff)
// part way.
int DrawDibBits(HDC context, const uint8_t* header, size_t headerBytes, const uint8_t* bits,
                size_t bitsBytes);

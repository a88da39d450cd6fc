/*
 * Reads a device-independent bitmap's info header from raw little-endian bytes, works out how many
 * pixel bytes it implies, and converts those pixels into a 3- or 4-byte B, G, R context.
 * DrawDibBits calls ReadDibHeader and then DibBitsBytes. It does not start unless the bits buffer
 * holds what the header asks for and the bytes after the header's stated size hold the masks or
 * colour table it needs.
 */
#include "draw/DibBits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/EndSignals.h"
#include "platform/PixelTarget.h"

namespace {

// The value is built by shifts, so the result does not depend on the host's byte order.
uint32_t Little32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Little16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

bool ReadDibHeader(const uint8_t* header, size_t available, DibHeader& out) {
    if (header == nullptr || available < 40) return false;
    out.size = Little32(header);
    // The stated size must fit in what was given, because DrawDibBits finds the colour table and
    // masks at header + size.
    if (out.size < 40 || out.size > available) return false;
    out.width = static_cast<int32_t>(Little32(header + 4));
    out.height = static_cast<int32_t>(Little32(header + 8));
    out.bitCount = Little16(header + 14);
    out.compression = Little32(header + 16);
    out.coloursUsed = Little32(header + 32);
    return true;
}

uint64_t DibBitsBytes(const DibHeader& h) {
    // INT32_MIN is refused because its absolute value does not fit in an int32_t, which
    // DrawDibBits later uses for the height.
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return 0;
    const int bitCount = h.bitCount;
    const bool bitFields = h.compression == BI_BITFIELDS;
    if (h.compression != BI_RGB && !(bitFields && (bitCount == 16 || bitCount == 32))) return 0;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32) {
        return 0;
    }
    // Each row is padded to a multiple of 4 bytes. For example, width 3 at 4 bits is 12 bits, plus
    // 31 is 43, divided by 32 is 1, so 4 bytes. Width 10 at 24 bits gives 271 / 32 = 8, so 32
    // bytes.
    const uint64_t rowBytes = ((uint64_t{static_cast<uint32_t>(h.width)} * bitCount + 31) / 32) * 4;
    return rowBytes * static_cast<uint64_t>(std::abs(int64_t{h.height}));
}

int DrawDibBits(HDC context, const uint8_t* header, size_t headerBytes, const uint8_t* bits,
                size_t bitsBytes) {
    DibHeader h;
    if (context == nullptr || bits == nullptr || !ReadDibHeader(header, headerBytes, h)) return 1;
    const uint64_t needed = DibBitsBytes(h);
    if (needed == 0 || needed > bitsBytes) return 1;
    const int bitCount = h.bitCount;
    const bool bitFields = h.compression == BI_BITFIELDS;
    const int height = std::abs(h.height);
    const bool topDown = h.height < 0;
    // This division is exact, since DibBitsBytes returned the row size times the height.
    const uint64_t rowBytes = needed / height;

    const uint8_t* table = header + h.size;
    const size_t tableBytes = headerBytes - h.size;
    // These defaults read 16 bits as 5-5-5 and 32 bits as 8 bits a channel; they are replaced only
    // for BI_BITFIELDS.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bitCount == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    if (bitFields) {
        // The masks follow a 40-byte header; larger headers carry them inside.
        const uint8_t* at = h.size == 40 ? table : header + 40;
        if (h.size == 40 && tableBytes < 12) return 1;
        for (int i = 0; i < 3; ++i) masks[i] = Little32(at + 4 * i);
    }
    uint32_t colours = 0;
    if (bitCount <= 8) {
        // A coloursUsed of 0 means the full 1 << bitCount entries, and a larger count is capped
        // there. For example, 8 bits with 16 used needs 64 table bytes.
        colours =
            h.coloursUsed != 0 ? std::min<uint32_t>(h.coloursUsed, 1u << bitCount) : 1u << bitCount;
        if (uint64_t{colours} * 4 > tableBytes) return 1;
    }

    const int out = context->bytesPerPixel;
    if (out != 3 && out != 4) return 1;
    // Drawing is cut to the smaller of bitmap and context in each direction, starting at the
    // context's top-left.
    const int width = std::min(h.width, context->width);
    const int rows = std::min(height, context->height);
    for (int y = 0; y < rows; ++y) {
        // This is checked once per row, so a called-off draw stops after at most one more row and
        // returns 1.
        if (platform::IsWorkCalledOff()) return 1;
        // For bottom-up bitmaps the first output row comes from the last stored row.
        const uint8_t* row = bits + rowBytes * (topDown ? y : height - 1 - y);
        uint8_t* target = context->pixels + static_cast<ptrdiff_t>(y) * context->pitch;
        for (int x = 0; x < width; ++x) {
            uint8_t b, g, r;
            if (bitCount <= 8) {
                const int perByte = 8 / bitCount;
                // Pixels are packed high bits first. For example, at 4 bits, x=2 gives shift 4
                // (the high nibble of row[1]) and x=3 gives shift 0 (the low nibble).
                const int shift = 8 - bitCount * (x % perByte + 1);
                uint32_t index = (row[x / perByte] >> shift) & ((1u << bitCount) - 1);
                // An index past the table reads its first entry.
                if (index >= colours) index = 0;
                b = table[index * 4];
                g = table[index * 4 + 1];
                r = table[index * 4 + 2];
            } else if (bitCount == 16 || bitCount == 32) {
                const uint32_t v = bitCount == 16 ? Little16(row + x * 2) : Little32(row + x * 4);
                r = platform::ChannelByMask(v, masks[0]);
                g = platform::ChannelByMask(v, masks[1]);
                b = platform::ChannelByMask(v, masks[2]);
            } else {
                b = row[x * 3];
                g = row[x * 3 + 1];
                r = row[x * 3 + 2];
            }
            uint8_t* p = target + x * out;
            p[0] = b;
            p[1] = g;
            p[2] = r;
            // A 4-byte target gets 0 in its fourth byte.
            if (out == 4) p[3] = 0;
        }
    }
    return 0;
}

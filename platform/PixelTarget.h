#pragma once

#include <cstdint>

namespace platform {

// Rows of a 24-bit (B, G, R) or 32-bit (B, G, R, X) picture that text and decoded pictures
// are drawn into.
struct PixelTarget {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 4;
};

// One channel of a pixel value, selected by its mask, widened or narrowed to 8 bits.
inline uint8_t ChannelByMask(uint32_t value, uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = __builtin_ctz(mask);
    const uint32_t bits = mask >> shift;
    const uint32_t v = (value >> shift) & bits;
    const int width = 32 - __builtin_clz(bits);
    return static_cast<uint8_t>(width >= 8 ? v >> (width - 8) : v << (8 - width));
}

}  // namespace platform

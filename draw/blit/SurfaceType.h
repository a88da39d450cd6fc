#pragma once

#include <cstdint>

// Pixel format of a surface. The byte order given is the order in memory, lowest address first.
enum SurfaceType : int32_t {
    SURFACE_NONE = 0,          // no pixels described
    SURFACE_UNRECOGNISED = 1,  // pixels of a format the engine does not know
    Palette8 = 2,              // palette index
    RGB565 = 3,                // 16-bit word: red 15-11, green 10-5, blue 4-0
    RGB555 = 4,                // 16-bit word: red 14-10, green 9-5, blue 4-0; bit 15 ignored
    RGB888 = 5,                // B, G, R
    BGR888 = 6,                // R, G, B
    XRGB8888 = 7,              // B, G, R, X
    XBGR8888 = 8,              // R, G, B, X
    SURFACE_RESERVED = 9,      // never created
    ARGB4565 = 10,             // RGB565 word, alpha byte 0..15, unused byte
    ARGB4555 = 11,             // RGB555 word, alpha byte 0..15, unused byte
    ARGB8888 = 12,             // B, G, R, A
    ABGR8888 = 13,             // R, G, B, A
};

// One past the highest surface type code; tables indexed by type have this many rows.
inline constexpr int kSurfaceTypeCount = 14;

// Bytes per pixel of a type; 0 for the codes that describe no pixels.
constexpr int BytesPerPixelOf(int type) {
    switch (type) {
        case Palette8:
            return 1;
        case RGB565:
        case RGB555:
            return 2;
        case RGB888:
        case BGR888:
            return 3;
        case XRGB8888:
        case XBGR8888:
        case ARGB4565:
        case ARGB4555:
        case ARGB8888:
        case ABGR8888:
            return 4;
        default:
            return 0;
    }
}

// The alpha partner of a plain type; any other value pairs with itself.
constexpr int GetAlphaType(int type) {
    switch (type) {
        case Palette8:
        case RGB555:
            return ARGB4555;
        case RGB565:
            return ARGB4565;
        case RGB888:
        case XRGB8888:
            return ARGB8888;
        case BGR888:
        case XBGR8888:
            return ABGR8888;
        default:
            return type;
    }
}

// 0x00RRGGBB key and fill colours put into 16-bit form.
void PackRGB565(uint16_t* out, uint8_t r, uint8_t g, uint8_t b);
void PackRGB555(uint16_t* out, uint8_t r, uint8_t g, uint8_t b);

constexpr uint16_t Pack565(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}
constexpr uint16_t Pack555(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
}

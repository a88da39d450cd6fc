#pragma once

#include <cstdint>
#include <cstring>

#include "draw/blit/SurfaceType.h"

// A pixel decoded into 8-bit channels. Narrow channels are widened by a shift, without
// replicating high bits (565 white reads as 248, 252, 248); a type without alpha reads as 255
// and a cell alpha a as (a << 4) & 0xFF.
struct Rgba8 {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};

// Unaligned-safe loads and stores: pixel rows of 3-byte types and odd pitches give addresses of
// any alignment.
inline uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint32_t Load24(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16;
}
inline void Store16(uint8_t* p, uint32_t v) {
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
}
inline void Store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

inline Rgba8 Decode565(uint32_t w) {
    return {static_cast<uint8_t>((w >> 8) & 0xF8), static_cast<uint8_t>((w >> 3) & 0xFC),
            static_cast<uint8_t>((w << 3) & 0xF8), 255};
}
inline Rgba8 Decode555(uint32_t w) {
    return {static_cast<uint8_t>((w >> 7) & 0xF8), static_cast<uint8_t>((w >> 2) & 0xF8),
            static_cast<uint8_t>((w << 3) & 0xF8), 255};
}
inline uint16_t Encode565(Rgba8 c) {
    return static_cast<uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
}
inline uint16_t Encode555(Rgba8 c) {
    return static_cast<uint16_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3);
}

// Format traits, one per surface type. Each gives:
//   kType, kBytes, kHasAlpha;
//   kColourWord: the colour is one 16-bit word (the 16-bit types and the cells), 565 when kIs565;
//   Raw(p): the little-endian value of the pixel's bytes;
//   kKeyMask: the bits of Raw that a colour-key test compares;
//   Key(argb): a 0xAARRGGBB colour put into Raw form (the key of a keyed blit);
//   Decode(p) / Encode(p, c): 8-bit channels; Encode writes only the bytes the format owns
//   (a cell's fourth byte is never written, the X byte is written as 0);
//   Copy(d, s): the same-type raw copy.
struct FormatPalette8 {
    static constexpr int kType = Palette8;
    static constexpr int kBytes = 1;
    static constexpr bool kHasAlpha = false;
    static constexpr bool kColourWord = false;
    static uint32_t Raw(const uint8_t* p) { return *p; }
    static void Copy(uint8_t* d, const uint8_t* s) { *d = *s; }
};

struct FormatRGB565 {
    static constexpr int kType = RGB565;
    static constexpr int kBytes = 2;
    static constexpr bool kHasAlpha = false;
    static constexpr bool kColourWord = true;
    static constexpr bool kIs565 = true;
    static constexpr uint32_t kKeyMask = 0xFFFF;
    static uint32_t Raw(const uint8_t* p) { return Load16(p); }
    static uint32_t Key(uint32_t argb) { return Pack565(argb >> 16, argb >> 8, argb); }
    static Rgba8 Decode(const uint8_t* p) { return Decode565(Load16(p)); }
    static void Encode(uint8_t* p, Rgba8 c) { Store16(p, Encode565(c)); }
    static void Copy(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 2); }
};

struct FormatRGB555 {
    static constexpr int kType = RGB555;
    static constexpr int kBytes = 2;
    static constexpr bool kHasAlpha = false;
    static constexpr bool kColourWord = true;
    static constexpr bool kIs565 = false;
    static constexpr uint32_t kKeyMask = 0xFFFF;
    static uint32_t Raw(const uint8_t* p) { return Load16(p); }
    static uint32_t Key(uint32_t argb) { return Pack555(argb >> 16, argb >> 8, argb); }
    static Rgba8 Decode(const uint8_t* p) { return Decode555(Load16(p)); }
    static void Encode(uint8_t* p, Rgba8 c) { Store16(p, Encode555(c)); }
    static void Copy(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 2); }
};

// Byte positions of the channels of the 24- and 32-bit types.
template <int Type, int Bytes, int RedAt, bool Alpha, bool XByte>
struct FormatBytes {
    static constexpr int kType = Type;
    static constexpr int kBytes = Bytes;
    static constexpr bool kHasAlpha = Alpha;
    static constexpr bool kColourWord = false;
    static constexpr int kRed = RedAt;
    static constexpr int kBlue = 2 - RedAt;
    static constexpr uint32_t kKeyMask = (Bytes == 4 && !Alpha) ? 0xFFFFFFFFu : 0xFFFFFFu;
    static uint32_t Raw(const uint8_t* p) { return Bytes == 3 ? Load24(p) : Load32(p); }
    static uint32_t Key(uint32_t argb) {
        const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
        const uint32_t colour = (RedAt == 2) ? (r << 16 | g << 8 | b) : (b << 16 | g << 8 | r);
        return Alpha ? (colour | (argb & 0xFF000000u)) : colour;
    }
    static Rgba8 Decode(const uint8_t* p) {
        return {p[kRed], p[1], p[kBlue], Alpha ? p[3] : static_cast<uint8_t>(255)};
    }
    static void Encode(uint8_t* p, Rgba8 c) {
        p[kRed] = c.r;
        p[1] = c.g;
        p[kBlue] = c.b;
        if constexpr (Alpha) {
            p[3] = c.a;
        } else if constexpr (XByte) {
            p[3] = 0;
        }
    }
    static void Copy(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, Bytes); }
};

using FormatRGB888 = FormatBytes<RGB888, 3, 2, false, false>;
using FormatBGR888 = FormatBytes<BGR888, 3, 0, false, false>;
using FormatXRGB8888 = FormatBytes<XRGB8888, 4, 2, false, true>;
using FormatXBGR8888 = FormatBytes<XBGR8888, 4, 0, false, true>;
using FormatARGB8888 = FormatBytes<ARGB8888, 4, 2, true, false>;
using FormatABGR8888 = FormatBytes<ABGR8888, 4, 0, true, false>;

// The 4-byte cells: a 16-bit colour word, an alpha byte (only its low four bits count) and a
// fourth byte that no blit or effect writes.
template <int Type, bool Is565>
struct FormatCell {
    static constexpr int kType = Type;
    static constexpr int kBytes = 4;
    static constexpr bool kHasAlpha = true;
    static constexpr bool kColourWord = true;
    static constexpr bool kIs565 = Is565;
    static constexpr uint32_t kKeyMask = 0xFFFF;
    static uint32_t Raw(const uint8_t* p) { return Load32(p); }
    static uint32_t Key(uint32_t argb) {
        const uint32_t word =
            Is565 ? Pack565(argb >> 16, argb >> 8, argb) : Pack555(argb >> 16, argb >> 8, argb);
        return word | ((argb >> 28) << 16);
    }
    static Rgba8 Decode(const uint8_t* p) {
        Rgba8 c = Is565 ? Decode565(Load16(p)) : Decode555(Load16(p));
        c.a = static_cast<uint8_t>(p[2] << 4);
        return c;
    }
    static void Encode(uint8_t* p, Rgba8 c) {
        Store16(p, Is565 ? Encode565(c) : Encode555(c));
        p[2] = static_cast<uint8_t>(c.a >> 4);
    }
    static void Copy(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 3); }
};

using FormatARGB4565 = FormatCell<ARGB4565, true>;
using FormatARGB4555 = FormatCell<ARGB4555, false>;

// Calls f(Format{}) with the traits of a type; false for a type without pixels.
template <class F>
bool WithColourFormat(int type, F&& f) {
    switch (type) {
        case RGB565:
            f(FormatRGB565{});
            return true;
        case RGB555:
            f(FormatRGB555{});
            return true;
        case RGB888:
            f(FormatRGB888{});
            return true;
        case BGR888:
            f(FormatBGR888{});
            return true;
        case XRGB8888:
            f(FormatXRGB8888{});
            return true;
        case XBGR8888:
            f(FormatXBGR8888{});
            return true;
        case ARGB4565:
            f(FormatARGB4565{});
            return true;
        case ARGB4555:
            f(FormatARGB4555{});
            return true;
        case ARGB8888:
            f(FormatARGB8888{});
            return true;
        case ABGR8888:
            f(FormatABGR8888{});
            return true;
        default:
            return false;
    }
}

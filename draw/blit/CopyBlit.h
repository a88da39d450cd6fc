#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "draw/blit/BlendTables.h"
#include "draw/blit/BlitLoop.h"
#include "draw/blit/PixelFormat.h"

// Pixel operations of the copy family (operation 0).

// Same-type raw copy: the whole pixel, except a cell's fourth byte.
template <class F>
struct CopyPixel {
    void operator()(uint8_t* d, const uint8_t* s) const { F::Copy(d, s); }
};

template <class F>
requires(F::kType != ARGB4565 && F::kType != ARGB4555) struct CopyPixel<F> {
    void operator()(uint8_t* d, const uint8_t* s) const { F::Copy(d, s); }
    void Row(uint8_t* d, const uint8_t* s, int count) const {
        std::memcpy(d, s, static_cast<size_t>(count) * F::kBytes);
    }
};

// Format conversion through 8-bit channels.
template <class Dst, class Src>
struct ConvertPixel {
    void operator()(uint8_t* d, const uint8_t* s) const { Dst::Encode(d, Src::Decode(s)); }
};

// Between 4-byte byte-order formats a conversion is a byte swap and an alpha or X fix-up on
// the whole word, which the compiler vectorises.
template <class Dst, class Src>
requires(Dst::kBytes == 4 && Src::kBytes == 4 && requires {
    Dst::kRed;
    Src::kRed;
}) struct ConvertPixel<Dst, Src> {
    static uint32_t Convert(uint32_t v) {
        if constexpr (Dst::kRed != Src::kRed) {
            v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        }
        if constexpr (!Dst::kHasAlpha) {
            v &= 0x00FFFFFFu;
        } else if constexpr (!Src::kHasAlpha) {
            v |= 0xFF000000u;
        }
        return v;
    }
    void operator()(uint8_t* d, const uint8_t* s) const { Store32(d, Convert(Load32(s))); }
    void Row(uint8_t* d, const uint8_t* s, int count) const {
        for (int i = 0; i < count; ++i) {
            Store32(d + 4 * i, Convert(Load32(s + 4 * i)));
        }
    }
};

// The pixel operation of a copy: the raw copy within one type, else the conversion.
template <class Dst, class Src>
using CopyOp = std::conditional_t<Dst::kType == Src::kType, CopyPixel<Dst>, ConvertPixel<Dst, Src>>;

// Palette8 from RGB555 through the nearest-colour table; bit 15 of the source is ignored.
struct PalettePixel {
    void operator()(uint8_t* d, const uint8_t* s) const {
        *d = Rgb555ToPaletteTable[Load16(s) & 0x7FFF];
    }
};

// The copy routine of one (destination, source) pair.
template <class Dst, class Src>
int BltCopy(const SurfaceView& source, const SurfaceView& destination, BlitPosition* position) {
    if constexpr (Dst::kType == Palette8) {
        return BlitLoop<Dst, Src>(source, destination, position, PalettePixel{});
    } else {
        return BlitLoop<Dst, Src>(source, destination, position, CopyOp<Dst, Src>{});
    }
}

#pragma once

#include <cstdint>

#include "draw/blit/BlitLoop.h"
#include "draw/blit/PixelFormat.h"
#include "draw/blit/PixelFunctors.h"

// Operation 10: the source pixel's own alpha weights it against the destination.

// A cell onto its 16-bit colour type: L[15 - a][destination] + L[a][source word]. The alpha
// byte is masked to its four bits so a stray high bit cannot index past the level table.
template <bool Is565>
struct PixelAlphaCellOnto16 {
    void operator()(uint8_t* d, const uint8_t* s) const {
        const int a = CellAlpha(s);
        Store16(d, static_cast<uint16_t>(LevelWord<Is565>(Load16(d), 15 - a) +
                                         LevelWord<Is565>(Load16(s), a)));
    }
};

// 32-bit alpha over 32-bit alpha with a fast row: runs of opaque and transparent source pixels
// are handled four at a time, and the partial ones read their weights from a quotient table
// instead of dividing. The bytes written equal those of PixelAlphaOverBytes.
struct AlphaOverRow32 {
    void operator()(uint8_t* d, const uint8_t* s) const { PixelAlphaOverBytes{}(d, s); }
    void Row(uint8_t* d, const uint8_t* s, int count) const;
};

// PixelAlphaBytes<fourth> on count 32-bit destination pixels from count source pixels (ZERO or
// OPAQUE): four or eight at a time, the same bytes.
void AlphaBytesRow32(uint8_t* d, const uint32_t* s, int count, FourthByte fourth);

template <class Dst, class Src>
int BltAlphaBlend(const SurfaceView& source, const SurfaceView& destination,
                  BlitPosition* position) {
    if constexpr (Dst::kType == RGB565) {
        return BlitLoop<Dst, Src>(source, destination, position, PixelAlphaCellOnto16<true>{});
    } else if constexpr (Dst::kType == RGB555) {
        return BlitLoop<Dst, Src>(source, destination, position, PixelAlphaCellOnto16<false>{});
    } else if constexpr (Dst::kType == ARGB4565) {
        return BlitLoop<Dst, Src>(source, destination, position, PixelAlphaOver_ARGB4565{});
    } else if constexpr (Dst::kType == ARGB4555) {
        return BlitLoop<Dst, Src>(source, destination, position, PixelAlphaOver_ARGB4555{});
    } else if constexpr (Dst::kType == ARGB8888 || Dst::kType == ABGR8888) {
        return BlitLoop<Dst, Src>(source, destination, position, AlphaOverRow32{});
    } else if constexpr (Dst::kBytes == 3) {
        return BlitLoop<Dst, Src>(source, destination, position, PixelAlpha_ARGB8888_RGB888{});
    } else {
        return BlitLoop<Dst, Src>(source, destination, position, PixelAlpha_ARGB8888_XRGB8888{});
    }
}

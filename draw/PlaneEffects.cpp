/*
 * Runs in-place pixel effects on a CSurfaceInfo: Effect decodes the op and its parameter, and each
 * worker goes through WithLockedSurface. That helper locks the surface, clamps the rectangle,
 * picks a format type with WithColourFormat and unlocks through a guard. The generic lambdas then
 * choose, at compile time, the code for each pixel layout, and ForEachPixel or the mosaic loop
 * walks the rows by pitch. Colours are encoded once per call into the surface's byte layout before
 * any pixel is touched.
 */
#include "draw/PlaneEffects.h"

#include <algorithm>
#include <cstring>

#include "draw/SurfaceInfo.h"
#include "draw/blit/BlendTables.h"
#include "draw/blit/PixelFormat.h"
#include "draw/blit/PixelFunctors.h"

namespace {

// Calls step(pixel) for every pixel of the clamped rectangle of a locked surface.
template <class Format, class Step>
void ForEachPixel(CSurfaceInfo& info, const RECT& r, const Step& step) {
    // The rectangle is already clamped and non-empty, so every row pointer lies inside the locked
    // pixels.
    const int count = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* p = info.GetPixels() + static_cast<ptrdiff_t>(y) * info.GetPitch() +
                     static_cast<ptrdiff_t>(r.left) * Format::kBytes;
        for (int x = 0; x < count; ++x, p += Format::kBytes) {
            step(p);
        }
    }
}

// Locks, runs work(format, rectangle) for the surface's type when the rectangle is not empty,
// unlocks. 1 when the lock fails.
template <class Work>
int WithLockedSurface(CSurfaceInfo* info, const RECT* rect, const Work& work) {
    // A failed lock returns 1 before the guard exists, so nothing is unlocked.
    if (info->Lock() != 0) {
        return 1;
    }
    SurfaceLockGuard guard(info);
    RECT r;
    info->ClampRect(&r, rect);
    // An empty or fully clipped rectangle succeeds with 0 without touching pixels.
    if (r.right <= r.left || r.bottom <= r.top) {
        return 0;
    }
    WithColourFormat(info->GetType(), [&](auto format) { work(format, r); });
    return 0;
}

// These two layouts are handled as a 16-bit colour word in bytes 0..1 with an alpha nibble in the
// low bits of byte 2, as the workers below read them.
template <class Format>
constexpr bool kIsCell = Format::kType == ARGB4565 || Format::kType == ARGB4555;
// Chooses the 5-6-5 field split, rather than 5-5-5, for the saturating word arithmetic.
template <class Format>
constexpr bool kIs565Word = Format::kType == RGB565 || Format::kType == ARGB4565;

// Takes bytes 16, 8, 0 and 24 of 0xAARRGGBB, in that order of initialisers.
Rgba8 SplitColour(uint32_t argb) {
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
            static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)};
}

int FillSurface(CSurfaceInfo* info, const RECT* rect) {
    const Rgba8 colour = SplitColour(info->GetFillColor());
    return WithLockedSurface(info, rect, [&](auto format, const RECT& r) {
        using Format = decltype(format);
        uint8_t value[4] = {0, 0, 0, 0};
        Format::Encode(value, colour);
        // Every pixel gets the same encoded bytes, copied in the format's width.
        ForEachPixel<Format>(*info, r, [&](uint8_t* p) { Format::Copy(p, value); });
    });
}

template <bool Subtract>
int CombineColour(CSurfaceInfo* info, const RECT* rect, uint32_t argb) {
    const Rgba8 colour = SplitColour(argb);
    return WithLockedSurface(info, rect, [&](auto format, const RECT& r) {
        using Format = decltype(format);
        uint8_t value[4] = {0, 0, 0, 0};
        Format::Encode(value, colour);
        // Packed words saturate field by field so a carry cannot spill into the next channel; the
        // alpha byte of a cell format is left as it is.
        if constexpr (Format::kBytes == 2 || kIsCell<Format>) {
            constexpr bool is565 = kIs565Word<Format>;
            const uint16_t word = Load16(value);
            ForEachPixel<Format>(*info, r, [&](uint8_t* p) {
                Store16(p, Subtract ? SubSaturate16<is565>(Load16(p), word)
                                    : AddSaturate16<is565>(Load16(p), word));
            });
        } else {
            ForEachPixel<Format>(*info, r, [&](uint8_t* p) {
                for (int i = 0; i < 3; ++i) {
                    // The three colour bytes saturate at 0 or 255 in the format's own byte order;
                    // alpha formats are made opaque.
                    p[i] = Subtract ? SubSaturate8(p[i], value[i]) : AddSaturate8(p[i], value[i]);
                }
                if constexpr (Format::kHasAlpha) {
                    p[3] = 255;
                }
            });
        }
    });
}

}  // namespace

int FadeSurface(CSurfaceInfo* info, const RECT* rect, uint8_t rate) {
    // The table row for rate maps each byte value to its faded value.
    const uint8_t* scale = MulDiv255Table[rate];
    return WithLockedSurface(info, rect, [&](auto format, const RECT& r) {
        using Format = decltype(format);
        if constexpr (Format::kType == RGB565) {
            // 565 fading is quantised to eight levels: rate >> 5 is 0..7, doubled to an even table
            // row. Example rate 200 picks row 12.
            const uint16_t* level = Level565Table[2 * (rate >> 5)];
            ForEachPixel<Format>(*info, r, [&](uint8_t* p) { Store16(p, level[Load16(p)]); });
        } else if constexpr (Format::kType == RGB555) {
            // 555 fading has sixteen levels. Example rate 200 gives row 12.
            const uint16_t* level = Level555Table[rate >> 4];
            ForEachPixel<Format>(*info, r, [&](uint8_t* p) { Store16(p, level[Load16(p)]); });
        } else if constexpr (kIsCell<Format>) {
            // Alpha surfaces fade towards transparent, keeping their colour.
            ForEachPixel<Format>(*info, r,
                                 [&](uint8_t* p) { p[2] = scale[16 * (p[2] & 15)] >> 4; });
        } else if constexpr (Format::kHasAlpha) {
            ForEachPixel<Format>(*info, r, [&](uint8_t* p) { p[3] = scale[p[3]]; });
        } else {
            ForEachPixel<Format>(*info, r, [&](uint8_t* p) {
                p[0] = scale[p[0]];
                p[1] = scale[p[1]];
                p[2] = scale[p[2]];
                if constexpr (Format::kBytes == 4) {
                    // In a 4-byte format without alpha, the fourth byte is cleared.
                    p[3] = 0;
                }
            });
        }
    });
}

int NegateSurface(CSurfaceInfo* info, const RECT* rect) {
    return WithLockedSurface(info, rect, [&](auto format, const RECT& r) {
        using Format = decltype(format);
        if constexpr (Format::kType == RGB565) {
            ForEachPixel<Format>(*info, r, [](uint8_t* p) { Store16(p, ~Load16(p)); });
        } else if constexpr (Format::kType == RGB555) {
            // Only the 15 colour bits are inverted; the top bit is kept.
            ForEachPixel<Format>(*info, r, [](uint8_t* p) { Store16(p, Load16(p) ^ 0x7FFF); });
        } else if constexpr (kIsCell<Format>) {
            ForEachPixel<Format>(*info, r, [](uint8_t* p) {
                Store16(p, ~Load16(p));
                // Byte 2 is set to 15, making the alpha nibble full.
                p[2] = 15;
            });
        } else {
            ForEachPixel<Format>(*info, r, [](uint8_t* p) {
                p[0] = static_cast<uint8_t>(~p[0]);
                p[1] = static_cast<uint8_t>(~p[1]);
                p[2] = static_cast<uint8_t>(~p[2]);
                // The complement of an alpha pixel is fully transparent.
                if constexpr (Format::kHasAlpha) {
                    p[3] = 0;
                }
            });
        }
    });
}

int MosaicSurface(CSurfaceInfo* info, const RECT* rect, int32_t blockSize) {
    // Refused before locking, since a step of 0 or less would never advance.
    if (blockSize < 1) {
        return 1;
    }
    return WithLockedSurface(info, rect, [&](auto format, const RECT& r) {
        using Format = decltype(format);
        const ptrdiff_t pitch = info->GetPitch();
        // 64-bit positions keep top + n from overflowing when blockSize is near the int32 limit.
        const int64_t n = blockSize;
        for (int64_t top = r.top; top < r.bottom; top += n) {
            const int64_t bottom = std::min<int64_t>(top + n, r.bottom);
            for (int64_t left = r.left; left < r.right; left += n) {
                // Blocks start at the rectangle's top-left corner and are cut at its edges.
                // Example width 10 with n = 4: blocks at 0, 4 and 8, the last 2 wide.
                const int64_t right = std::min<int64_t>(left + n, r.right);
                const uint8_t* corner = info->GetPixels() + top * pitch + left * Format::kBytes;
                uint8_t value[4];
                // Each block is filled with a copy of its top-left pixel, read before that pixel
                // is overwritten.
                std::memcpy(value, corner, Format::kBytes);
                for (int64_t y = top; y < bottom; ++y) {
                    uint8_t* p = info->GetPixels() + y * pitch + left * Format::kBytes;
                    for (int64_t x = left; x < right; ++x, p += Format::kBytes) {
                        Format::Copy(p, value);
                    }
                }
            }
        }
    });
}

int CSurfaceInfo::Effect(int op, const RECT* rect, const void* parameter) {
    switch (static_cast<PlaneEffectOp>(op)) {
        case PlaneEffectOp::Fill:
            return FillSurface(this, rect);
        case PlaneEffectOp::Fade:
            // Missing parameters are refused with 1 before any lock; Fade reads only one byte.
            if (parameter == nullptr) {
                return 1;
            }
            return FadeSurface(this, rect, *static_cast<const uint8_t*>(parameter));
        case PlaneEffectOp::AddColor:
        case PlaneEffectOp::SubColor: {
            if (parameter == nullptr) {
                return 1;
            }
            uint32_t colour;
            // memcpy reads the parameter without needing it to be aligned.
            std::memcpy(&colour, parameter, 4);
            // Both cases share this branch, and op picks adding or subtracting.
            return op == static_cast<int>(PlaneEffectOp::AddColor)
                       ? CombineColour<false>(this, rect, colour)
                       : CombineColour<true>(this, rect, colour);
        }
        case PlaneEffectOp::Negate:
            return NegateSurface(this, rect);
        case PlaneEffectOp::Mosaic: {
            if (parameter == nullptr) {
                return 1;
            }
            int32_t blockSize;
            std::memcpy(&blockSize, parameter, 4);
            return MosaicSurface(this, rect, blockSize);
        }
        default:
            // An unknown op changes nothing and returns 1.
            return 1;
    }
}

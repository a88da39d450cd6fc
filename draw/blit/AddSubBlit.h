#pragma once

#include <cstdint>

#include "draw/blit/BlitLoop.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ColorKeyBlit.h"
#include "draw/blit/PixelFormat.h"
#include "draw/blit/PixelFunctors.h"

// Operations 2 to 9: the source added to the destination channel by channel, saturating, or
// subtracted from it, clamped at 0; plain, skipping the source's key colour, scaled by a rate,
// or both. The step is AddSubPixel; what differs between the eight operations is how the
// source is scaled and whether the key is tested first.
//
// Without a rate, an alpha source onto a type without alpha is scaled by its own alpha; onto
// an alpha destination (a cell, or a 32-bit alpha type through the member of its X partner)
// its alpha is not read. With a rate, an alpha source is scaled by rate and alpha together
// (a' = T1[rate][alpha]), the same-type alpha pairs included: those are left open, and scaling
// them like the alpha sources onto their plain partners keeps one rule for every alpha source.
// Same-type RGB565 pairs take the eight even levels of every other RGB565 rate member, in the
// pair words and the single pixels alike.
template <class Dst, class Src, bool Subtract, bool Rated, bool Keyed>
int BlitAddSub(const SurfaceView& source, const SurfaceView& destination, BlitPosition* position,
               uint8_t rate, uint32_t key) {
    constexpr SourceScale kScale =
        Rated ? (Src::kHasAlpha ? SourceScale::RATE_ALPHA : SourceScale::RATE)
        : Src::kHasAlpha && !Dst::kHasAlpha ? SourceScale::OWN_ALPHA
                                            : SourceScale::NONE;
    using Step = AddSubPixel<Dst, Src, Subtract, kScale>;
    if constexpr (Keyed) {
        return BlitLoop<Dst, Src>(source, destination, position,
                                  KeyPixel<Src, Step>{key, Step(rate)});
    } else {
        return BlitLoop<Dst, Src>(source, destination, position, Step(rate));
    }
}

template <class Dst, class Src>
int BltAdd(const SurfaceView& source, const SurfaceView& destination, BlitPosition* position) {
    return BlitAddSub<Dst, Src, false, false, false>(source, destination, position, 0, 0);
}

template <class Dst, class Src>
int BltSub(const SurfaceView& source, const SurfaceView& destination, BlitPosition* position) {
    return BlitAddSub<Dst, Src, true, false, false>(source, destination, position, 0, 0);
}

template <class Dst, class Src>
int BltAddColorKey(const SurfaceView& source, const SurfaceView& destination, KeyParam record,
                   BlitPosition* position) {
    return BlitAddSub<Dst, Src, false, false, true>(source, destination, position, 0, record.key);
}

template <class Dst, class Src>
int BltSubColorKey(const SurfaceView& source, const SurfaceView& destination, KeyParam record,
                   BlitPosition* position) {
    return BlitAddSub<Dst, Src, true, false, true>(source, destination, position, 0, record.key);
}

template <class Dst, class Src>
int BltAddRate(const SurfaceView& source, const SurfaceView& destination, RateParam record,
               BlitPosition* position) {
    return BlitAddSub<Dst, Src, false, true, false>(source, destination, position, record.rate, 0);
}

template <class Dst, class Src>
int BltSubRate(const SurfaceView& source, const SurfaceView& destination, RateParam record,
               BlitPosition* position) {
    return BlitAddSub<Dst, Src, true, true, false>(source, destination, position, record.rate, 0);
}

template <class Dst, class Src>
int BltAddRateColorKey(const SurfaceView& source, const SurfaceView& destination,
                       RateKeyParam record, BlitPosition* position) {
    return BlitAddSub<Dst, Src, false, true, true>(source, destination, position, record.rate,
                                                   record.key);
}

template <class Dst, class Src>
int BltSubRateColorKey(const SurfaceView& source, const SurfaceView& destination,
                       RateKeyParam record, BlitPosition* position) {
    return BlitAddSub<Dst, Src, true, true, true>(source, destination, position, record.rate,
                                                  record.key);
}

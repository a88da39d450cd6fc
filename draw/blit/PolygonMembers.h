/*
 * Binds each operation to the polygon walk: every template hands PolygonWalk the two format types,
 * both views, the record and a pixel rule object, and returns what PolygonWalk returns. Copy
 * passes CopyOp, ColorKey wraps CopyOp in KeyPixel together with the key, and AlphaBlend passes
 * whatever rule PolygonBlendOp picks at compile time from the two formats. The named constants at
 * the end are the addresses of these templates for fixed pairs, and the pair table takes them as
 * its routines. Which rule a pair gets, and so which pairs can share a constant, is fixed entirely
 * by the format traits kType, kBytes, kHasAlpha and kRed.
 */
#pragma once

// The polygon blit routines by name, PolygonBlt<Op>_<destination>_<source>: each is the polygon
// walk over its two pixel formats with its operation's pixel rule. A routine that serves several
// pairs bears the name of its first pair.

#include <cstdint>

#include "draw/blit/AlphaBlit.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ColorKeyBlit.h"
#include "draw/blit/CopyBlit.h"
#include "draw/blit/PixelFormat.h"
#include "draw/blit/PixelFunctors.h"
#include "draw/blit/PolygonAlphaSpan.h"
#include "draw/blit/PolygonScan.h"

// What the blend of a polygon writes beside the colour into a 24- or 32-bit destination: nothing
// into 24 bits, 0 into the X byte, 255 into an alpha.
template <class Dst>
constexpr FourthByte PolygonFourthByte() {
    // This test comes first, so a 3-byte destination gets KEEP whatever its kHasAlpha says; only
    // the other destinations reach the alpha test below.
    if constexpr (Dst::kBytes == 3) {
        return FourthByte::KEEP;
    } else if constexpr (Dst::kHasAlpha) {
        return FourthByte::OPAQUE;
    } else {
        return FourthByte::ZERO;
    }
}

// A source without alpha blended at the full weight 255: a pixel whose colour differs takes the
// source colour, crossed between opposite byte orders.
template <bool Crossed, FourthByte F>
struct PixelBlendOpaqueBytes {
    // The whole blend is delegated to the rate rule with SourceWeight::RATE and a constant rate of
    // 255. No alpha is ever read from the source.
    void operator()(uint8_t* d, const uint8_t* s) const {
        PixelBlendRateBytes<Crossed, SourceWeight::RATE, F>{}(d, s, 255);
    }
};

// The pixel rule of a polygon alpha blend. A cell source weighs a 16-bit destination by its
// level and a cell destination by 16 times it; a 32-bit alpha source weighs the colour bytes and
// leaves an alpha destination opaque. Neither is the over rule of the rectangle blend: the
// destination's own alpha takes no part.
template <class Dst, class Src>
constexpr auto PolygonBlendOp() {
    // This flag selects the 565 variant of the 16-bit and cell rules. Every format other than
    // RGB565 and ARGB4565 selects the other variant, so the RGB555 and ARGB4555 pairs get false.
    constexpr bool is565 = Dst::kType == RGB565 || Dst::kType == ARGB4565;
    // The cell sources are tested before the general 2-byte branch, so they get a cell rule
    // whatever their kBytes is. Moving this test below the next one would change their rule.
    if constexpr (Src::kType == ARGB4565 || Src::kType == ARGB4555) {
        // Which of the two cell rules is chosen depends only on the destination's size: a 2-byte
        // destination gets the level-weighted rule, and any other destination gets the word rule.
        if constexpr (Dst::kBytes == 2) {
            return PixelAlphaCellOnto16<is565>{};
        } else {
            return PixelAlphaCellWord<is565>{};
        }
    } else if constexpr (Src::kBytes == 2) {
        // This branch is reached only by a 2-byte source that is not a cell, for example RGB565 or
        // RGB555. In the table such a source is blended onto its own type or onto the matching
        // cell type.
        return PixelBlendRowsWord<is565>{};
    } else if constexpr (Src::kHasAlpha && Dst::kBytes == 4) {
        // Only a 4-byte destination with an alpha source gets the span type, which offers Span for
        // whole runs besides the per-pixel rule. The fourth byte is still chosen by
        // PolygonFourthByte, so ARGB8888 gets OPAQUE and XRGB8888 gets ZERO.
        return PolygonAlphaSpan32<PolygonFourthByte<Dst>()>{};
    } else if constexpr (Src::kHasAlpha) {
        // A 3-byte destination with an alpha source falls here. PolygonFourthByte gives KEEP, so
        // the rule writes the three colour bytes only.
        return PixelAlphaBytes<PolygonFourthByte<Dst>()>{};
    } else {
        // Crossed compares only the position of red. A pair whose formats store red at the same
        // position therefore passes its bytes through uncrossed, even if they differ in their
        // fourth byte.
        return PixelBlendOpaqueBytes<Dst::kRed != Src::kRed, PolygonFourthByte<Dst>()>{};
    }
}

// Operation 0.
template <class Dst, class Src>
int PolygonBltCopy(const SurfaceView& source, const SurfaceView& destination,
                   const PolygonBlitRecord* record) {
    // The walk's result is passed straight back, but RunPolygonBlit discards it.
    return PolygonWalk<Dst, Src>(source, destination, record, CopyOp<Dst, Src>{});
}

// Operation 1: the key in the source's raw form.
template <class Dst, class Src>
int PolygonBltColorKey(const SurfaceView& source, const SurfaceView& destination, KeyParam key,
                       const PolygonBlitRecord* record) {
    using Op = KeyPixel<Src, CopyOp<Dst, Src>>;
    // The aggregate braces put key.key into the KeyPixel's first member and value-initialise the
    // CopyOp it wraps. Because KeyPixel is instantiated on Src, the comparison is made against the
    // source's pixel as read, before any conversion.
    return PolygonWalk<Dst, Src>(source, destination, record, Op{key.key, {}});
}

// Operation 10.
template <class Dst, class Src>
int PolygonBltAlphaBlend(const SurfaceView& source, const SurfaceView& destination,
                         const PolygonBlitRecord* record) {
    // PolygonBlendOp is evaluated per pair at compile time. Its return type, not a runtime test,
    // decides the rule, so each pair is compiled with its own walk.
    return PolygonWalk<Dst, Src>(source, destination, record, PolygonBlendOp<Dst, Src>());
}

// clang-format off
inline constexpr auto PolygonBltCopy_RGB565_RGB565 = &PolygonBltCopy<FormatRGB565, FormatRGB565>;
// The table uses this routine for the RGB555 pair as well; there is no separate RGB555 copy.
inline constexpr auto PolygonBltCopy_RGB888_RGB888 = &PolygonBltCopy<FormatRGB888, FormatRGB888>;
inline constexpr auto PolygonBltCopy_BGR888_BGR888 = &PolygonBltCopy<FormatBGR888, FormatBGR888>;
// The table uses this routine for all four same-type 4-byte pairs: XRGB8888, XBGR8888, ARGB8888
// and ABGR8888.
inline constexpr auto PolygonBltCopy_XRGB8888_XRGB8888 = &PolygonBltCopy<FormatXRGB8888, FormatXRGB8888>;
// The table also uses this routine for the ARGB4555 pair.
inline constexpr auto PolygonBltCopy_ARGB4565_ARGB4565 = &PolygonBltCopy<FormatARGB4565, FormatARGB4565>;
inline constexpr auto PolygonBltCopy_RGB565_ARGB4565 = &PolygonBltCopy<FormatRGB565, FormatARGB4565>;
inline constexpr auto PolygonBltCopy_RGB555_ARGB4555 = &PolygonBltCopy<FormatRGB555, FormatARGB4555>;
inline constexpr auto PolygonBltCopy_RGB888_ARGB8888 = &PolygonBltCopy<FormatRGB888, FormatARGB8888>;
inline constexpr auto PolygonBltCopy_BGR888_ABGR8888 = &PolygonBltCopy<FormatBGR888, FormatABGR8888>;
inline constexpr auto PolygonBltCopy_XRGB8888_ARGB8888 = &PolygonBltCopy<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto PolygonBltCopy_XBGR8888_ABGR8888 = &PolygonBltCopy<FormatXBGR8888, FormatABGR8888>;
// The table also uses this routine for ARGB4555 from RGB555.
inline constexpr auto PolygonBltCopy_ARGB4565_RGB565 = &PolygonBltCopy<FormatARGB4565, FormatRGB565>;
inline constexpr auto PolygonBltCopy_ARGB8888_RGB888 = &PolygonBltCopy<FormatARGB8888, FormatRGB888>;
inline constexpr auto PolygonBltCopy_ARGB8888_BGR888 = &PolygonBltCopy<FormatARGB8888, FormatBGR888>;
inline constexpr auto PolygonBltCopy_ARGB8888_XRGB8888 = &PolygonBltCopy<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto PolygonBltCopy_ARGB8888_XBGR8888 = &PolygonBltCopy<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto PolygonBltCopy_ABGR8888_RGB888 = &PolygonBltCopy<FormatABGR8888, FormatRGB888>;
inline constexpr auto PolygonBltCopy_ABGR8888_BGR888 = &PolygonBltCopy<FormatABGR8888, FormatBGR888>;
inline constexpr auto PolygonBltCopy_ABGR8888_XRGB8888 = &PolygonBltCopy<FormatABGR8888, FormatXRGB8888>;
inline constexpr auto PolygonBltCopy_ABGR8888_XBGR8888 = &PolygonBltCopy<FormatABGR8888, FormatXBGR8888>;

// The ColorKey routines are shared the same way as the Copy routines, except that ARGB8888 with
// itself has its own routine (used for ABGR8888 too) instead of the XRGB8888 one.
inline constexpr auto PolygonBltColorKey_RGB565_RGB565 = &PolygonBltColorKey<FormatRGB565, FormatRGB565>;
inline constexpr auto PolygonBltColorKey_RGB888_RGB888 = &PolygonBltColorKey<FormatRGB888, FormatRGB888>;
inline constexpr auto PolygonBltColorKey_BGR888_BGR888 = &PolygonBltColorKey<FormatBGR888, FormatBGR888>;
inline constexpr auto PolygonBltColorKey_XRGB8888_XRGB8888 = &PolygonBltColorKey<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto PolygonBltColorKey_ARGB4565_ARGB4565 = &PolygonBltColorKey<FormatARGB4565, FormatARGB4565>;
inline constexpr auto PolygonBltColorKey_ARGB8888_ARGB8888 = &PolygonBltColorKey<FormatARGB8888, FormatARGB8888>;
inline constexpr auto PolygonBltColorKey_RGB565_ARGB4565 = &PolygonBltColorKey<FormatRGB565, FormatARGB4565>;
inline constexpr auto PolygonBltColorKey_RGB555_ARGB4555 = &PolygonBltColorKey<FormatRGB555, FormatARGB4555>;
inline constexpr auto PolygonBltColorKey_RGB888_ARGB8888 = &PolygonBltColorKey<FormatRGB888, FormatARGB8888>;
inline constexpr auto PolygonBltColorKey_BGR888_ABGR8888 = &PolygonBltColorKey<FormatBGR888, FormatABGR8888>;
inline constexpr auto PolygonBltColorKey_XRGB8888_ARGB8888 = &PolygonBltColorKey<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto PolygonBltColorKey_XBGR8888_ABGR8888 = &PolygonBltColorKey<FormatXBGR8888, FormatABGR8888>;
inline constexpr auto PolygonBltColorKey_ARGB4565_RGB565 = &PolygonBltColorKey<FormatARGB4565, FormatRGB565>;
inline constexpr auto PolygonBltColorKey_ARGB8888_RGB888 = &PolygonBltColorKey<FormatARGB8888, FormatRGB888>;
inline constexpr auto PolygonBltColorKey_ARGB8888_BGR888 = &PolygonBltColorKey<FormatARGB8888, FormatBGR888>;
inline constexpr auto PolygonBltColorKey_ARGB8888_XRGB8888 = &PolygonBltColorKey<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto PolygonBltColorKey_ARGB8888_XBGR8888 = &PolygonBltColorKey<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto PolygonBltColorKey_ABGR8888_RGB888 = &PolygonBltColorKey<FormatABGR8888, FormatRGB888>;
inline constexpr auto PolygonBltColorKey_ABGR8888_BGR888 = &PolygonBltColorKey<FormatABGR8888, FormatBGR888>;
inline constexpr auto PolygonBltColorKey_ABGR8888_XRGB8888 = &PolygonBltColorKey<FormatABGR8888, FormatXRGB8888>;
inline constexpr auto PolygonBltColorKey_ABGR8888_XBGR8888 = &PolygonBltColorKey<FormatABGR8888, FormatXBGR8888>;

// Each of the 26 pairs has its own blend routine, because is565, Crossed and the fourth byte
// separate even pairs that Copy shares.
inline constexpr auto PolygonBltAlphaBlend_RGB565_RGB565 = &PolygonBltAlphaBlend<FormatRGB565, FormatRGB565>;
inline constexpr auto PolygonBltAlphaBlend_RGB555_RGB555 = &PolygonBltAlphaBlend<FormatRGB555, FormatRGB555>;
inline constexpr auto PolygonBltAlphaBlend_RGB888_RGB888 = &PolygonBltAlphaBlend<FormatRGB888, FormatRGB888>;
inline constexpr auto PolygonBltAlphaBlend_BGR888_BGR888 = &PolygonBltAlphaBlend<FormatBGR888, FormatBGR888>;
inline constexpr auto PolygonBltAlphaBlend_XRGB8888_XRGB8888 = &PolygonBltAlphaBlend<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto PolygonBltAlphaBlend_XBGR8888_XBGR8888 = &PolygonBltAlphaBlend<FormatXBGR8888, FormatXBGR8888>;
inline constexpr auto PolygonBltAlphaBlend_ARGB4565_ARGB4565 = &PolygonBltAlphaBlend<FormatARGB4565, FormatARGB4565>;
inline constexpr auto PolygonBltAlphaBlend_ARGB4555_ARGB4555 = &PolygonBltAlphaBlend<FormatARGB4555, FormatARGB4555>;
inline constexpr auto PolygonBltAlphaBlend_ARGB8888_ARGB8888 = &PolygonBltAlphaBlend<FormatARGB8888, FormatARGB8888>;
inline constexpr auto PolygonBltAlphaBlend_ABGR8888_ABGR8888 = &PolygonBltAlphaBlend<FormatABGR8888, FormatABGR8888>;
inline constexpr auto PolygonBltAlphaBlend_RGB565_ARGB4565 = &PolygonBltAlphaBlend<FormatRGB565, FormatARGB4565>;
inline constexpr auto PolygonBltAlphaBlend_RGB555_ARGB4555 = &PolygonBltAlphaBlend<FormatRGB555, FormatARGB4555>;
inline constexpr auto PolygonBltAlphaBlend_RGB888_ARGB8888 = &PolygonBltAlphaBlend<FormatRGB888, FormatARGB8888>;
inline constexpr auto PolygonBltAlphaBlend_BGR888_ABGR8888 = &PolygonBltAlphaBlend<FormatBGR888, FormatABGR8888>;
inline constexpr auto PolygonBltAlphaBlend_XRGB8888_ARGB8888 = &PolygonBltAlphaBlend<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto PolygonBltAlphaBlend_XBGR8888_ABGR8888 = &PolygonBltAlphaBlend<FormatXBGR8888, FormatABGR8888>;
inline constexpr auto PolygonBltAlphaBlend_ARGB4565_RGB565 = &PolygonBltAlphaBlend<FormatARGB4565, FormatRGB565>;
inline constexpr auto PolygonBltAlphaBlend_ARGB4555_RGB555 = &PolygonBltAlphaBlend<FormatARGB4555, FormatRGB555>;
inline constexpr auto PolygonBltAlphaBlend_ARGB8888_RGB888 = &PolygonBltAlphaBlend<FormatARGB8888, FormatRGB888>;
inline constexpr auto PolygonBltAlphaBlend_ARGB8888_BGR888 = &PolygonBltAlphaBlend<FormatARGB8888, FormatBGR888>;
inline constexpr auto PolygonBltAlphaBlend_ARGB8888_XRGB8888 = &PolygonBltAlphaBlend<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto PolygonBltAlphaBlend_ARGB8888_XBGR8888 = &PolygonBltAlphaBlend<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto PolygonBltAlphaBlend_ABGR8888_RGB888 = &PolygonBltAlphaBlend<FormatABGR8888, FormatRGB888>;
inline constexpr auto PolygonBltAlphaBlend_ABGR8888_BGR888 = &PolygonBltAlphaBlend<FormatABGR8888, FormatBGR888>;
inline constexpr auto PolygonBltAlphaBlend_ABGR8888_XRGB8888 = &PolygonBltAlphaBlend<FormatABGR8888, FormatXRGB8888>;
inline constexpr auto PolygonBltAlphaBlend_ABGR8888_XBGR8888 = &PolygonBltAlphaBlend<FormatABGR8888, FormatXBGR8888>;
// clang-format on

/*
 * Gives each blit routine instance a named constant that holds its address, so the dispatch lists
 * can refer to it by name. Each inline constexpr variable is one object across all translation
 * units and has a constant value, so BlitPairTable can pass it as the template argument of Fwd.
 * The pair table uses several of these for pairs other than the one in their name, so a change to
 * what one routine does also changes every cell that borrows it.
 */
#pragma once

// The blit routines by name, Blt<Op>_<destination>_<source>: each is one instance of its
// family's template for its two pixel formats. The pair table lists the routines of operations
// 2 to 9 and 14 to 17 as the instances themselves: BltAdd<FormatRGB565, FormatRGB565> is
// BltAdd_RGB565_RGB565, and BltBlendRateMmx<FormatXRGB8888, FormatXRGB8888> the MMX blend.

#include "draw/blit/AddSubBlit.h"
#include "draw/blit/AlphaBlit.h"
#include "draw/blit/BlendRateBlit.h"
#include "draw/blit/ColorKeyBlit.h"
#include "draw/blit/CopyBlit.h"

// Operation 0.
inline constexpr auto BltCopy_Palette8_RGB555 = &BltCopy<FormatPalette8, FormatRGB555>;
// The copy list also gives it the RGB555-onto-RGB555 cell.
inline constexpr auto BltCopy_RGB565_RGB565 = &BltCopy<FormatRGB565, FormatRGB565>;
inline constexpr auto BltCopy_RGB565_RGB555 = &BltCopy<FormatRGB565, FormatRGB555>;
inline constexpr auto BltCopy_RGB565_RGB888 = &BltCopy<FormatRGB565, FormatRGB888>;
inline constexpr auto BltCopy_RGB565_BGR888 = &BltCopy<FormatRGB565, FormatBGR888>;
// Also serves an ARGB8888 source copied onto RGB565.
inline constexpr auto BltCopy_RGB565_XRGB8888 = &BltCopy<FormatRGB565, FormatXRGB8888>;
// Also serves an ABGR8888 source copied onto RGB565.
inline constexpr auto BltCopy_RGB565_XBGR8888 = &BltCopy<FormatRGB565, FormatXBGR8888>;
inline constexpr auto BltCopy_RGB565_ARGB4565 = &BltCopy<FormatRGB565, FormatARGB4565>;
inline constexpr auto BltCopy_RGB565_ARGB4555 = &BltCopy<FormatRGB565, FormatARGB4555>;
inline constexpr auto BltCopy_RGB555_RGB565 = &BltCopy<FormatRGB555, FormatRGB565>;
inline constexpr auto BltCopy_RGB555_RGB888 = &BltCopy<FormatRGB555, FormatRGB888>;
inline constexpr auto BltCopy_RGB555_BGR888 = &BltCopy<FormatRGB555, FormatBGR888>;
// Also serves an ARGB8888 source copied onto RGB555.
inline constexpr auto BltCopy_RGB555_XRGB8888 = &BltCopy<FormatRGB555, FormatXRGB8888>;
// Also serves an ABGR8888 source copied onto RGB555.
inline constexpr auto BltCopy_RGB555_XBGR8888 = &BltCopy<FormatRGB555, FormatXBGR8888>;
inline constexpr auto BltCopy_RGB555_ARGB4565 = &BltCopy<FormatRGB555, FormatARGB4565>;
inline constexpr auto BltCopy_RGB555_ARGB4555 = &BltCopy<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltCopy_RGB888_RGB565 = &BltCopy<FormatRGB888, FormatRGB565>;
inline constexpr auto BltCopy_RGB888_RGB555 = &BltCopy<FormatRGB888, FormatRGB555>;
inline constexpr auto BltCopy_RGB888_RGB888 = &BltCopy<FormatRGB888, FormatRGB888>;
inline constexpr auto BltCopy_RGB888_BGR888 = &BltCopy<FormatRGB888, FormatBGR888>;
// Also serves an ARGB8888 source copied onto RGB888.
inline constexpr auto BltCopy_RGB888_XRGB8888 = &BltCopy<FormatRGB888, FormatXRGB8888>;
// Also serves an ABGR8888 source copied onto RGB888.
inline constexpr auto BltCopy_RGB888_XBGR8888 = &BltCopy<FormatRGB888, FormatXBGR8888>;
inline constexpr auto BltCopy_RGB888_ARGB4565 = &BltCopy<FormatRGB888, FormatARGB4565>;
inline constexpr auto BltCopy_RGB888_ARGB4555 = &BltCopy<FormatRGB888, FormatARGB4555>;
inline constexpr auto BltCopy_BGR888_RGB565 = &BltCopy<FormatBGR888, FormatRGB565>;
inline constexpr auto BltCopy_BGR888_RGB555 = &BltCopy<FormatBGR888, FormatRGB555>;
inline constexpr auto BltCopy_BGR888_RGB888 = &BltCopy<FormatBGR888, FormatRGB888>;
inline constexpr auto BltCopy_BGR888_BGR888 = &BltCopy<FormatBGR888, FormatBGR888>;
// Also serves an ARGB8888 source copied onto BGR888.
inline constexpr auto BltCopy_BGR888_XRGB8888 = &BltCopy<FormatBGR888, FormatXRGB8888>;
// Also serves an ABGR8888 source copied onto BGR888.
inline constexpr auto BltCopy_BGR888_XBGR8888 = &BltCopy<FormatBGR888, FormatXBGR8888>;
inline constexpr auto BltCopy_BGR888_ARGB4565 = &BltCopy<FormatBGR888, FormatARGB4565>;
inline constexpr auto BltCopy_BGR888_ARGB4555 = &BltCopy<FormatBGR888, FormatARGB4555>;
inline constexpr auto BltCopy_XRGB8888_RGB565 = &BltCopy<FormatXRGB8888, FormatRGB565>;
inline constexpr auto BltCopy_XRGB8888_RGB555 = &BltCopy<FormatXRGB8888, FormatRGB555>;
inline constexpr auto BltCopy_XRGB8888_RGB888 = &BltCopy<FormatXRGB8888, FormatRGB888>;
inline constexpr auto BltCopy_XRGB8888_BGR888 = &BltCopy<FormatXRGB8888, FormatBGR888>;
// The most shared copy routine: the copy list also runs it for XBGR8888, ARGB8888 and ABGR8888,
// each copied onto itself, so it fills four cells in all.
inline constexpr auto BltCopy_XRGB8888_XRGB8888 = &BltCopy<FormatXRGB8888, FormatXRGB8888>;
// Also serves an ABGR8888 source copied onto XRGB8888.
inline constexpr auto BltCopy_XRGB8888_XBGR8888 = &BltCopy<FormatXRGB8888, FormatXBGR8888>;
inline constexpr auto BltCopy_XRGB8888_ARGB4565 = &BltCopy<FormatXRGB8888, FormatARGB4565>;
inline constexpr auto BltCopy_XRGB8888_ARGB4555 = &BltCopy<FormatXRGB8888, FormatARGB4555>;
// Among the destinations without alpha, only XRGB8888 has an ARGB8888-source copy of its own;
// RGB565, RGB555, RGB888 and BGR888 take that source through their XRGB8888 routine.
inline constexpr auto BltCopy_XRGB8888_ARGB8888 = &BltCopy<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltCopy_XBGR8888_RGB565 = &BltCopy<FormatXBGR8888, FormatRGB565>;
inline constexpr auto BltCopy_XBGR8888_RGB555 = &BltCopy<FormatXBGR8888, FormatRGB555>;
inline constexpr auto BltCopy_XBGR8888_RGB888 = &BltCopy<FormatXBGR8888, FormatRGB888>;
// Also serves an ARGB8888 source copied onto XBGR8888.
inline constexpr auto BltCopy_XBGR8888_BGR888 = &BltCopy<FormatXBGR8888, FormatBGR888>;
inline constexpr auto BltCopy_XBGR8888_XRGB8888 = &BltCopy<FormatXBGR8888, FormatXRGB8888>;
inline constexpr auto BltCopy_XBGR8888_ARGB4565 = &BltCopy<FormatXBGR8888, FormatARGB4565>;
inline constexpr auto BltCopy_XBGR8888_ARGB4555 = &BltCopy<FormatXBGR8888, FormatARGB4555>;
// Likewise, XBGR8888 keeps its own routine for the alpha source of its own byte order, while the
// other destinations take ABGR8888 through their XBGR8888 routine.
inline constexpr auto BltCopy_XBGR8888_ABGR8888 = &BltCopy<FormatXBGR8888, FormatABGR8888>;
// Also serves the ARGB4555 destination with an RGB555 source.
inline constexpr auto BltCopy_ARGB4565_RGB565 = &BltCopy<FormatARGB4565, FormatRGB565>;
// Also runs ARGB4555 copied onto itself.
inline constexpr auto BltCopy_ARGB4565_ARGB4565 = &BltCopy<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltCopy_ARGB4565_ARGB4555 = &BltCopy<FormatARGB4565, FormatARGB4555>;
inline constexpr auto BltCopy_ARGB4565_ARGB8888 = &BltCopy<FormatARGB4565, FormatARGB8888>;
inline constexpr auto BltCopy_ARGB4565_ABGR8888 = &BltCopy<FormatARGB4565, FormatABGR8888>;
// ARGB4555 from ARGB4565 has a routine of its own, while ARGB4555 onto itself borrows the ARGB4565
// one.
inline constexpr auto BltCopy_ARGB4555_ARGB4565 = &BltCopy<FormatARGB4555, FormatARGB4565>;
inline constexpr auto BltCopy_ARGB4555_ARGB8888 = &BltCopy<FormatARGB4555, FormatARGB8888>;
inline constexpr auto BltCopy_ARGB4555_ABGR8888 = &BltCopy<FormatARGB4555, FormatABGR8888>;
// No copy cell puts a 16-bit type without alpha onto ARGB8888, and ARGB8888 onto itself runs the
// XRGB8888 copy, not an instance of this row.
inline constexpr auto BltCopy_ARGB8888_RGB888 = &BltCopy<FormatARGB8888, FormatRGB888>;
inline constexpr auto BltCopy_ARGB8888_BGR888 = &BltCopy<FormatARGB8888, FormatBGR888>;
inline constexpr auto BltCopy_ARGB8888_XRGB8888 = &BltCopy<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto BltCopy_ARGB8888_XBGR8888 = &BltCopy<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto BltCopy_ARGB8888_ARGB4565 = &BltCopy<FormatARGB8888, FormatARGB4565>;
inline constexpr auto BltCopy_ARGB8888_ARGB4555 = &BltCopy<FormatARGB8888, FormatARGB4555>;
inline constexpr auto BltCopy_ARGB8888_ABGR8888 = &BltCopy<FormatARGB8888, FormatABGR8888>;
// ABGR8888 destinations take only the BGR-order sources without alpha, plus the four alpha types;
// ABGR8888 onto itself runs the XRGB8888 copy.
inline constexpr auto BltCopy_ABGR8888_BGR888 = &BltCopy<FormatABGR8888, FormatBGR888>;
inline constexpr auto BltCopy_ABGR8888_XBGR8888 = &BltCopy<FormatABGR8888, FormatXBGR8888>;
inline constexpr auto BltCopy_ABGR8888_ARGB4565 = &BltCopy<FormatABGR8888, FormatARGB4565>;
inline constexpr auto BltCopy_ABGR8888_ARGB4555 = &BltCopy<FormatABGR8888, FormatARGB4555>;
inline constexpr auto BltCopy_ABGR8888_ARGB8888 = &BltCopy<FormatABGR8888, FormatARGB8888>;

// Operation 1.
inline constexpr auto BltColorKey_RGB565_RGB565 = &BltColorKey<FormatRGB565, FormatRGB565>;
inline constexpr auto BltColorKey_RGB888_RGB888 = &BltColorKey<FormatRGB888, FormatRGB888>;
inline constexpr auto BltColorKey_BGR888_BGR888 = &BltColorKey<FormatBGR888, FormatBGR888>;
// Also runs XBGR8888 onto itself in the colour-key list.
inline constexpr auto BltColorKey_XRGB8888_XRGB8888 = &BltColorKey<FormatXRGB8888, FormatXRGB8888>;
// Also runs ARGB4555 onto itself.
inline constexpr auto BltColorKey_ARGB4565_ARGB4565 = &BltColorKey<FormatARGB4565, FormatARGB4565>;
// Also runs ABGR8888 onto itself.
inline constexpr auto BltColorKey_ARGB8888_ARGB8888 = &BltColorKey<FormatARGB8888, FormatARGB8888>;
// From here, six routines put an alpha source onto its partner type without alpha, and each fills
// one cell.
inline constexpr auto BltColorKey_RGB565_ARGB4565 = &BltColorKey<FormatRGB565, FormatARGB4565>;
inline constexpr auto BltColorKey_RGB555_ARGB4555 = &BltColorKey<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltColorKey_RGB888_ARGB8888 = &BltColorKey<FormatRGB888, FormatARGB8888>;
inline constexpr auto BltColorKey_BGR888_ABGR8888 = &BltColorKey<FormatBGR888, FormatABGR8888>;
inline constexpr auto BltColorKey_XRGB8888_ARGB8888 = &BltColorKey<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltColorKey_XBGR8888_ABGR8888 = &BltColorKey<FormatXBGR8888, FormatABGR8888>;
// Also serves ARGB4555 from RGB555; it is the only colour-key routine with an alpha destination
// that fills two cells.
inline constexpr auto BltColorKey_ARGB4565_RGB565 = &BltColorKey<FormatARGB4565, FormatRGB565>;
// ARGB8888 and ABGR8888 take all four 24- and 32-bit sources without alpha, in both byte orders,
// each through a routine of its own.
inline constexpr auto BltColorKey_ARGB8888_RGB888 = &BltColorKey<FormatARGB8888, FormatRGB888>;
inline constexpr auto BltColorKey_ARGB8888_BGR888 = &BltColorKey<FormatARGB8888, FormatBGR888>;
inline constexpr auto BltColorKey_ARGB8888_XRGB8888 = &BltColorKey<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto BltColorKey_ARGB8888_XBGR8888 = &BltColorKey<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto BltColorKey_ABGR8888_RGB888 = &BltColorKey<FormatABGR8888, FormatRGB888>;
inline constexpr auto BltColorKey_ABGR8888_BGR888 = &BltColorKey<FormatABGR8888, FormatBGR888>;
inline constexpr auto BltColorKey_ABGR8888_XRGB8888 = &BltColorKey<FormatABGR8888, FormatXRGB8888>;
inline constexpr auto BltColorKey_ABGR8888_XBGR8888 = &BltColorKey<FormatABGR8888, FormatXBGR8888>;

// Operation 10.
inline constexpr auto BltAlphaBlend_RGB565_ARGB4565 = &BltAlphaBlend<FormatRGB565, FormatARGB4565>;
// Each alpha-blend routine fills exactly one cell, and none stands in for another pair.
inline constexpr auto BltAlphaBlend_RGB555_ARGB4555 = &BltAlphaBlend<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltAlphaBlend_RGB888_ARGB8888 = &BltAlphaBlend<FormatRGB888, FormatARGB8888>;
inline constexpr auto BltAlphaBlend_BGR888_ABGR8888 = &BltAlphaBlend<FormatBGR888, FormatABGR8888>;
// Each 32-bit destination without alpha takes only the alpha type of its own byte order.
inline constexpr auto BltAlphaBlend_XRGB8888_ARGB8888 =
    &BltAlphaBlend<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltAlphaBlend_XBGR8888_ABGR8888 =
    &BltAlphaBlend<FormatXBGR8888, FormatABGR8888>;
// From here, the four alpha types blend onto themselves; ARGB4555 has an instance of its own,
// unlike in the copy and colour-key lists.
inline constexpr auto BltAlphaBlend_ARGB4565_ARGB4565 =
    &BltAlphaBlend<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltAlphaBlend_ARGB4555_ARGB4555 =
    &BltAlphaBlend<FormatARGB4555, FormatARGB4555>;
inline constexpr auto BltAlphaBlend_ARGB8888_ARGB8888 =
    &BltAlphaBlend<FormatARGB8888, FormatARGB8888>;
inline constexpr auto BltAlphaBlend_ABGR8888_ABGR8888 =
    &BltAlphaBlend<FormatABGR8888, FormatABGR8888>;

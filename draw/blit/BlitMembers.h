#pragma once

// The blit routines by name, Blt<Op>_<destination>_<source>: each is one instance of its
// family's template for its two pixel formats.

#include "draw/blit/AddSubBlit.h"
#include "draw/blit/AlphaBlit.h"
#include "draw/blit/BlendRateBlit.h"
#include "draw/blit/ColorKeyBlit.h"
#include "draw/blit/CopyBlit.h"

// Operation 0.
inline constexpr auto BltCopy_Palette8_RGB555 = &BltCopy<FormatPalette8, FormatRGB555>;
inline constexpr auto BltCopy_RGB565_RGB565 = &BltCopy<FormatRGB565, FormatRGB565>;
inline constexpr auto BltCopy_RGB565_RGB555 = &BltCopy<FormatRGB565, FormatRGB555>;
inline constexpr auto BltCopy_RGB565_RGB888 = &BltCopy<FormatRGB565, FormatRGB888>;
inline constexpr auto BltCopy_RGB565_BGR888 = &BltCopy<FormatRGB565, FormatBGR888>;
inline constexpr auto BltCopy_RGB565_XRGB8888 = &BltCopy<FormatRGB565, FormatXRGB8888>;
inline constexpr auto BltCopy_RGB565_XBGR8888 = &BltCopy<FormatRGB565, FormatXBGR8888>;
inline constexpr auto BltCopy_RGB565_ARGB4565 = &BltCopy<FormatRGB565, FormatARGB4565>;
inline constexpr auto BltCopy_RGB565_ARGB4555 = &BltCopy<FormatRGB565, FormatARGB4555>;
inline constexpr auto BltCopy_RGB555_RGB565 = &BltCopy<FormatRGB555, FormatRGB565>;
inline constexpr auto BltCopy_RGB555_RGB888 = &BltCopy<FormatRGB555, FormatRGB888>;
inline constexpr auto BltCopy_RGB555_BGR888 = &BltCopy<FormatRGB555, FormatBGR888>;
inline constexpr auto BltCopy_RGB555_XRGB8888 = &BltCopy<FormatRGB555, FormatXRGB8888>;
inline constexpr auto BltCopy_RGB555_XBGR8888 = &BltCopy<FormatRGB555, FormatXBGR8888>;
inline constexpr auto BltCopy_RGB555_ARGB4565 = &BltCopy<FormatRGB555, FormatARGB4565>;
inline constexpr auto BltCopy_RGB555_ARGB4555 = &BltCopy<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltCopy_RGB888_RGB565 = &BltCopy<FormatRGB888, FormatRGB565>;
inline constexpr auto BltCopy_RGB888_RGB555 = &BltCopy<FormatRGB888, FormatRGB555>;
inline constexpr auto BltCopy_RGB888_RGB888 = &BltCopy<FormatRGB888, FormatRGB888>;
inline constexpr auto BltCopy_RGB888_BGR888 = &BltCopy<FormatRGB888, FormatBGR888>;
inline constexpr auto BltCopy_RGB888_XRGB8888 = &BltCopy<FormatRGB888, FormatXRGB8888>;
inline constexpr auto BltCopy_RGB888_XBGR8888 = &BltCopy<FormatRGB888, FormatXBGR8888>;
inline constexpr auto BltCopy_RGB888_ARGB4565 = &BltCopy<FormatRGB888, FormatARGB4565>;
inline constexpr auto BltCopy_RGB888_ARGB4555 = &BltCopy<FormatRGB888, FormatARGB4555>;
inline constexpr auto BltCopy_BGR888_RGB565 = &BltCopy<FormatBGR888, FormatRGB565>;
inline constexpr auto BltCopy_BGR888_RGB555 = &BltCopy<FormatBGR888, FormatRGB555>;
inline constexpr auto BltCopy_BGR888_RGB888 = &BltCopy<FormatBGR888, FormatRGB888>;
inline constexpr auto BltCopy_BGR888_BGR888 = &BltCopy<FormatBGR888, FormatBGR888>;
inline constexpr auto BltCopy_BGR888_XRGB8888 = &BltCopy<FormatBGR888, FormatXRGB8888>;
inline constexpr auto BltCopy_BGR888_XBGR8888 = &BltCopy<FormatBGR888, FormatXBGR8888>;
inline constexpr auto BltCopy_BGR888_ARGB4565 = &BltCopy<FormatBGR888, FormatARGB4565>;
inline constexpr auto BltCopy_BGR888_ARGB4555 = &BltCopy<FormatBGR888, FormatARGB4555>;
inline constexpr auto BltCopy_XRGB8888_RGB565 = &BltCopy<FormatXRGB8888, FormatRGB565>;
inline constexpr auto BltCopy_XRGB8888_RGB555 = &BltCopy<FormatXRGB8888, FormatRGB555>;
inline constexpr auto BltCopy_XRGB8888_RGB888 = &BltCopy<FormatXRGB8888, FormatRGB888>;
inline constexpr auto BltCopy_XRGB8888_BGR888 = &BltCopy<FormatXRGB8888, FormatBGR888>;
inline constexpr auto BltCopy_XRGB8888_XRGB8888 = &BltCopy<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto BltCopy_XRGB8888_XBGR8888 = &BltCopy<FormatXRGB8888, FormatXBGR8888>;
inline constexpr auto BltCopy_XRGB8888_ARGB4565 = &BltCopy<FormatXRGB8888, FormatARGB4565>;
inline constexpr auto BltCopy_XRGB8888_ARGB4555 = &BltCopy<FormatXRGB8888, FormatARGB4555>;
inline constexpr auto BltCopy_XRGB8888_ARGB8888 = &BltCopy<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltCopy_XBGR8888_RGB565 = &BltCopy<FormatXBGR8888, FormatRGB565>;
inline constexpr auto BltCopy_XBGR8888_RGB555 = &BltCopy<FormatXBGR8888, FormatRGB555>;
inline constexpr auto BltCopy_XBGR8888_RGB888 = &BltCopy<FormatXBGR8888, FormatRGB888>;
inline constexpr auto BltCopy_XBGR8888_BGR888 = &BltCopy<FormatXBGR8888, FormatBGR888>;
inline constexpr auto BltCopy_XBGR8888_XRGB8888 = &BltCopy<FormatXBGR8888, FormatXRGB8888>;
inline constexpr auto BltCopy_XBGR8888_ARGB4565 = &BltCopy<FormatXBGR8888, FormatARGB4565>;
inline constexpr auto BltCopy_XBGR8888_ARGB4555 = &BltCopy<FormatXBGR8888, FormatARGB4555>;
inline constexpr auto BltCopy_XBGR8888_ABGR8888 = &BltCopy<FormatXBGR8888, FormatABGR8888>;
inline constexpr auto BltCopy_ARGB4565_RGB565 = &BltCopy<FormatARGB4565, FormatRGB565>;
inline constexpr auto BltCopy_ARGB4565_ARGB4565 = &BltCopy<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltCopy_ARGB4565_ARGB4555 = &BltCopy<FormatARGB4565, FormatARGB4555>;
inline constexpr auto BltCopy_ARGB4565_ARGB8888 = &BltCopy<FormatARGB4565, FormatARGB8888>;
inline constexpr auto BltCopy_ARGB4565_ABGR8888 = &BltCopy<FormatARGB4565, FormatABGR8888>;
inline constexpr auto BltCopy_ARGB4555_ARGB4565 = &BltCopy<FormatARGB4555, FormatARGB4565>;
inline constexpr auto BltCopy_ARGB4555_ARGB8888 = &BltCopy<FormatARGB4555, FormatARGB8888>;
inline constexpr auto BltCopy_ARGB4555_ABGR8888 = &BltCopy<FormatARGB4555, FormatABGR8888>;
inline constexpr auto BltCopy_ARGB8888_RGB888 = &BltCopy<FormatARGB8888, FormatRGB888>;
inline constexpr auto BltCopy_ARGB8888_BGR888 = &BltCopy<FormatARGB8888, FormatBGR888>;
inline constexpr auto BltCopy_ARGB8888_XRGB8888 = &BltCopy<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto BltCopy_ARGB8888_XBGR8888 = &BltCopy<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto BltCopy_ARGB8888_ARGB4565 = &BltCopy<FormatARGB8888, FormatARGB4565>;
inline constexpr auto BltCopy_ARGB8888_ARGB4555 = &BltCopy<FormatARGB8888, FormatARGB4555>;
inline constexpr auto BltCopy_ARGB8888_ABGR8888 = &BltCopy<FormatARGB8888, FormatABGR8888>;
inline constexpr auto BltCopy_ABGR8888_BGR888 = &BltCopy<FormatABGR8888, FormatBGR888>;
inline constexpr auto BltCopy_ABGR8888_XBGR8888 = &BltCopy<FormatABGR8888, FormatXBGR8888>;
inline constexpr auto BltCopy_ABGR8888_ARGB4565 = &BltCopy<FormatABGR8888, FormatARGB4565>;
inline constexpr auto BltCopy_ABGR8888_ARGB4555 = &BltCopy<FormatABGR8888, FormatARGB4555>;
inline constexpr auto BltCopy_ABGR8888_ARGB8888 = &BltCopy<FormatABGR8888, FormatARGB8888>;

// Operation 1.
inline constexpr auto BltColorKey_RGB565_RGB565 = &BltColorKey<FormatRGB565, FormatRGB565>;
inline constexpr auto BltColorKey_RGB888_RGB888 = &BltColorKey<FormatRGB888, FormatRGB888>;
inline constexpr auto BltColorKey_BGR888_BGR888 = &BltColorKey<FormatBGR888, FormatBGR888>;
inline constexpr auto BltColorKey_XRGB8888_XRGB8888 = &BltColorKey<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto BltColorKey_ARGB4565_ARGB4565 = &BltColorKey<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltColorKey_ARGB8888_ARGB8888 = &BltColorKey<FormatARGB8888, FormatARGB8888>;
inline constexpr auto BltColorKey_RGB565_ARGB4565 = &BltColorKey<FormatRGB565, FormatARGB4565>;
inline constexpr auto BltColorKey_RGB555_ARGB4555 = &BltColorKey<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltColorKey_RGB888_ARGB8888 = &BltColorKey<FormatRGB888, FormatARGB8888>;
inline constexpr auto BltColorKey_BGR888_ABGR8888 = &BltColorKey<FormatBGR888, FormatABGR8888>;
inline constexpr auto BltColorKey_XRGB8888_ARGB8888 = &BltColorKey<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltColorKey_XBGR8888_ABGR8888 = &BltColorKey<FormatXBGR8888, FormatABGR8888>;
inline constexpr auto BltColorKey_ARGB4565_RGB565 = &BltColorKey<FormatARGB4565, FormatRGB565>;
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
inline constexpr auto BltAlphaBlend_RGB555_ARGB4555 = &BltAlphaBlend<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltAlphaBlend_RGB888_ARGB8888 = &BltAlphaBlend<FormatRGB888, FormatARGB8888>;
inline constexpr auto BltAlphaBlend_BGR888_ABGR8888 = &BltAlphaBlend<FormatBGR888, FormatABGR8888>;
inline constexpr auto BltAlphaBlend_XRGB8888_ARGB8888 =
    &BltAlphaBlend<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltAlphaBlend_XBGR8888_ABGR8888 =
    &BltAlphaBlend<FormatXBGR8888, FormatABGR8888>;
inline constexpr auto BltAlphaBlend_ARGB4565_ARGB4565 =
    &BltAlphaBlend<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltAlphaBlend_ARGB4555_ARGB4555 =
    &BltAlphaBlend<FormatARGB4555, FormatARGB4555>;
inline constexpr auto BltAlphaBlend_ARGB8888_ARGB8888 =
    &BltAlphaBlend<FormatARGB8888, FormatARGB8888>;
inline constexpr auto BltAlphaBlend_ABGR8888_ABGR8888 =
    &BltAlphaBlend<FormatABGR8888, FormatABGR8888>;

// Operations 8 and 9.
inline constexpr auto BltAddRateColorKey_RGB565_RGB565 =
    &BltAddRateColorKey<FormatRGB565, FormatRGB565>;
inline constexpr auto BltAddRateColorKey_RGB555_RGB555 =
    &BltAddRateColorKey<FormatRGB555, FormatRGB555>;
inline constexpr auto BltAddRateColorKey_BGR888_BGR888 =
    &BltAddRateColorKey<FormatBGR888, FormatBGR888>;
inline constexpr auto BltAddRateColorKey_XRGB8888_XRGB8888 =
    &BltAddRateColorKey<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto BltAddRateColorKey_XBGR8888_XBGR8888 =
    &BltAddRateColorKey<FormatXBGR8888, FormatXBGR8888>;
inline constexpr auto BltAddRateColorKey_ARGB4565_ARGB4565 =
    &BltAddRateColorKey<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltAddRateColorKey_ARGB4555_ARGB4555 =
    &BltAddRateColorKey<FormatARGB4555, FormatARGB4555>;
inline constexpr auto BltAddRateColorKey_ARGB8888_ARGB8888 =
    &BltAddRateColorKey<FormatARGB8888, FormatARGB8888>;
inline constexpr auto BltAddRateColorKey_ABGR8888_ABGR8888 =
    &BltAddRateColorKey<FormatABGR8888, FormatABGR8888>;
inline constexpr auto BltSubRateColorKey_RGB565_RGB565 =
    &BltSubRateColorKey<FormatRGB565, FormatRGB565>;
inline constexpr auto BltSubRateColorKey_RGB555_RGB555 =
    &BltSubRateColorKey<FormatRGB555, FormatRGB555>;
inline constexpr auto BltSubRateColorKey_BGR888_BGR888 =
    &BltSubRateColorKey<FormatBGR888, FormatBGR888>;
inline constexpr auto BltSubRateColorKey_XRGB8888_XRGB8888 =
    &BltSubRateColorKey<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto BltSubRateColorKey_XBGR8888_XBGR8888 =
    &BltSubRateColorKey<FormatXBGR8888, FormatXBGR8888>;
inline constexpr auto BltSubRateColorKey_ARGB4565_ARGB4565 =
    &BltSubRateColorKey<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltSubRateColorKey_ARGB4555_ARGB4555 =
    &BltSubRateColorKey<FormatARGB4555, FormatARGB4555>;
inline constexpr auto BltSubRateColorKey_ARGB8888_ARGB8888 =
    &BltSubRateColorKey<FormatARGB8888, FormatARGB8888>;
inline constexpr auto BltSubRateColorKey_ABGR8888_ABGR8888 =
    &BltSubRateColorKey<FormatABGR8888, FormatABGR8888>;

// Operations 2 and 3. A 32-bit alpha type onto itself takes the routine of its X partner's source,
// which does not read the alpha; so do the X types onto each other.
inline constexpr auto BltAdd_RGB565_RGB565 = &BltAdd<FormatRGB565, FormatRGB565>;
inline constexpr auto BltAdd_RGB555_RGB555 = &BltAdd<FormatRGB555, FormatRGB555>;
inline constexpr auto BltAdd_RGB888_RGB888 = &BltAdd<FormatRGB888, FormatRGB888>;
inline constexpr auto BltAdd_BGR888_BGR888 = &BltAdd<FormatBGR888, FormatBGR888>;
inline constexpr auto BltAdd_XRGB8888_XRGB8888 = &BltAdd<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto BltAdd_ARGB4565_ARGB4565 = &BltAdd<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltAdd_ARGB4555_ARGB4555 = &BltAdd<FormatARGB4555, FormatARGB4555>;
inline constexpr auto BltAdd_ARGB8888_XRGB8888 = &BltAdd<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto BltAdd_ABGR8888_XBGR8888 = &BltAdd<FormatABGR8888, FormatXBGR8888>;
inline constexpr auto BltAdd_RGB565_ARGB4565 = &BltAdd<FormatRGB565, FormatARGB4565>;
inline constexpr auto BltAdd_RGB555_ARGB4555 = &BltAdd<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltAdd_RGB888_ARGB8888 = &BltAdd<FormatRGB888, FormatARGB8888>;
inline constexpr auto BltAdd_BGR888_ABGR8888 = &BltAdd<FormatBGR888, FormatABGR8888>;
inline constexpr auto BltAdd_XRGB8888_ARGB8888 = &BltAdd<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltAdd_XBGR8888_ABGR8888 = &BltAdd<FormatXBGR8888, FormatABGR8888>;
inline constexpr auto BltAdd_ARGB4565_RGB565 = &BltAdd<FormatARGB4565, FormatRGB565>;
inline constexpr auto BltAdd_ARGB4555_RGB555 = &BltAdd<FormatARGB4555, FormatRGB555>;
inline constexpr auto BltAdd_ARGB8888_RGB888 = &BltAdd<FormatARGB8888, FormatRGB888>;
inline constexpr auto BltAdd_ARGB8888_BGR888 = &BltAdd<FormatARGB8888, FormatBGR888>;
inline constexpr auto BltAdd_ARGB8888_XBGR8888 = &BltAdd<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto BltAdd_ABGR8888_RGB888 = &BltAdd<FormatABGR8888, FormatRGB888>;
inline constexpr auto BltAdd_ABGR8888_BGR888 = &BltAdd<FormatABGR8888, FormatBGR888>;
inline constexpr auto BltAdd_ABGR8888_XRGB8888 = &BltAdd<FormatABGR8888, FormatXRGB8888>;
inline constexpr auto BltSub_RGB565_RGB565 = &BltSub<FormatRGB565, FormatRGB565>;
inline constexpr auto BltSub_RGB555_RGB555 = &BltSub<FormatRGB555, FormatRGB555>;
inline constexpr auto BltSub_RGB888_RGB888 = &BltSub<FormatRGB888, FormatRGB888>;
inline constexpr auto BltSub_BGR888_BGR888 = &BltSub<FormatBGR888, FormatBGR888>;
inline constexpr auto BltSub_XRGB8888_XRGB8888 = &BltSub<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto BltSub_ARGB4565_ARGB4565 = &BltSub<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltSub_ARGB4555_ARGB4555 = &BltSub<FormatARGB4555, FormatARGB4555>;
inline constexpr auto BltSub_ARGB8888_XRGB8888 = &BltSub<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto BltSub_ABGR8888_XBGR8888 = &BltSub<FormatABGR8888, FormatXBGR8888>;
inline constexpr auto BltSub_RGB565_ARGB4565 = &BltSub<FormatRGB565, FormatARGB4565>;
inline constexpr auto BltSub_RGB555_ARGB4555 = &BltSub<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltSub_RGB888_ARGB8888 = &BltSub<FormatRGB888, FormatARGB8888>;
inline constexpr auto BltSub_BGR888_ABGR8888 = &BltSub<FormatBGR888, FormatABGR8888>;
inline constexpr auto BltSub_XRGB8888_ARGB8888 = &BltSub<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltSub_XBGR8888_ABGR8888 = &BltSub<FormatXBGR8888, FormatABGR8888>;
inline constexpr auto BltSub_ARGB4565_RGB565 = &BltSub<FormatARGB4565, FormatRGB565>;
inline constexpr auto BltSub_ARGB4555_RGB555 = &BltSub<FormatARGB4555, FormatRGB555>;
inline constexpr auto BltSub_ARGB8888_RGB888 = &BltSub<FormatARGB8888, FormatRGB888>;
inline constexpr auto BltSub_ARGB8888_BGR888 = &BltSub<FormatARGB8888, FormatBGR888>;
inline constexpr auto BltSub_ARGB8888_XBGR8888 = &BltSub<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto BltSub_ABGR8888_RGB888 = &BltSub<FormatABGR8888, FormatRGB888>;
inline constexpr auto BltSub_ABGR8888_BGR888 = &BltSub<FormatABGR8888, FormatBGR888>;
inline constexpr auto BltSub_ABGR8888_XRGB8888 = &BltSub<FormatABGR8888, FormatXRGB8888>;

// Operations 4 and 5.
inline constexpr auto BltAddColorKey_RGB565_RGB565 = &BltAddColorKey<FormatRGB565, FormatRGB565>;
inline constexpr auto BltAddColorKey_RGB555_RGB555 = &BltAddColorKey<FormatRGB555, FormatRGB555>;
inline constexpr auto BltAddColorKey_RGB888_RGB888 = &BltAddColorKey<FormatRGB888, FormatRGB888>;
inline constexpr auto BltAddColorKey_BGR888_BGR888 = &BltAddColorKey<FormatBGR888, FormatBGR888>;
inline constexpr auto BltAddColorKey_XRGB8888_XRGB8888 =
    &BltAddColorKey<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto BltAddColorKey_ARGB4565_ARGB4565 =
    &BltAddColorKey<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltAddColorKey_ARGB4555_ARGB4555 =
    &BltAddColorKey<FormatARGB4555, FormatARGB4555>;
inline constexpr auto BltAddColorKey_ARGB8888_ARGB8888 =
    &BltAddColorKey<FormatARGB8888, FormatARGB8888>;
inline constexpr auto BltAddColorKey_ABGR8888_ABGR8888 =
    &BltAddColorKey<FormatABGR8888, FormatABGR8888>;
inline constexpr auto BltAddColorKey_RGB565_ARGB4565 =
    &BltAddColorKey<FormatRGB565, FormatARGB4565>;
inline constexpr auto BltAddColorKey_RGB555_ARGB4555 =
    &BltAddColorKey<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltAddColorKey_RGB888_ARGB8888 =
    &BltAddColorKey<FormatRGB888, FormatARGB8888>;
inline constexpr auto BltAddColorKey_BGR888_ABGR8888 =
    &BltAddColorKey<FormatBGR888, FormatABGR8888>;
inline constexpr auto BltAddColorKey_XRGB8888_ARGB8888 =
    &BltAddColorKey<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltAddColorKey_XBGR8888_ABGR8888 =
    &BltAddColorKey<FormatXBGR8888, FormatABGR8888>;
inline constexpr auto BltAddColorKey_ARGB4565_RGB565 =
    &BltAddColorKey<FormatARGB4565, FormatRGB565>;
inline constexpr auto BltAddColorKey_ARGB4555_RGB555 =
    &BltAddColorKey<FormatARGB4555, FormatRGB555>;
inline constexpr auto BltAddColorKey_ARGB8888_RGB888 =
    &BltAddColorKey<FormatARGB8888, FormatRGB888>;
inline constexpr auto BltAddColorKey_ARGB8888_BGR888 =
    &BltAddColorKey<FormatARGB8888, FormatBGR888>;
inline constexpr auto BltAddColorKey_ARGB8888_XRGB8888 =
    &BltAddColorKey<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto BltAddColorKey_ARGB8888_XBGR8888 =
    &BltAddColorKey<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto BltAddColorKey_ABGR8888_RGB888 =
    &BltAddColorKey<FormatABGR8888, FormatRGB888>;
inline constexpr auto BltAddColorKey_ABGR8888_BGR888 =
    &BltAddColorKey<FormatABGR8888, FormatBGR888>;
inline constexpr auto BltAddColorKey_ABGR8888_XRGB8888 =
    &BltAddColorKey<FormatABGR8888, FormatXRGB8888>;
inline constexpr auto BltAddColorKey_ABGR8888_XBGR8888 =
    &BltAddColorKey<FormatABGR8888, FormatXBGR8888>;
inline constexpr auto BltSubColorKey_RGB565_RGB565 = &BltSubColorKey<FormatRGB565, FormatRGB565>;
inline constexpr auto BltSubColorKey_RGB555_RGB555 = &BltSubColorKey<FormatRGB555, FormatRGB555>;
inline constexpr auto BltSubColorKey_RGB888_RGB888 = &BltSubColorKey<FormatRGB888, FormatRGB888>;
inline constexpr auto BltSubColorKey_BGR888_BGR888 = &BltSubColorKey<FormatBGR888, FormatBGR888>;
inline constexpr auto BltSubColorKey_XRGB8888_XRGB8888 =
    &BltSubColorKey<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto BltSubColorKey_ARGB4565_ARGB4565 =
    &BltSubColorKey<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltSubColorKey_ARGB4555_ARGB4555 =
    &BltSubColorKey<FormatARGB4555, FormatARGB4555>;
inline constexpr auto BltSubColorKey_ARGB8888_ARGB8888 =
    &BltSubColorKey<FormatARGB8888, FormatARGB8888>;
inline constexpr auto BltSubColorKey_ABGR8888_ABGR8888 =
    &BltSubColorKey<FormatABGR8888, FormatABGR8888>;
inline constexpr auto BltSubColorKey_RGB565_ARGB4565 =
    &BltSubColorKey<FormatRGB565, FormatARGB4565>;
inline constexpr auto BltSubColorKey_RGB555_ARGB4555 =
    &BltSubColorKey<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltSubColorKey_RGB888_ARGB8888 =
    &BltSubColorKey<FormatRGB888, FormatARGB8888>;
inline constexpr auto BltSubColorKey_BGR888_ABGR8888 =
    &BltSubColorKey<FormatBGR888, FormatABGR8888>;
inline constexpr auto BltSubColorKey_XRGB8888_ARGB8888 =
    &BltSubColorKey<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltSubColorKey_XBGR8888_ABGR8888 =
    &BltSubColorKey<FormatXBGR8888, FormatABGR8888>;
inline constexpr auto BltSubColorKey_ARGB4565_RGB565 =
    &BltSubColorKey<FormatARGB4565, FormatRGB565>;
inline constexpr auto BltSubColorKey_ARGB4555_RGB555 =
    &BltSubColorKey<FormatARGB4555, FormatRGB555>;
inline constexpr auto BltSubColorKey_ARGB8888_RGB888 =
    &BltSubColorKey<FormatARGB8888, FormatRGB888>;
inline constexpr auto BltSubColorKey_ARGB8888_BGR888 =
    &BltSubColorKey<FormatARGB8888, FormatBGR888>;
inline constexpr auto BltSubColorKey_ARGB8888_XRGB8888 =
    &BltSubColorKey<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto BltSubColorKey_ARGB8888_XBGR8888 =
    &BltSubColorKey<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto BltSubColorKey_ABGR8888_RGB888 =
    &BltSubColorKey<FormatABGR8888, FormatRGB888>;
inline constexpr auto BltSubColorKey_ABGR8888_BGR888 =
    &BltSubColorKey<FormatABGR8888, FormatBGR888>;
inline constexpr auto BltSubColorKey_ABGR8888_XRGB8888 =
    &BltSubColorKey<FormatABGR8888, FormatXRGB8888>;
inline constexpr auto BltSubColorKey_ABGR8888_XBGR8888 =
    &BltSubColorKey<FormatABGR8888, FormatXBGR8888>;

// Operations 6 and 7.
inline constexpr auto BltAddRate_RGB565_RGB565 = &BltAddRate<FormatRGB565, FormatRGB565>;
inline constexpr auto BltAddRate_RGB555_RGB555 = &BltAddRate<FormatRGB555, FormatRGB555>;
inline constexpr auto BltAddRate_RGB888_RGB888 = &BltAddRate<FormatRGB888, FormatRGB888>;
inline constexpr auto BltAddRate_BGR888_BGR888 = &BltAddRate<FormatBGR888, FormatBGR888>;
inline constexpr auto BltAddRate_XRGB8888_XRGB8888 = &BltAddRate<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto BltAddRate_XBGR8888_XBGR8888 = &BltAddRate<FormatXBGR8888, FormatXBGR8888>;
inline constexpr auto BltAddRate_ARGB4565_ARGB4565 = &BltAddRate<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltAddRate_ARGB4555_ARGB4555 = &BltAddRate<FormatARGB4555, FormatARGB4555>;
inline constexpr auto BltAddRate_ARGB8888_ARGB8888 = &BltAddRate<FormatARGB8888, FormatARGB8888>;
inline constexpr auto BltAddRate_ABGR8888_ABGR8888 = &BltAddRate<FormatABGR8888, FormatABGR8888>;
inline constexpr auto BltAddRate_RGB565_ARGB4565 = &BltAddRate<FormatRGB565, FormatARGB4565>;
inline constexpr auto BltAddRate_RGB555_ARGB4555 = &BltAddRate<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltAddRate_RGB888_ARGB8888 = &BltAddRate<FormatRGB888, FormatARGB8888>;
inline constexpr auto BltAddRate_BGR888_ABGR8888 = &BltAddRate<FormatBGR888, FormatABGR8888>;
inline constexpr auto BltAddRate_XRGB8888_ARGB8888 = &BltAddRate<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltAddRate_XBGR8888_ABGR8888 = &BltAddRate<FormatXBGR8888, FormatABGR8888>;
inline constexpr auto BltAddRate_ARGB4565_RGB565 = &BltAddRate<FormatARGB4565, FormatRGB565>;
inline constexpr auto BltAddRate_ARGB4555_RGB555 = &BltAddRate<FormatARGB4555, FormatRGB555>;
inline constexpr auto BltAddRate_ARGB8888_RGB888 = &BltAddRate<FormatARGB8888, FormatRGB888>;
inline constexpr auto BltAddRate_ARGB8888_BGR888 = &BltAddRate<FormatARGB8888, FormatBGR888>;
inline constexpr auto BltAddRate_ARGB8888_XRGB8888 = &BltAddRate<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto BltAddRate_ARGB8888_XBGR8888 = &BltAddRate<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto BltAddRate_ABGR8888_RGB888 = &BltAddRate<FormatABGR8888, FormatRGB888>;
inline constexpr auto BltAddRate_ABGR8888_BGR888 = &BltAddRate<FormatABGR8888, FormatBGR888>;
inline constexpr auto BltAddRate_ABGR8888_XRGB8888 = &BltAddRate<FormatABGR8888, FormatXRGB8888>;
inline constexpr auto BltAddRate_ABGR8888_XBGR8888 = &BltAddRate<FormatABGR8888, FormatXBGR8888>;
inline constexpr auto BltSubRate_RGB565_RGB565 = &BltSubRate<FormatRGB565, FormatRGB565>;
inline constexpr auto BltSubRate_RGB555_RGB555 = &BltSubRate<FormatRGB555, FormatRGB555>;
inline constexpr auto BltSubRate_RGB888_RGB888 = &BltSubRate<FormatRGB888, FormatRGB888>;
inline constexpr auto BltSubRate_BGR888_BGR888 = &BltSubRate<FormatBGR888, FormatBGR888>;
inline constexpr auto BltSubRate_XRGB8888_XRGB8888 = &BltSubRate<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto BltSubRate_XBGR8888_XBGR8888 = &BltSubRate<FormatXBGR8888, FormatXBGR8888>;
inline constexpr auto BltSubRate_ARGB4565_ARGB4565 = &BltSubRate<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltSubRate_ARGB4555_ARGB4555 = &BltSubRate<FormatARGB4555, FormatARGB4555>;
inline constexpr auto BltSubRate_ARGB8888_ARGB8888 = &BltSubRate<FormatARGB8888, FormatARGB8888>;
inline constexpr auto BltSubRate_ABGR8888_ABGR8888 = &BltSubRate<FormatABGR8888, FormatABGR8888>;
inline constexpr auto BltSubRate_RGB565_ARGB4565 = &BltSubRate<FormatRGB565, FormatARGB4565>;
inline constexpr auto BltSubRate_RGB555_ARGB4555 = &BltSubRate<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltSubRate_RGB888_ARGB8888 = &BltSubRate<FormatRGB888, FormatARGB8888>;
inline constexpr auto BltSubRate_BGR888_ABGR8888 = &BltSubRate<FormatBGR888, FormatABGR8888>;
inline constexpr auto BltSubRate_XRGB8888_ARGB8888 = &BltSubRate<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltSubRate_XBGR8888_ABGR8888 = &BltSubRate<FormatXBGR8888, FormatABGR8888>;
inline constexpr auto BltSubRate_ARGB4565_RGB565 = &BltSubRate<FormatARGB4565, FormatRGB565>;
inline constexpr auto BltSubRate_ARGB4555_RGB555 = &BltSubRate<FormatARGB4555, FormatRGB555>;
inline constexpr auto BltSubRate_ARGB8888_RGB888 = &BltSubRate<FormatARGB8888, FormatRGB888>;
inline constexpr auto BltSubRate_ARGB8888_BGR888 = &BltSubRate<FormatARGB8888, FormatBGR888>;
inline constexpr auto BltSubRate_ARGB8888_XRGB8888 = &BltSubRate<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto BltSubRate_ARGB8888_XBGR8888 = &BltSubRate<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto BltSubRate_ABGR8888_RGB888 = &BltSubRate<FormatABGR8888, FormatRGB888>;
inline constexpr auto BltSubRate_ABGR8888_BGR888 = &BltSubRate<FormatABGR8888, FormatBGR888>;
inline constexpr auto BltSubRate_ABGR8888_XRGB8888 = &BltSubRate<FormatABGR8888, FormatXRGB8888>;
inline constexpr auto BltSubRate_ABGR8888_XBGR8888 = &BltSubRate<FormatABGR8888, FormatXBGR8888>;

// Operations 14 and 15. XRGB8888 onto itself has a second routine under operation 14, the MMX form.
inline constexpr auto BltBlendRate_RGB565_RGB565 = &BltBlendRate<FormatRGB565, FormatRGB565>;
inline constexpr auto BltBlendRate_RGB555_RGB555 = &BltBlendRate<FormatRGB555, FormatRGB555>;
inline constexpr auto BltBlendRate_RGB888_RGB888 = &BltBlendRate<FormatRGB888, FormatRGB888>;
inline constexpr auto BltBlendRate_BGR888_BGR888 = &BltBlendRate<FormatBGR888, FormatBGR888>;
inline constexpr auto BltBlendRate_XRGB8888_XRGB8888 =
    &BltBlendRate<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto BltBlendRate_XBGR8888_XBGR8888 =
    &BltBlendRate<FormatXBGR8888, FormatXBGR8888>;
inline constexpr auto BltBlendRate_ARGB4565_ARGB4565 =
    &BltBlendRate<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltBlendRate_ARGB4555_ARGB4555 =
    &BltBlendRate<FormatARGB4555, FormatARGB4555>;
inline constexpr auto BltBlendRate_ARGB8888_ARGB8888 =
    &BltBlendRate<FormatARGB8888, FormatARGB8888>;
inline constexpr auto BltBlendRate_ABGR8888_ABGR8888 =
    &BltBlendRate<FormatABGR8888, FormatABGR8888>;
inline constexpr auto BltBlendRate_RGB565_ARGB4565 = &BltBlendRate<FormatRGB565, FormatARGB4565>;
inline constexpr auto BltBlendRate_RGB555_ARGB4555 = &BltBlendRate<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltBlendRate_RGB888_ARGB8888 = &BltBlendRate<FormatRGB888, FormatARGB8888>;
inline constexpr auto BltBlendRate_BGR888_ABGR8888 = &BltBlendRate<FormatBGR888, FormatABGR8888>;
inline constexpr auto BltBlendRate_XRGB8888_ARGB8888 =
    &BltBlendRate<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltBlendRate_XBGR8888_ABGR8888 =
    &BltBlendRate<FormatXBGR8888, FormatABGR8888>;
inline constexpr auto BltBlendRate_ARGB4565_RGB565 = &BltBlendRate<FormatARGB4565, FormatRGB565>;
inline constexpr auto BltBlendRate_ARGB4555_RGB555 = &BltBlendRate<FormatARGB4555, FormatRGB555>;
inline constexpr auto BltBlendRate_ARGB8888_RGB888 = &BltBlendRate<FormatARGB8888, FormatRGB888>;
inline constexpr auto BltBlendRate_ARGB8888_BGR888 = &BltBlendRate<FormatARGB8888, FormatBGR888>;
inline constexpr auto BltBlendRate_ARGB8888_XRGB8888 =
    &BltBlendRate<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto BltBlendRate_ARGB8888_XBGR8888 =
    &BltBlendRate<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto BltBlendRate_ABGR8888_RGB888 = &BltBlendRate<FormatABGR8888, FormatRGB888>;
inline constexpr auto BltBlendRate_ABGR8888_BGR888 = &BltBlendRate<FormatABGR8888, FormatBGR888>;
inline constexpr auto BltBlendRate_ABGR8888_XRGB8888 =
    &BltBlendRate<FormatABGR8888, FormatXRGB8888>;
inline constexpr auto BltBlendRate_ABGR8888_XBGR8888 =
    &BltBlendRate<FormatABGR8888, FormatXBGR8888>;
inline constexpr auto BltBlendRate_XRGB8888_XRGB8888_MMX =
    &BltBlendRateMmx<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto BltBlendRateColorKey_RGB565_RGB565 =
    &BltBlendRateColorKey<FormatRGB565, FormatRGB565>;
inline constexpr auto BltBlendRateColorKey_RGB555_RGB555 =
    &BltBlendRateColorKey<FormatRGB555, FormatRGB555>;
inline constexpr auto BltBlendRateColorKey_RGB888_RGB888 =
    &BltBlendRateColorKey<FormatRGB888, FormatRGB888>;
inline constexpr auto BltBlendRateColorKey_BGR888_BGR888 =
    &BltBlendRateColorKey<FormatBGR888, FormatBGR888>;
inline constexpr auto BltBlendRateColorKey_XRGB8888_XRGB8888 =
    &BltBlendRateColorKey<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto BltBlendRateColorKey_XBGR8888_XBGR8888 =
    &BltBlendRateColorKey<FormatXBGR8888, FormatXBGR8888>;
inline constexpr auto BltBlendRateColorKey_ARGB4565_ARGB4565 =
    &BltBlendRateColorKey<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltBlendRateColorKey_ARGB4555_ARGB4555 =
    &BltBlendRateColorKey<FormatARGB4555, FormatARGB4555>;
inline constexpr auto BltBlendRateColorKey_ARGB8888_ARGB8888 =
    &BltBlendRateColorKey<FormatARGB8888, FormatARGB8888>;
inline constexpr auto BltBlendRateColorKey_ABGR8888_ABGR8888 =
    &BltBlendRateColorKey<FormatABGR8888, FormatABGR8888>;
inline constexpr auto BltBlendRateColorKey_RGB565_ARGB4565 =
    &BltBlendRateColorKey<FormatRGB565, FormatARGB4565>;
inline constexpr auto BltBlendRateColorKey_RGB555_ARGB4555 =
    &BltBlendRateColorKey<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltBlendRateColorKey_RGB888_ARGB8888 =
    &BltBlendRateColorKey<FormatRGB888, FormatARGB8888>;
inline constexpr auto BltBlendRateColorKey_BGR888_ABGR8888 =
    &BltBlendRateColorKey<FormatBGR888, FormatABGR8888>;
inline constexpr auto BltBlendRateColorKey_XRGB8888_ARGB8888 =
    &BltBlendRateColorKey<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltBlendRateColorKey_XBGR8888_ABGR8888 =
    &BltBlendRateColorKey<FormatXBGR8888, FormatABGR8888>;
inline constexpr auto BltBlendRateColorKey_ARGB4565_RGB565 =
    &BltBlendRateColorKey<FormatARGB4565, FormatRGB565>;
inline constexpr auto BltBlendRateColorKey_ARGB4555_RGB555 =
    &BltBlendRateColorKey<FormatARGB4555, FormatRGB555>;
inline constexpr auto BltBlendRateColorKey_ARGB8888_RGB888 =
    &BltBlendRateColorKey<FormatARGB8888, FormatRGB888>;
inline constexpr auto BltBlendRateColorKey_ARGB8888_BGR888 =
    &BltBlendRateColorKey<FormatARGB8888, FormatBGR888>;
inline constexpr auto BltBlendRateColorKey_ARGB8888_XRGB8888 =
    &BltBlendRateColorKey<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto BltBlendRateColorKey_ARGB8888_XBGR8888 =
    &BltBlendRateColorKey<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto BltBlendRateColorKey_ABGR8888_RGB888 =
    &BltBlendRateColorKey<FormatABGR8888, FormatRGB888>;
inline constexpr auto BltBlendRateColorKey_ABGR8888_BGR888 =
    &BltBlendRateColorKey<FormatABGR8888, FormatBGR888>;
inline constexpr auto BltBlendRateColorKey_ABGR8888_XRGB8888 =
    &BltBlendRateColorKey<FormatABGR8888, FormatXRGB8888>;
inline constexpr auto BltBlendRateColorKey_ABGR8888_XBGR8888 =
    &BltBlendRateColorKey<FormatABGR8888, FormatXBGR8888>;

// Operations 16 and 17.
inline constexpr auto BltBlendTwoRates_RGB565_RGB565 =
    &BltBlendTwoRates<FormatRGB565, FormatRGB565>;
inline constexpr auto BltBlendTwoRates_RGB555_RGB555 =
    &BltBlendTwoRates<FormatRGB555, FormatRGB555>;
inline constexpr auto BltBlendTwoRates_RGB888_RGB888 =
    &BltBlendTwoRates<FormatRGB888, FormatRGB888>;
inline constexpr auto BltBlendTwoRates_BGR888_BGR888 =
    &BltBlendTwoRates<FormatBGR888, FormatBGR888>;
inline constexpr auto BltBlendTwoRates_XRGB8888_XRGB8888 =
    &BltBlendTwoRates<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto BltBlendTwoRates_XBGR8888_XBGR8888 =
    &BltBlendTwoRates<FormatXBGR8888, FormatXBGR8888>;
inline constexpr auto BltBlendTwoRates_ARGB4565_ARGB4565 =
    &BltBlendTwoRates<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltBlendTwoRates_ARGB4555_ARGB4555 =
    &BltBlendTwoRates<FormatARGB4555, FormatARGB4555>;
inline constexpr auto BltBlendTwoRates_ARGB8888_ARGB8888 =
    &BltBlendTwoRates<FormatARGB8888, FormatARGB8888>;
inline constexpr auto BltBlendTwoRates_ABGR8888_ABGR8888 =
    &BltBlendTwoRates<FormatABGR8888, FormatABGR8888>;
inline constexpr auto BltBlendTwoRates_RGB565_ARGB4565 =
    &BltBlendTwoRates<FormatRGB565, FormatARGB4565>;
inline constexpr auto BltBlendTwoRates_RGB555_ARGB4555 =
    &BltBlendTwoRates<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltBlendTwoRates_RGB888_ARGB8888 =
    &BltBlendTwoRates<FormatRGB888, FormatARGB8888>;
inline constexpr auto BltBlendTwoRates_BGR888_ABGR8888 =
    &BltBlendTwoRates<FormatBGR888, FormatABGR8888>;
inline constexpr auto BltBlendTwoRates_XRGB8888_ARGB8888 =
    &BltBlendTwoRates<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltBlendTwoRates_XBGR8888_ABGR8888 =
    &BltBlendTwoRates<FormatXBGR8888, FormatABGR8888>;
inline constexpr auto BltBlendTwoRates_ARGB4565_RGB565 =
    &BltBlendTwoRates<FormatARGB4565, FormatRGB565>;
inline constexpr auto BltBlendTwoRates_ARGB4555_RGB555 =
    &BltBlendTwoRates<FormatARGB4555, FormatRGB555>;
inline constexpr auto BltBlendTwoRates_ARGB8888_RGB888 =
    &BltBlendTwoRates<FormatARGB8888, FormatRGB888>;
inline constexpr auto BltBlendTwoRates_ARGB8888_BGR888 =
    &BltBlendTwoRates<FormatARGB8888, FormatBGR888>;
inline constexpr auto BltBlendTwoRates_ARGB8888_XRGB8888 =
    &BltBlendTwoRates<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto BltBlendTwoRates_ARGB8888_XBGR8888 =
    &BltBlendTwoRates<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto BltBlendTwoRates_ABGR8888_RGB888 =
    &BltBlendTwoRates<FormatABGR8888, FormatRGB888>;
inline constexpr auto BltBlendTwoRates_ABGR8888_BGR888 =
    &BltBlendTwoRates<FormatABGR8888, FormatBGR888>;
inline constexpr auto BltBlendTwoRates_ABGR8888_XRGB8888 =
    &BltBlendTwoRates<FormatABGR8888, FormatXRGB8888>;
inline constexpr auto BltBlendTwoRates_ABGR8888_XBGR8888 =
    &BltBlendTwoRates<FormatABGR8888, FormatXBGR8888>;
inline constexpr auto BltBlendTwoRatesColorKey_RGB565_RGB565 =
    &BltBlendTwoRatesColorKey<FormatRGB565, FormatRGB565>;
inline constexpr auto BltBlendTwoRatesColorKey_RGB555_RGB555 =
    &BltBlendTwoRatesColorKey<FormatRGB555, FormatRGB555>;
inline constexpr auto BltBlendTwoRatesColorKey_RGB888_RGB888 =
    &BltBlendTwoRatesColorKey<FormatRGB888, FormatRGB888>;
inline constexpr auto BltBlendTwoRatesColorKey_BGR888_BGR888 =
    &BltBlendTwoRatesColorKey<FormatBGR888, FormatBGR888>;
inline constexpr auto BltBlendTwoRatesColorKey_XRGB8888_XRGB8888 =
    &BltBlendTwoRatesColorKey<FormatXRGB8888, FormatXRGB8888>;
inline constexpr auto BltBlendTwoRatesColorKey_XBGR8888_XBGR8888 =
    &BltBlendTwoRatesColorKey<FormatXBGR8888, FormatXBGR8888>;
inline constexpr auto BltBlendTwoRatesColorKey_ARGB4565_ARGB4565 =
    &BltBlendTwoRatesColorKey<FormatARGB4565, FormatARGB4565>;
inline constexpr auto BltBlendTwoRatesColorKey_ARGB4555_ARGB4555 =
    &BltBlendTwoRatesColorKey<FormatARGB4555, FormatARGB4555>;
inline constexpr auto BltBlendTwoRatesColorKey_ARGB8888_ARGB8888 =
    &BltBlendTwoRatesColorKey<FormatARGB8888, FormatARGB8888>;
inline constexpr auto BltBlendTwoRatesColorKey_ABGR8888_ABGR8888 =
    &BltBlendTwoRatesColorKey<FormatABGR8888, FormatABGR8888>;
inline constexpr auto BltBlendTwoRatesColorKey_RGB565_ARGB4565 =
    &BltBlendTwoRatesColorKey<FormatRGB565, FormatARGB4565>;
inline constexpr auto BltBlendTwoRatesColorKey_RGB555_ARGB4555 =
    &BltBlendTwoRatesColorKey<FormatRGB555, FormatARGB4555>;
inline constexpr auto BltBlendTwoRatesColorKey_RGB888_ARGB8888 =
    &BltBlendTwoRatesColorKey<FormatRGB888, FormatARGB8888>;
inline constexpr auto BltBlendTwoRatesColorKey_BGR888_ABGR8888 =
    &BltBlendTwoRatesColorKey<FormatBGR888, FormatABGR8888>;
inline constexpr auto BltBlendTwoRatesColorKey_XRGB8888_ARGB8888 =
    &BltBlendTwoRatesColorKey<FormatXRGB8888, FormatARGB8888>;
inline constexpr auto BltBlendTwoRatesColorKey_XBGR8888_ABGR8888 =
    &BltBlendTwoRatesColorKey<FormatXBGR8888, FormatABGR8888>;
inline constexpr auto BltBlendTwoRatesColorKey_ARGB4565_RGB565 =
    &BltBlendTwoRatesColorKey<FormatARGB4565, FormatRGB565>;
inline constexpr auto BltBlendTwoRatesColorKey_ARGB4555_RGB555 =
    &BltBlendTwoRatesColorKey<FormatARGB4555, FormatRGB555>;
inline constexpr auto BltBlendTwoRatesColorKey_ARGB8888_RGB888 =
    &BltBlendTwoRatesColorKey<FormatARGB8888, FormatRGB888>;
inline constexpr auto BltBlendTwoRatesColorKey_ARGB8888_BGR888 =
    &BltBlendTwoRatesColorKey<FormatARGB8888, FormatBGR888>;
inline constexpr auto BltBlendTwoRatesColorKey_ARGB8888_XRGB8888 =
    &BltBlendTwoRatesColorKey<FormatARGB8888, FormatXRGB8888>;
inline constexpr auto BltBlendTwoRatesColorKey_ARGB8888_XBGR8888 =
    &BltBlendTwoRatesColorKey<FormatARGB8888, FormatXBGR8888>;
inline constexpr auto BltBlendTwoRatesColorKey_ABGR8888_RGB888 =
    &BltBlendTwoRatesColorKey<FormatABGR8888, FormatRGB888>;
inline constexpr auto BltBlendTwoRatesColorKey_ABGR8888_BGR888 =
    &BltBlendTwoRatesColorKey<FormatABGR8888, FormatBGR888>;
inline constexpr auto BltBlendTwoRatesColorKey_ABGR8888_XRGB8888 =
    &BltBlendTwoRatesColorKey<FormatABGR8888, FormatXRGB8888>;
inline constexpr auto BltBlendTwoRatesColorKey_ABGR8888_XBGR8888 =
    &BltBlendTwoRatesColorKey<FormatABGR8888, FormatXBGR8888>;

/*
 * Maps each blit operation and pair of surface types to the routine that performs it. Each
 * operation has a constant list of cells, and each cell names a destination type, a source type
 * and a forwarding function that Fwd makes from one routine. CellsOf picks an operation's list,
 * BuildTables spreads every list into a dense grid per operation indexed by destination and
 * source, and Tables builds those grids once, on first use. FindBlitCell, the only function here
 * that other files can see, checks its indices and reads one grid entry: whether the pair is
 * listed, its routine, and its routine for a processor without MMX.
 */
#include "draw/blit/BlitPairTable.h"

#include <array>
#include <span>

#include "draw/blit/BlitForward.h"
#include "draw/blit/BlitMembers.h"

namespace {

// Operation 0: 85 cells, 69 routines. A 16- or 24-bit destination takes a 32-bit alpha source
// through the routine of the X type of the same byte order, which does not read the alpha.
const BlitCell kCopyCells[] = {
    {Palette8, RGB555, Fwd<BltCopy_Palette8_RGB555>},

    {RGB565, RGB565, Fwd<BltCopy_RGB565_RGB565>},
    {RGB565, RGB555, Fwd<BltCopy_RGB565_RGB555>},
    {RGB565, RGB888, Fwd<BltCopy_RGB565_RGB888>},
    {RGB565, BGR888, Fwd<BltCopy_RGB565_BGR888>},
    {RGB565, XRGB8888, Fwd<BltCopy_RGB565_XRGB8888>},
    {RGB565, XBGR8888, Fwd<BltCopy_RGB565_XBGR8888>},
    {RGB565, ARGB4565, Fwd<BltCopy_RGB565_ARGB4565>},
    {RGB565, ARGB4555, Fwd<BltCopy_RGB565_ARGB4555>},
    {RGB565, ARGB8888, Fwd<BltCopy_RGB565_XRGB8888>},
    {RGB565, ABGR8888, Fwd<BltCopy_RGB565_XBGR8888>},

    {RGB555, RGB565, Fwd<BltCopy_RGB555_RGB565>},
    {RGB555, RGB555, Fwd<BltCopy_RGB565_RGB565>},
    {RGB555, RGB888, Fwd<BltCopy_RGB555_RGB888>},
    {RGB555, BGR888, Fwd<BltCopy_RGB555_BGR888>},
    {RGB555, XRGB8888, Fwd<BltCopy_RGB555_XRGB8888>},
    {RGB555, XBGR8888, Fwd<BltCopy_RGB555_XBGR8888>},
    {RGB555, ARGB4565, Fwd<BltCopy_RGB555_ARGB4565>},
    {RGB555, ARGB4555, Fwd<BltCopy_RGB555_ARGB4555>},
    {RGB555, ARGB8888, Fwd<BltCopy_RGB555_XRGB8888>},
    {RGB555, ABGR8888, Fwd<BltCopy_RGB555_XBGR8888>},

    {RGB888, RGB565, Fwd<BltCopy_RGB888_RGB565>},
    {RGB888, RGB555, Fwd<BltCopy_RGB888_RGB555>},
    {RGB888, RGB888, Fwd<BltCopy_RGB888_RGB888>},
    {RGB888, BGR888, Fwd<BltCopy_RGB888_BGR888>},
    {RGB888, XRGB8888, Fwd<BltCopy_RGB888_XRGB8888>},
    {RGB888, XBGR8888, Fwd<BltCopy_RGB888_XBGR8888>},
    {RGB888, ARGB4565, Fwd<BltCopy_RGB888_ARGB4565>},
    {RGB888, ARGB4555, Fwd<BltCopy_RGB888_ARGB4555>},
    {RGB888, ARGB8888, Fwd<BltCopy_RGB888_XRGB8888>},
    {RGB888, ABGR8888, Fwd<BltCopy_RGB888_XBGR8888>},

    {BGR888, RGB565, Fwd<BltCopy_BGR888_RGB565>},
    {BGR888, RGB555, Fwd<BltCopy_BGR888_RGB555>},
    {BGR888, RGB888, Fwd<BltCopy_BGR888_RGB888>},
    {BGR888, BGR888, Fwd<BltCopy_BGR888_BGR888>},
    {BGR888, XRGB8888, Fwd<BltCopy_BGR888_XRGB8888>},
    {BGR888, XBGR8888, Fwd<BltCopy_BGR888_XBGR8888>},
    {BGR888, ARGB4565, Fwd<BltCopy_BGR888_ARGB4565>},
    {BGR888, ARGB4555, Fwd<BltCopy_BGR888_ARGB4555>},
    {BGR888, ARGB8888, Fwd<BltCopy_BGR888_XRGB8888>},
    {BGR888, ABGR8888, Fwd<BltCopy_BGR888_XBGR8888>},

    {XRGB8888, RGB565, Fwd<BltCopy_XRGB8888_RGB565>},
    {XRGB8888, RGB555, Fwd<BltCopy_XRGB8888_RGB555>},
    {XRGB8888, RGB888, Fwd<BltCopy_XRGB8888_RGB888>},
    {XRGB8888, BGR888, Fwd<BltCopy_XRGB8888_BGR888>},
    {XRGB8888, XRGB8888, Fwd<BltCopy_XRGB8888_XRGB8888>},
    {XRGB8888, XBGR8888, Fwd<BltCopy_XRGB8888_XBGR8888>},
    {XRGB8888, ARGB4565, Fwd<BltCopy_XRGB8888_ARGB4565>},
    {XRGB8888, ARGB4555, Fwd<BltCopy_XRGB8888_ARGB4555>},
    {XRGB8888, ARGB8888, Fwd<BltCopy_XRGB8888_ARGB8888>},
    {XRGB8888, ABGR8888, Fwd<BltCopy_XRGB8888_XBGR8888>},

    {XBGR8888, RGB565, Fwd<BltCopy_XBGR8888_RGB565>},
    {XBGR8888, RGB555, Fwd<BltCopy_XBGR8888_RGB555>},
    {XBGR8888, RGB888, Fwd<BltCopy_XBGR8888_RGB888>},
    {XBGR8888, BGR888, Fwd<BltCopy_XBGR8888_BGR888>},
    {XBGR8888, XRGB8888, Fwd<BltCopy_XBGR8888_XRGB8888>},
    {XBGR8888, XBGR8888, Fwd<BltCopy_XRGB8888_XRGB8888>},
    {XBGR8888, ARGB4565, Fwd<BltCopy_XBGR8888_ARGB4565>},
    {XBGR8888, ARGB4555, Fwd<BltCopy_XBGR8888_ARGB4555>},
    {XBGR8888, ARGB8888, Fwd<BltCopy_XBGR8888_XRGB8888>},
    {XBGR8888, ABGR8888, Fwd<BltCopy_XBGR8888_ABGR8888>},

    {ARGB4565, RGB565, Fwd<BltCopy_ARGB4565_RGB565>},
    {ARGB4565, ARGB4565, Fwd<BltCopy_ARGB4565_ARGB4565>},
    {ARGB4565, ARGB4555, Fwd<BltCopy_ARGB4565_ARGB4555>},
    {ARGB4565, ARGB8888, Fwd<BltCopy_ARGB4565_ARGB8888>},
    {ARGB4565, ABGR8888, Fwd<BltCopy_ARGB4565_ABGR8888>},

    {ARGB4555, RGB555, Fwd<BltCopy_ARGB4565_RGB565>},
    {ARGB4555, ARGB4565, Fwd<BltCopy_ARGB4555_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<BltCopy_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB8888, Fwd<BltCopy_ARGB4555_ARGB8888>},
    {ARGB4555, ABGR8888, Fwd<BltCopy_ARGB4555_ABGR8888>},

    {ARGB8888, RGB888, Fwd<BltCopy_ARGB8888_RGB888>},
    {ARGB8888, BGR888, Fwd<BltCopy_ARGB8888_BGR888>},
    {ARGB8888, XRGB8888, Fwd<BltCopy_ARGB8888_XRGB8888>},
    {ARGB8888, XBGR8888, Fwd<BltCopy_ARGB8888_XBGR8888>},
    {ARGB8888, ARGB4565, Fwd<BltCopy_ARGB8888_ARGB4565>},
    {ARGB8888, ARGB4555, Fwd<BltCopy_ARGB8888_ARGB4555>},
    {ARGB8888, ARGB8888, Fwd<BltCopy_XRGB8888_XRGB8888>},
    {ARGB8888, ABGR8888, Fwd<BltCopy_ARGB8888_ABGR8888>},

    {ABGR8888, BGR888, Fwd<BltCopy_ABGR8888_BGR888>},
    {ABGR8888, XBGR8888, Fwd<BltCopy_ABGR8888_XBGR8888>},
    {ABGR8888, ARGB4565, Fwd<BltCopy_ABGR8888_ARGB4565>},
    {ABGR8888, ARGB4555, Fwd<BltCopy_ABGR8888_ARGB4555>},
    {ABGR8888, ARGB8888, Fwd<BltCopy_ABGR8888_ARGB8888>},
    {ABGR8888, ABGR8888, Fwd<BltCopy_XRGB8888_XRGB8888>},
};

// Operation 1: 26 cells, 21 routines.
const BlitCell kColorKeyCells[] = {
    {RGB565, RGB565, Fwd<BltColorKey_RGB565_RGB565>},
    {RGB555, RGB555, Fwd<BltColorKey_RGB565_RGB565>},
    {RGB888, RGB888, Fwd<BltColorKey_RGB888_RGB888>},
    {BGR888, BGR888, Fwd<BltColorKey_BGR888_BGR888>},
    {XRGB8888, XRGB8888, Fwd<BltColorKey_XRGB8888_XRGB8888>},
    {XBGR8888, XBGR8888, Fwd<BltColorKey_XRGB8888_XRGB8888>},
    {ARGB4565, ARGB4565, Fwd<BltColorKey_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<BltColorKey_ARGB4565_ARGB4565>},
    {ARGB8888, ARGB8888, Fwd<BltColorKey_ARGB8888_ARGB8888>},
    {ABGR8888, ABGR8888, Fwd<BltColorKey_ARGB8888_ARGB8888>},
    {RGB565, ARGB4565, Fwd<BltColorKey_RGB565_ARGB4565>},
    {RGB555, ARGB4555, Fwd<BltColorKey_RGB555_ARGB4555>},
    {RGB888, ARGB8888, Fwd<BltColorKey_RGB888_ARGB8888>},
    {BGR888, ABGR8888, Fwd<BltColorKey_BGR888_ABGR8888>},
    {XRGB8888, ARGB8888, Fwd<BltColorKey_XRGB8888_ARGB8888>},
    {XBGR8888, ABGR8888, Fwd<BltColorKey_XBGR8888_ABGR8888>},
    {ARGB4565, RGB565, Fwd<BltColorKey_ARGB4565_RGB565>},
    {ARGB4555, RGB555, Fwd<BltColorKey_ARGB4565_RGB565>},
    {ARGB8888, RGB888, Fwd<BltColorKey_ARGB8888_RGB888>},
    {ARGB8888, BGR888, Fwd<BltColorKey_ARGB8888_BGR888>},
    {ARGB8888, XRGB8888, Fwd<BltColorKey_ARGB8888_XRGB8888>},
    {ARGB8888, XBGR8888, Fwd<BltColorKey_ARGB8888_XBGR8888>},
    {ABGR8888, RGB888, Fwd<BltColorKey_ABGR8888_RGB888>},
    {ABGR8888, BGR888, Fwd<BltColorKey_ABGR8888_BGR888>},
    {ABGR8888, XRGB8888, Fwd<BltColorKey_ABGR8888_XRGB8888>},
    {ABGR8888, XBGR8888, Fwd<BltColorKey_ABGR8888_XBGR8888>},
};

// Operation 10: ten cells.
const BlitCell kAlphaBlendCells[] = {
    {RGB565, ARGB4565, Fwd<BltAlphaBlend_RGB565_ARGB4565>},
    {RGB555, ARGB4555, Fwd<BltAlphaBlend_RGB555_ARGB4555>},
    {RGB888, ARGB8888, Fwd<BltAlphaBlend_RGB888_ARGB8888>},
    {BGR888, ABGR8888, Fwd<BltAlphaBlend_BGR888_ABGR8888>},
    {XRGB8888, ARGB8888, Fwd<BltAlphaBlend_XRGB8888_ARGB8888>},
    {XBGR8888, ABGR8888, Fwd<BltAlphaBlend_XBGR8888_ABGR8888>},
    {ARGB4565, ARGB4565, Fwd<BltAlphaBlend_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<BltAlphaBlend_ARGB4555_ARGB4555>},
    {ARGB8888, ARGB8888, Fwd<BltAlphaBlend_ARGB8888_ARGB8888>},
    {ABGR8888, ABGR8888, Fwd<BltAlphaBlend_ABGR8888_ABGR8888>},
};

// Operations 2 and 3: the common pattern, 23 routines each. A 32-bit alpha type onto itself
// runs the routine of its X partner's source, which does not read the source's byte 3, and
// XBGR8888 onto itself the XRGB8888 routine.
const BlitCell kAddCells[] = {
    {RGB565, RGB565, Fwd<&BltAdd<FormatRGB565, FormatRGB565>>},
    {RGB555, RGB555, Fwd<&BltAdd<FormatRGB555, FormatRGB555>>},
    {RGB888, RGB888, Fwd<&BltAdd<FormatRGB888, FormatRGB888>>},
    {BGR888, BGR888, Fwd<&BltAdd<FormatBGR888, FormatBGR888>>},
    {XRGB8888, XRGB8888, Fwd<&BltAdd<FormatXRGB8888, FormatXRGB8888>>},
    {XBGR8888, XBGR8888, Fwd<&BltAdd<FormatXRGB8888, FormatXRGB8888>>},
    {ARGB4565, ARGB4565, Fwd<&BltAdd<FormatARGB4565, FormatARGB4565>>},
    {ARGB4555, ARGB4555, Fwd<&BltAdd<FormatARGB4555, FormatARGB4555>>},
    {ARGB8888, ARGB8888, Fwd<&BltAdd<FormatARGB8888, FormatXRGB8888>>},
    {ABGR8888, ABGR8888, Fwd<&BltAdd<FormatABGR8888, FormatXBGR8888>>},
    {RGB565, ARGB4565, Fwd<&BltAdd<FormatRGB565, FormatARGB4565>>},
    {RGB555, ARGB4555, Fwd<&BltAdd<FormatRGB555, FormatARGB4555>>},
    {RGB888, ARGB8888, Fwd<&BltAdd<FormatRGB888, FormatARGB8888>>},
    {BGR888, ABGR8888, Fwd<&BltAdd<FormatBGR888, FormatABGR8888>>},
    {XRGB8888, ARGB8888, Fwd<&BltAdd<FormatXRGB8888, FormatARGB8888>>},
    {XBGR8888, ABGR8888, Fwd<&BltAdd<FormatXBGR8888, FormatABGR8888>>},
    {ARGB4565, RGB565, Fwd<&BltAdd<FormatARGB4565, FormatRGB565>>},
    {ARGB4555, RGB555, Fwd<&BltAdd<FormatARGB4555, FormatRGB555>>},
    {ARGB8888, RGB888, Fwd<&BltAdd<FormatARGB8888, FormatRGB888>>},
    {ARGB8888, BGR888, Fwd<&BltAdd<FormatARGB8888, FormatBGR888>>},
    {ARGB8888, XRGB8888, Fwd<&BltAdd<FormatARGB8888, FormatXRGB8888>>},
    {ARGB8888, XBGR8888, Fwd<&BltAdd<FormatARGB8888, FormatXBGR8888>>},
    {ABGR8888, RGB888, Fwd<&BltAdd<FormatABGR8888, FormatRGB888>>},
    {ABGR8888, BGR888, Fwd<&BltAdd<FormatABGR8888, FormatBGR888>>},
    {ABGR8888, XRGB8888, Fwd<&BltAdd<FormatABGR8888, FormatXRGB8888>>},
    {ABGR8888, XBGR8888, Fwd<&BltAdd<FormatABGR8888, FormatXBGR8888>>},
};

const BlitCell kSubCells[] = {
    {RGB565, RGB565, Fwd<&BltSub<FormatRGB565, FormatRGB565>>},
    {RGB555, RGB555, Fwd<&BltSub<FormatRGB555, FormatRGB555>>},
    {RGB888, RGB888, Fwd<&BltSub<FormatRGB888, FormatRGB888>>},
    {BGR888, BGR888, Fwd<&BltSub<FormatBGR888, FormatBGR888>>},
    {XRGB8888, XRGB8888, Fwd<&BltSub<FormatXRGB8888, FormatXRGB8888>>},
    {XBGR8888, XBGR8888, Fwd<&BltSub<FormatXRGB8888, FormatXRGB8888>>},
    {ARGB4565, ARGB4565, Fwd<&BltSub<FormatARGB4565, FormatARGB4565>>},
    {ARGB4555, ARGB4555, Fwd<&BltSub<FormatARGB4555, FormatARGB4555>>},
    {ARGB8888, ARGB8888, Fwd<&BltSub<FormatARGB8888, FormatXRGB8888>>},
    {ABGR8888, ABGR8888, Fwd<&BltSub<FormatABGR8888, FormatXBGR8888>>},
    {RGB565, ARGB4565, Fwd<&BltSub<FormatRGB565, FormatARGB4565>>},
    {RGB555, ARGB4555, Fwd<&BltSub<FormatRGB555, FormatARGB4555>>},
    {RGB888, ARGB8888, Fwd<&BltSub<FormatRGB888, FormatARGB8888>>},
    {BGR888, ABGR8888, Fwd<&BltSub<FormatBGR888, FormatABGR8888>>},
    {XRGB8888, ARGB8888, Fwd<&BltSub<FormatXRGB8888, FormatARGB8888>>},
    {XBGR8888, ABGR8888, Fwd<&BltSub<FormatXBGR8888, FormatABGR8888>>},
    {ARGB4565, RGB565, Fwd<&BltSub<FormatARGB4565, FormatRGB565>>},
    {ARGB4555, RGB555, Fwd<&BltSub<FormatARGB4555, FormatRGB555>>},
    {ARGB8888, RGB888, Fwd<&BltSub<FormatARGB8888, FormatRGB888>>},
    {ARGB8888, BGR888, Fwd<&BltSub<FormatARGB8888, FormatBGR888>>},
    {ARGB8888, XRGB8888, Fwd<&BltSub<FormatARGB8888, FormatXRGB8888>>},
    {ARGB8888, XBGR8888, Fwd<&BltSub<FormatARGB8888, FormatXBGR8888>>},
    {ABGR8888, RGB888, Fwd<&BltSub<FormatABGR8888, FormatRGB888>>},
    {ABGR8888, BGR888, Fwd<&BltSub<FormatABGR8888, FormatBGR888>>},
    {ABGR8888, XRGB8888, Fwd<&BltSub<FormatABGR8888, FormatXRGB8888>>},
    {ABGR8888, XBGR8888, Fwd<&BltSub<FormatABGR8888, FormatXBGR8888>>},
};

// Operations 4 and 5: the common pattern, 25 routines each; a 32-bit alpha type onto itself
// has its own, which compares the three colour bytes with the key.
const BlitCell kAddColorKeyCells[] = {
    {RGB565, RGB565, Fwd<&BltAddColorKey<FormatRGB565, FormatRGB565>>},
    {RGB555, RGB555, Fwd<&BltAddColorKey<FormatRGB555, FormatRGB555>>},
    {RGB888, RGB888, Fwd<&BltAddColorKey<FormatRGB888, FormatRGB888>>},
    {BGR888, BGR888, Fwd<&BltAddColorKey<FormatBGR888, FormatBGR888>>},
    {XRGB8888, XRGB8888, Fwd<&BltAddColorKey<FormatXRGB8888, FormatXRGB8888>>},
    {XBGR8888, XBGR8888, Fwd<&BltAddColorKey<FormatXRGB8888, FormatXRGB8888>>},
    {ARGB4565, ARGB4565, Fwd<&BltAddColorKey<FormatARGB4565, FormatARGB4565>>},
    {ARGB4555, ARGB4555, Fwd<&BltAddColorKey<FormatARGB4555, FormatARGB4555>>},
    {ARGB8888, ARGB8888, Fwd<&BltAddColorKey<FormatARGB8888, FormatARGB8888>>},
    {ABGR8888, ABGR8888, Fwd<&BltAddColorKey<FormatABGR8888, FormatABGR8888>>},
    {RGB565, ARGB4565, Fwd<&BltAddColorKey<FormatRGB565, FormatARGB4565>>},
    {RGB555, ARGB4555, Fwd<&BltAddColorKey<FormatRGB555, FormatARGB4555>>},
    {RGB888, ARGB8888, Fwd<&BltAddColorKey<FormatRGB888, FormatARGB8888>>},
    {BGR888, ABGR8888, Fwd<&BltAddColorKey<FormatBGR888, FormatABGR8888>>},
    {XRGB8888, ARGB8888, Fwd<&BltAddColorKey<FormatXRGB8888, FormatARGB8888>>},
    {XBGR8888, ABGR8888, Fwd<&BltAddColorKey<FormatXBGR8888, FormatABGR8888>>},
    {ARGB4565, RGB565, Fwd<&BltAddColorKey<FormatARGB4565, FormatRGB565>>},
    {ARGB4555, RGB555, Fwd<&BltAddColorKey<FormatARGB4555, FormatRGB555>>},
    {ARGB8888, RGB888, Fwd<&BltAddColorKey<FormatARGB8888, FormatRGB888>>},
    {ARGB8888, BGR888, Fwd<&BltAddColorKey<FormatARGB8888, FormatBGR888>>},
    {ARGB8888, XRGB8888, Fwd<&BltAddColorKey<FormatARGB8888, FormatXRGB8888>>},
    {ARGB8888, XBGR8888, Fwd<&BltAddColorKey<FormatARGB8888, FormatXBGR8888>>},
    {ABGR8888, RGB888, Fwd<&BltAddColorKey<FormatABGR8888, FormatRGB888>>},
    {ABGR8888, BGR888, Fwd<&BltAddColorKey<FormatABGR8888, FormatBGR888>>},
    {ABGR8888, XRGB8888, Fwd<&BltAddColorKey<FormatABGR8888, FormatXRGB8888>>},
    {ABGR8888, XBGR8888, Fwd<&BltAddColorKey<FormatABGR8888, FormatXBGR8888>>},
};

// Mirrors kAddColorKeyCells pair for pair. The 26 cells of this common pattern are ten same-type
// pairs, six that put an alpha source onto its partner without alpha (RGB565 from ARGB4565,
// XRGB8888 from ARGB8888 and so on), and ten that put a type without alpha onto an alpha
// destination; of those ten, ARGB8888 and ABGR8888 each take all four 24- and 32-bit sources of
// either byte order.
const BlitCell kSubColorKeyCells[] = {
    {RGB565, RGB565, Fwd<&BltSubColorKey<FormatRGB565, FormatRGB565>>},
    {RGB555, RGB555, Fwd<&BltSubColorKey<FormatRGB555, FormatRGB555>>},
    {RGB888, RGB888, Fwd<&BltSubColorKey<FormatRGB888, FormatRGB888>>},
    {BGR888, BGR888, Fwd<&BltSubColorKey<FormatBGR888, FormatBGR888>>},
    {XRGB8888, XRGB8888, Fwd<&BltSubColorKey<FormatXRGB8888, FormatXRGB8888>>},
    {XBGR8888, XBGR8888, Fwd<&BltSubColorKey<FormatXRGB8888, FormatXRGB8888>>},
    {ARGB4565, ARGB4565, Fwd<&BltSubColorKey<FormatARGB4565, FormatARGB4565>>},
    {ARGB4555, ARGB4555, Fwd<&BltSubColorKey<FormatARGB4555, FormatARGB4555>>},
    {ARGB8888, ARGB8888, Fwd<&BltSubColorKey<FormatARGB8888, FormatARGB8888>>},
    {ABGR8888, ABGR8888, Fwd<&BltSubColorKey<FormatABGR8888, FormatABGR8888>>},
    {RGB565, ARGB4565, Fwd<&BltSubColorKey<FormatRGB565, FormatARGB4565>>},
    {RGB555, ARGB4555, Fwd<&BltSubColorKey<FormatRGB555, FormatARGB4555>>},
    {RGB888, ARGB8888, Fwd<&BltSubColorKey<FormatRGB888, FormatARGB8888>>},
    {BGR888, ABGR8888, Fwd<&BltSubColorKey<FormatBGR888, FormatABGR8888>>},
    {XRGB8888, ARGB8888, Fwd<&BltSubColorKey<FormatXRGB8888, FormatARGB8888>>},
    {XBGR8888, ABGR8888, Fwd<&BltSubColorKey<FormatXBGR8888, FormatABGR8888>>},
    {ARGB4565, RGB565, Fwd<&BltSubColorKey<FormatARGB4565, FormatRGB565>>},
    {ARGB4555, RGB555, Fwd<&BltSubColorKey<FormatARGB4555, FormatRGB555>>},
    {ARGB8888, RGB888, Fwd<&BltSubColorKey<FormatARGB8888, FormatRGB888>>},
    {ARGB8888, BGR888, Fwd<&BltSubColorKey<FormatARGB8888, FormatBGR888>>},
    {ARGB8888, XRGB8888, Fwd<&BltSubColorKey<FormatARGB8888, FormatXRGB8888>>},
    {ARGB8888, XBGR8888, Fwd<&BltSubColorKey<FormatARGB8888, FormatXBGR8888>>},
    {ABGR8888, RGB888, Fwd<&BltSubColorKey<FormatABGR8888, FormatRGB888>>},
    {ABGR8888, BGR888, Fwd<&BltSubColorKey<FormatABGR8888, FormatBGR888>>},
    {ABGR8888, XRGB8888, Fwd<&BltSubColorKey<FormatABGR8888, FormatXRGB8888>>},
    {ABGR8888, XBGR8888, Fwd<&BltSubColorKey<FormatABGR8888, FormatXBGR8888>>},
};

// Operations 6 and 7: the common pattern, a routine for every cell.
const BlitCell kAddRateCells[] = {
    {RGB565, RGB565, Fwd<&BltAddRate<FormatRGB565, FormatRGB565>>},
    {RGB555, RGB555, Fwd<&BltAddRate<FormatRGB555, FormatRGB555>>},
    {RGB888, RGB888, Fwd<&BltAddRate<FormatRGB888, FormatRGB888>>},
    {BGR888, BGR888, Fwd<&BltAddRate<FormatBGR888, FormatBGR888>>},
    {XRGB8888, XRGB8888, Fwd<&BltAddRate<FormatXRGB8888, FormatXRGB8888>>},
    {XBGR8888, XBGR8888, Fwd<&BltAddRate<FormatXBGR8888, FormatXBGR8888>>},
    {ARGB4565, ARGB4565, Fwd<&BltAddRate<FormatARGB4565, FormatARGB4565>>},
    {ARGB4555, ARGB4555, Fwd<&BltAddRate<FormatARGB4555, FormatARGB4555>>},
    {ARGB8888, ARGB8888, Fwd<&BltAddRate<FormatARGB8888, FormatARGB8888>>},
    {ABGR8888, ABGR8888, Fwd<&BltAddRate<FormatABGR8888, FormatABGR8888>>},
    {RGB565, ARGB4565, Fwd<&BltAddRate<FormatRGB565, FormatARGB4565>>},
    {RGB555, ARGB4555, Fwd<&BltAddRate<FormatRGB555, FormatARGB4555>>},
    {RGB888, ARGB8888, Fwd<&BltAddRate<FormatRGB888, FormatARGB8888>>},
    {BGR888, ABGR8888, Fwd<&BltAddRate<FormatBGR888, FormatABGR8888>>},
    {XRGB8888, ARGB8888, Fwd<&BltAddRate<FormatXRGB8888, FormatARGB8888>>},
    {XBGR8888, ABGR8888, Fwd<&BltAddRate<FormatXBGR8888, FormatABGR8888>>},
    {ARGB4565, RGB565, Fwd<&BltAddRate<FormatARGB4565, FormatRGB565>>},
    {ARGB4555, RGB555, Fwd<&BltAddRate<FormatARGB4555, FormatRGB555>>},
    {ARGB8888, RGB888, Fwd<&BltAddRate<FormatARGB8888, FormatRGB888>>},
    {ARGB8888, BGR888, Fwd<&BltAddRate<FormatARGB8888, FormatBGR888>>},
    {ARGB8888, XRGB8888, Fwd<&BltAddRate<FormatARGB8888, FormatXRGB8888>>},
    {ARGB8888, XBGR8888, Fwd<&BltAddRate<FormatARGB8888, FormatXBGR8888>>},
    {ABGR8888, RGB888, Fwd<&BltAddRate<FormatABGR8888, FormatRGB888>>},
    {ABGR8888, BGR888, Fwd<&BltAddRate<FormatABGR8888, FormatBGR888>>},
    {ABGR8888, XRGB8888, Fwd<&BltAddRate<FormatABGR8888, FormatXRGB8888>>},
    {ABGR8888, XBGR8888, Fwd<&BltAddRate<FormatABGR8888, FormatXBGR8888>>},
};

// Like kAddRateCells, gives each of the 26 common-pattern pairs an instance of its own: XBGR8888
// and the 32-bit alpha types onto themselves borrow nothing here, unlike in the add and subtract
// lists.
const BlitCell kSubRateCells[] = {
    {RGB565, RGB565, Fwd<&BltSubRate<FormatRGB565, FormatRGB565>>},
    {RGB555, RGB555, Fwd<&BltSubRate<FormatRGB555, FormatRGB555>>},
    {RGB888, RGB888, Fwd<&BltSubRate<FormatRGB888, FormatRGB888>>},
    {BGR888, BGR888, Fwd<&BltSubRate<FormatBGR888, FormatBGR888>>},
    {XRGB8888, XRGB8888, Fwd<&BltSubRate<FormatXRGB8888, FormatXRGB8888>>},
    {XBGR8888, XBGR8888, Fwd<&BltSubRate<FormatXBGR8888, FormatXBGR8888>>},
    {ARGB4565, ARGB4565, Fwd<&BltSubRate<FormatARGB4565, FormatARGB4565>>},
    {ARGB4555, ARGB4555, Fwd<&BltSubRate<FormatARGB4555, FormatARGB4555>>},
    {ARGB8888, ARGB8888, Fwd<&BltSubRate<FormatARGB8888, FormatARGB8888>>},
    {ABGR8888, ABGR8888, Fwd<&BltSubRate<FormatABGR8888, FormatABGR8888>>},
    {RGB565, ARGB4565, Fwd<&BltSubRate<FormatRGB565, FormatARGB4565>>},
    {RGB555, ARGB4555, Fwd<&BltSubRate<FormatRGB555, FormatARGB4555>>},
    {RGB888, ARGB8888, Fwd<&BltSubRate<FormatRGB888, FormatARGB8888>>},
    {BGR888, ABGR8888, Fwd<&BltSubRate<FormatBGR888, FormatABGR8888>>},
    {XRGB8888, ARGB8888, Fwd<&BltSubRate<FormatXRGB8888, FormatARGB8888>>},
    {XBGR8888, ABGR8888, Fwd<&BltSubRate<FormatXBGR8888, FormatABGR8888>>},
    {ARGB4565, RGB565, Fwd<&BltSubRate<FormatARGB4565, FormatRGB565>>},
    {ARGB4555, RGB555, Fwd<&BltSubRate<FormatARGB4555, FormatRGB555>>},
    {ARGB8888, RGB888, Fwd<&BltSubRate<FormatARGB8888, FormatRGB888>>},
    {ARGB8888, BGR888, Fwd<&BltSubRate<FormatARGB8888, FormatBGR888>>},
    {ARGB8888, XRGB8888, Fwd<&BltSubRate<FormatARGB8888, FormatXRGB8888>>},
    {ARGB8888, XBGR8888, Fwd<&BltSubRate<FormatARGB8888, FormatXBGR8888>>},
    {ABGR8888, RGB888, Fwd<&BltSubRate<FormatABGR8888, FormatRGB888>>},
    {ABGR8888, BGR888, Fwd<&BltSubRate<FormatABGR8888, FormatBGR888>>},
    {ABGR8888, XRGB8888, Fwd<&BltSubRate<FormatABGR8888, FormatXRGB8888>>},
    {ABGR8888, XBGR8888, Fwd<&BltSubRate<FormatABGR8888, FormatXBGR8888>>},
};

// Operations 14 to 17: the common pattern, a routine for every cell. Under operation 14
// XRGB8888 onto itself has two: the MMX form, and the plain form for a processor without MMX.
const BlitCell kBlendRateCells[] = {
    {RGB565, RGB565, Fwd<&BltBlendRate<FormatRGB565, FormatRGB565>>},
    {RGB555, RGB555, Fwd<&BltBlendRate<FormatRGB555, FormatRGB555>>},
    {RGB888, RGB888, Fwd<&BltBlendRate<FormatRGB888, FormatRGB888>>},
    {BGR888, BGR888, Fwd<&BltBlendRate<FormatBGR888, FormatBGR888>>},
    {XRGB8888, XRGB8888, Fwd<&BltBlendRateMmx<FormatXRGB8888, FormatXRGB8888>>,
     Fwd<&BltBlendRate<FormatXRGB8888, FormatXRGB8888>>},
    {XBGR8888, XBGR8888, Fwd<&BltBlendRate<FormatXBGR8888, FormatXBGR8888>>},
    {ARGB4565, ARGB4565, Fwd<&BltBlendRate<FormatARGB4565, FormatARGB4565>>},
    {ARGB4555, ARGB4555, Fwd<&BltBlendRate<FormatARGB4555, FormatARGB4555>>},
    {ARGB8888, ARGB8888, Fwd<&BltBlendRate<FormatARGB8888, FormatARGB8888>>},
    {ABGR8888, ABGR8888, Fwd<&BltBlendRate<FormatABGR8888, FormatABGR8888>>},
    {RGB565, ARGB4565, Fwd<&BltBlendRate<FormatRGB565, FormatARGB4565>>},
    {RGB555, ARGB4555, Fwd<&BltBlendRate<FormatRGB555, FormatARGB4555>>},
    {RGB888, ARGB8888, Fwd<&BltBlendRate<FormatRGB888, FormatARGB8888>>},
    {BGR888, ABGR8888, Fwd<&BltBlendRate<FormatBGR888, FormatABGR8888>>},
    {XRGB8888, ARGB8888, Fwd<&BltBlendRate<FormatXRGB8888, FormatARGB8888>>},
    {XBGR8888, ABGR8888, Fwd<&BltBlendRate<FormatXBGR8888, FormatABGR8888>>},
    {ARGB4565, RGB565, Fwd<&BltBlendRate<FormatARGB4565, FormatRGB565>>},
    {ARGB4555, RGB555, Fwd<&BltBlendRate<FormatARGB4555, FormatRGB555>>},
    {ARGB8888, RGB888, Fwd<&BltBlendRate<FormatARGB8888, FormatRGB888>>},
    {ARGB8888, BGR888, Fwd<&BltBlendRate<FormatARGB8888, FormatBGR888>>},
    {ARGB8888, XRGB8888, Fwd<&BltBlendRate<FormatARGB8888, FormatXRGB8888>>},
    {ARGB8888, XBGR8888, Fwd<&BltBlendRate<FormatARGB8888, FormatXBGR8888>>},
    {ABGR8888, RGB888, Fwd<&BltBlendRate<FormatABGR8888, FormatRGB888>>},
    {ABGR8888, BGR888, Fwd<&BltBlendRate<FormatABGR8888, FormatBGR888>>},
    {ABGR8888, XRGB8888, Fwd<&BltBlendRate<FormatABGR8888, FormatXRGB8888>>},
    {ABGR8888, XBGR8888, Fwd<&BltBlendRate<FormatABGR8888, FormatXBGR8888>>},
};

// Names the same 26 pairs as kBlendRateCells, each with a single routine; its XRGB8888-onto-itself
// cell gives no second form for a processor without MMX.
const BlitCell kBlendRateColorKeyCells[] = {
    {RGB565, RGB565, Fwd<&BltBlendRateColorKey<FormatRGB565, FormatRGB565>>},
    {RGB555, RGB555, Fwd<&BltBlendRateColorKey<FormatRGB555, FormatRGB555>>},
    {RGB888, RGB888, Fwd<&BltBlendRateColorKey<FormatRGB888, FormatRGB888>>},
    {BGR888, BGR888, Fwd<&BltBlendRateColorKey<FormatBGR888, FormatBGR888>>},
    {XRGB8888, XRGB8888, Fwd<&BltBlendRateColorKey<FormatXRGB8888, FormatXRGB8888>>},
    {XBGR8888, XBGR8888, Fwd<&BltBlendRateColorKey<FormatXBGR8888, FormatXBGR8888>>},
    {ARGB4565, ARGB4565, Fwd<&BltBlendRateColorKey<FormatARGB4565, FormatARGB4565>>},
    {ARGB4555, ARGB4555, Fwd<&BltBlendRateColorKey<FormatARGB4555, FormatARGB4555>>},
    {ARGB8888, ARGB8888, Fwd<&BltBlendRateColorKey<FormatARGB8888, FormatARGB8888>>},
    {ABGR8888, ABGR8888, Fwd<&BltBlendRateColorKey<FormatABGR8888, FormatABGR8888>>},
    {RGB565, ARGB4565, Fwd<&BltBlendRateColorKey<FormatRGB565, FormatARGB4565>>},
    {RGB555, ARGB4555, Fwd<&BltBlendRateColorKey<FormatRGB555, FormatARGB4555>>},
    {RGB888, ARGB8888, Fwd<&BltBlendRateColorKey<FormatRGB888, FormatARGB8888>>},
    {BGR888, ABGR8888, Fwd<&BltBlendRateColorKey<FormatBGR888, FormatABGR8888>>},
    {XRGB8888, ARGB8888, Fwd<&BltBlendRateColorKey<FormatXRGB8888, FormatARGB8888>>},
    {XBGR8888, ABGR8888, Fwd<&BltBlendRateColorKey<FormatXBGR8888, FormatABGR8888>>},
    {ARGB4565, RGB565, Fwd<&BltBlendRateColorKey<FormatARGB4565, FormatRGB565>>},
    {ARGB4555, RGB555, Fwd<&BltBlendRateColorKey<FormatARGB4555, FormatRGB555>>},
    {ARGB8888, RGB888, Fwd<&BltBlendRateColorKey<FormatARGB8888, FormatRGB888>>},
    {ARGB8888, BGR888, Fwd<&BltBlendRateColorKey<FormatARGB8888, FormatBGR888>>},
    {ARGB8888, XRGB8888, Fwd<&BltBlendRateColorKey<FormatARGB8888, FormatXRGB8888>>},
    {ARGB8888, XBGR8888, Fwd<&BltBlendRateColorKey<FormatARGB8888, FormatXBGR8888>>},
    {ABGR8888, RGB888, Fwd<&BltBlendRateColorKey<FormatABGR8888, FormatRGB888>>},
    {ABGR8888, BGR888, Fwd<&BltBlendRateColorKey<FormatABGR8888, FormatBGR888>>},
    {ABGR8888, XRGB8888, Fwd<&BltBlendRateColorKey<FormatABGR8888, FormatXRGB8888>>},
    {ABGR8888, XBGR8888, Fwd<&BltBlendRateColorKey<FormatABGR8888, FormatXBGR8888>>},
};

// Each of the 26 pairs runs its own instance. Whatever a routine needs beyond the two surfaces and
// the position reaches it through Fwd, which builds the record named by the routine's third
// parameter from the dispatch's arguments, so the cell lists carry no per-operation values.
const BlitCell kBlendTwoRatesCells[] = {
    {RGB565, RGB565, Fwd<&BltBlendTwoRates<FormatRGB565, FormatRGB565>>},
    {RGB555, RGB555, Fwd<&BltBlendTwoRates<FormatRGB555, FormatRGB555>>},
    {RGB888, RGB888, Fwd<&BltBlendTwoRates<FormatRGB888, FormatRGB888>>},
    {BGR888, BGR888, Fwd<&BltBlendTwoRates<FormatBGR888, FormatBGR888>>},
    {XRGB8888, XRGB8888, Fwd<&BltBlendTwoRates<FormatXRGB8888, FormatXRGB8888>>},
    {XBGR8888, XBGR8888, Fwd<&BltBlendTwoRates<FormatXBGR8888, FormatXBGR8888>>},
    {ARGB4565, ARGB4565, Fwd<&BltBlendTwoRates<FormatARGB4565, FormatARGB4565>>},
    {ARGB4555, ARGB4555, Fwd<&BltBlendTwoRates<FormatARGB4555, FormatARGB4555>>},
    {ARGB8888, ARGB8888, Fwd<&BltBlendTwoRates<FormatARGB8888, FormatARGB8888>>},
    {ABGR8888, ABGR8888, Fwd<&BltBlendTwoRates<FormatABGR8888, FormatABGR8888>>},
    {RGB565, ARGB4565, Fwd<&BltBlendTwoRates<FormatRGB565, FormatARGB4565>>},
    {RGB555, ARGB4555, Fwd<&BltBlendTwoRates<FormatRGB555, FormatARGB4555>>},
    {RGB888, ARGB8888, Fwd<&BltBlendTwoRates<FormatRGB888, FormatARGB8888>>},
    {BGR888, ABGR8888, Fwd<&BltBlendTwoRates<FormatBGR888, FormatABGR8888>>},
    {XRGB8888, ARGB8888, Fwd<&BltBlendTwoRates<FormatXRGB8888, FormatARGB8888>>},
    {XBGR8888, ABGR8888, Fwd<&BltBlendTwoRates<FormatXBGR8888, FormatABGR8888>>},
    {ARGB4565, RGB565, Fwd<&BltBlendTwoRates<FormatARGB4565, FormatRGB565>>},
    {ARGB4555, RGB555, Fwd<&BltBlendTwoRates<FormatARGB4555, FormatRGB555>>},
    {ARGB8888, RGB888, Fwd<&BltBlendTwoRates<FormatARGB8888, FormatRGB888>>},
    {ARGB8888, BGR888, Fwd<&BltBlendTwoRates<FormatARGB8888, FormatBGR888>>},
    {ARGB8888, XRGB8888, Fwd<&BltBlendTwoRates<FormatARGB8888, FormatXRGB8888>>},
    {ARGB8888, XBGR8888, Fwd<&BltBlendTwoRates<FormatARGB8888, FormatXBGR8888>>},
    {ABGR8888, RGB888, Fwd<&BltBlendTwoRates<FormatABGR8888, FormatRGB888>>},
    {ABGR8888, BGR888, Fwd<&BltBlendTwoRates<FormatABGR8888, FormatBGR888>>},
    {ABGR8888, XRGB8888, Fwd<&BltBlendTwoRates<FormatABGR8888, FormatXRGB8888>>},
    {ABGR8888, XBGR8888, Fwd<&BltBlendTwoRates<FormatABGR8888, FormatXBGR8888>>},
};

// The last of the four blend lists: again all 26 pairs, one instance apiece, and no MMX
// alternative.
const BlitCell kBlendTwoRatesColorKeyCells[] = {
    {RGB565, RGB565, Fwd<&BltBlendTwoRatesColorKey<FormatRGB565, FormatRGB565>>},
    {RGB555, RGB555, Fwd<&BltBlendTwoRatesColorKey<FormatRGB555, FormatRGB555>>},
    {RGB888, RGB888, Fwd<&BltBlendTwoRatesColorKey<FormatRGB888, FormatRGB888>>},
    {BGR888, BGR888, Fwd<&BltBlendTwoRatesColorKey<FormatBGR888, FormatBGR888>>},
    {XRGB8888, XRGB8888, Fwd<&BltBlendTwoRatesColorKey<FormatXRGB8888, FormatXRGB8888>>},
    {XBGR8888, XBGR8888, Fwd<&BltBlendTwoRatesColorKey<FormatXBGR8888, FormatXBGR8888>>},
    {ARGB4565, ARGB4565, Fwd<&BltBlendTwoRatesColorKey<FormatARGB4565, FormatARGB4565>>},
    {ARGB4555, ARGB4555, Fwd<&BltBlendTwoRatesColorKey<FormatARGB4555, FormatARGB4555>>},
    {ARGB8888, ARGB8888, Fwd<&BltBlendTwoRatesColorKey<FormatARGB8888, FormatARGB8888>>},
    {ABGR8888, ABGR8888, Fwd<&BltBlendTwoRatesColorKey<FormatABGR8888, FormatABGR8888>>},
    {RGB565, ARGB4565, Fwd<&BltBlendTwoRatesColorKey<FormatRGB565, FormatARGB4565>>},
    {RGB555, ARGB4555, Fwd<&BltBlendTwoRatesColorKey<FormatRGB555, FormatARGB4555>>},
    {RGB888, ARGB8888, Fwd<&BltBlendTwoRatesColorKey<FormatRGB888, FormatARGB8888>>},
    {BGR888, ABGR8888, Fwd<&BltBlendTwoRatesColorKey<FormatBGR888, FormatABGR8888>>},
    {XRGB8888, ARGB8888, Fwd<&BltBlendTwoRatesColorKey<FormatXRGB8888, FormatARGB8888>>},
    {XBGR8888, ABGR8888, Fwd<&BltBlendTwoRatesColorKey<FormatXBGR8888, FormatABGR8888>>},
    {ARGB4565, RGB565, Fwd<&BltBlendTwoRatesColorKey<FormatARGB4565, FormatRGB565>>},
    {ARGB4555, RGB555, Fwd<&BltBlendTwoRatesColorKey<FormatARGB4555, FormatRGB555>>},
    {ARGB8888, RGB888, Fwd<&BltBlendTwoRatesColorKey<FormatARGB8888, FormatRGB888>>},
    {ARGB8888, BGR888, Fwd<&BltBlendTwoRatesColorKey<FormatARGB8888, FormatBGR888>>},
    {ARGB8888, XRGB8888, Fwd<&BltBlendTwoRatesColorKey<FormatARGB8888, FormatXRGB8888>>},
    {ARGB8888, XBGR8888, Fwd<&BltBlendTwoRatesColorKey<FormatARGB8888, FormatXBGR8888>>},
    {ABGR8888, RGB888, Fwd<&BltBlendTwoRatesColorKey<FormatABGR8888, FormatRGB888>>},
    {ABGR8888, BGR888, Fwd<&BltBlendTwoRatesColorKey<FormatABGR8888, FormatBGR888>>},
    {ABGR8888, XRGB8888, Fwd<&BltBlendTwoRatesColorKey<FormatABGR8888, FormatXRGB8888>>},
    {ABGR8888, XBGR8888, Fwd<&BltBlendTwoRatesColorKey<FormatABGR8888, FormatXBGR8888>>},
};

// Operations 8 and 9: same types only, and no RGB888 cell: that pair is skipped without
// drawing, as a same-type pair without a routine is.
const BlitCell kAddRateColorKeyCells[] = {
    {RGB565, RGB565, Fwd<&BltAddRateColorKey<FormatRGB565, FormatRGB565>>},
    {RGB555, RGB555, Fwd<&BltAddRateColorKey<FormatRGB555, FormatRGB555>>},
    {BGR888, BGR888, Fwd<&BltAddRateColorKey<FormatBGR888, FormatBGR888>>},
    {XRGB8888, XRGB8888, Fwd<&BltAddRateColorKey<FormatXRGB8888, FormatXRGB8888>>},
    {XBGR8888, XBGR8888, Fwd<&BltAddRateColorKey<FormatXBGR8888, FormatXBGR8888>>},
    {ARGB4565, ARGB4565, Fwd<&BltAddRateColorKey<FormatARGB4565, FormatARGB4565>>},
    {ARGB4555, ARGB4555, Fwd<&BltAddRateColorKey<FormatARGB4555, FormatARGB4555>>},
    {ARGB8888, ARGB8888, Fwd<&BltAddRateColorKey<FormatARGB8888, FormatARGB8888>>},
    {ABGR8888, ABGR8888, Fwd<&BltAddRateColorKey<FormatABGR8888, FormatABGR8888>>},
};

// Names the same nine same-type pairs as kAddRateColorKeyCells. Mixed-type pairs and RGB888 onto
// itself appear in neither list, so FindBlitCell reports them not listed under both operations,
// while the XBGR8888 and 32-bit alpha same-type cells here run instances of their own types.
const BlitCell kSubRateColorKeyCells[] = {
    {RGB565, RGB565, Fwd<&BltSubRateColorKey<FormatRGB565, FormatRGB565>>},
    {RGB555, RGB555, Fwd<&BltSubRateColorKey<FormatRGB555, FormatRGB555>>},
    {BGR888, BGR888, Fwd<&BltSubRateColorKey<FormatBGR888, FormatBGR888>>},
    {XRGB8888, XRGB8888, Fwd<&BltSubRateColorKey<FormatXRGB8888, FormatXRGB8888>>},
    {XBGR8888, XBGR8888, Fwd<&BltSubRateColorKey<FormatXBGR8888, FormatXBGR8888>>},
    {ARGB4565, ARGB4565, Fwd<&BltSubRateColorKey<FormatARGB4565, FormatARGB4565>>},
    {ARGB4555, ARGB4555, Fwd<&BltSubRateColorKey<FormatARGB4555, FormatARGB4555>>},
    {ARGB8888, ARGB8888, Fwd<&BltSubRateColorKey<FormatARGB8888, FormatARGB8888>>},
    {ABGR8888, ABGR8888, Fwd<&BltSubRateColorKey<FormatABGR8888, FormatABGR8888>>},
};

// Chooses an operation's list. Each array converts to a span over its whole length, so a cell
// added to a list is picked up with no count to change. The spans point into arrays of static
// storage duration, so BuildTables can walk them whenever Tables first runs.
std::span<const BlitCell> CellsOf(int op) {
    // The cast only relabels op: a value that no case names falls to the default.
    switch (static_cast<BlitEffect>(op)) {
        case BlitEffect::Copy:
            // Each of the six types without alpha, as destination, takes ten sources: every type
            // but Palette8. ARGB4565 and ARGB4555 take five sources each, ARGB8888 takes eight (no
            // 16-bit type without alpha) and ABGR8888 takes six (no RGB-order type without alpha).
            // Palette8 appears only as a destination, and only from RGB555, so no copy from a
            // Palette8 surface is listed.
            return kCopyCells;
        case BlitEffect::ColorKey:
            // The colour-key list is the 26-pair common pattern with five borrowed routines. Onto
            // themselves, RGB555 runs the RGB565 instance, XBGR8888 the XRGB8888 one, ARGB4555 the
            // ARGB4565 one and ABGR8888 the ARGB8888 one; ARGB4555 from RGB555 runs the
            // ARGB4565-from-RGB565 one. The other 21 cells each have their own.
            return kColorKeyCells;
        case BlitEffect::Add:
            // Here RGB555 and ARGB4555 onto themselves keep instances of their own, unlike in the
            // colour-key list; only three same-type cells borrow a routine.
            return kAddCells;
        case BlitEffect::Sub:
            // The subtract list names exactly the pairs the add list names, so both forms are
            // listed for the same pairs.
            return kSubCells;
        case BlitEffect::AddColorKey:
            // Only XBGR8888 onto itself borrows here, running the XRGB8888 instance; ARGB8888 and
            // ABGR8888 onto themselves use their own types on both sides.
            return kAddColorKeyCells;
        case BlitEffect::SubColorKey:
            // Same pairs as the colour-key add list, with the same single borrowed cell.
            return kSubColorKeyCells;
        case BlitEffect::AddRate:
            // No cell borrows: 26 pairs, 26 instances.
            return kAddRateCells;
        case BlitEffect::SubRate:
            // Mirrors the add-rate list.
            return kSubRateCells;
        case BlitEffect::AddRateColorKey:
            // Lists nine of the ten same-type pairs and no others: every mixed pair, and RGB888
            // onto itself, stays unlisted in this grid.
            return kAddRateColorKeyCells;
        case BlitEffect::SubRateColorKey:
            // Mirrors the add-rate colour-key list.
            return kSubRateColorKeyCells;
        case BlitEffect::AlphaBlend:
            // Each of the six types without alpha takes only its partner alpha type as source, and
            // each of the four alpha types takes only itself. No alpha destination takes a source
            // without alpha, and no same-type pair without alpha is listed.
            return kAlphaBlendCells;
        case BlitEffect::BlendRate:
            // The only list in which a cell sets withoutMmx: XRGB8888 onto itself carries both the
            // MMX routine and the plain one. FindBlitCell hands both out and leaves the choice
            // between them to the caller.
            return kBlendRateCells;
        // Each of the remaining blend lists names the same 26 pairs as the blend-rate list, with
        // no borrowed routine and no MMX form.
        case BlitEffect::BlendRateColorKey:
            return kBlendRateColorKeyCells;
        case BlitEffect::BlendTwoRates:
            return kBlendTwoRatesCells;
        case BlitEffect::BlendTwoRatesColorKey:
            return kBlendTwoRatesColorKeyCells;
        default:
            // An op without a case gets an empty span, so BuildTables leaves that op's whole grid
            // value-initialised and FindBlitCell finds no listed pair in it.
            return {};
    }
}

// Fills one grid per operation from its list. Entries are addressed by each cell's own destination
// and source, so the order of cells within a list does not matter; if a list named a pair twice,
// the later cell's routines would win. FindBlitCell accepts only indices from 0 to
// kSurfaceTypeCount - 1, so a cell whose type fell outside that range could never be looked up.
std::array<BlitCellTable, kBlitEffectCount> BuildTables() {
    // Value-initialised: each entry that no cell sets keeps this state, and that state is what
    // FindBlitCell returns for a pair that no list names.
    std::array<BlitCellTable, kBlitEffectCount> tables{};
    // Walks every op that FindBlitCell accepts, so each grid it can read has been visited.
    for (int op = 0; op < kBlitEffectCount; ++op) {
        for (const BlitCell& cell : CellsOf(op)) {
            // listed is set apart from routine, and FindBlitCell returns both, so a caller can
            // tell a pair that a list names from one that no list names.
            tables[op].listed[cell.destination][cell.source] = true;
            tables[op].routine[cell.destination][cell.source] = cell.routine;
            // Copied as given. Only the XRGB8888-onto-itself blend-rate cell provides one, so
            // every other listed entry takes whatever that cell's initialiser left in this field.
            tables[op].withoutMmx[cell.destination][cell.source] = cell.withoutMmx;
        }
    }
    // The whole array is returned by value into the function-local static in Tables.
    return tables;
}

// Builds the grids on its first call and returns the same object afterwards. A function-local
// static is initialised exactly once even if threads race to that first call, and the grids are
// const from then on, so FindBlitCell can read them from any thread without a lock.
const std::array<BlitCellTable, kBlitEffectCount>& Tables() {
    static const std::array<BlitCellTable, kBlitEffectCount> tables = BuildTables();
    return tables;
}

}  // namespace

// Reports, for one operation and a destination-then-source pair, whether a cell names it, its
// routine, and its routine for a processor without MMX. Example: op BlitEffect::ColorKey with
// RGB555 as both destination and source gives listed true and the forwarder of
// BltColorKey_RGB565_RGB565. Op BlitEffect::AddRateColorKey with RGB888 on both sides gives listed
// false, since no cell names that pair.
BlitCellLookup FindBlitCell(int op, int destination, int source) {
    // Each index is checked against its bound before any grid is touched, so a negative or
    // too-large op, destination or source gets an answer rather than an out-of-range read.
    if (op < 0 || op >= kBlitEffectCount || destination < 0 || destination >= kSurfaceTypeCount ||
        source < 0 || source >= kSurfaceTypeCount) {
        // Out-of-range input reads as not listed, with both routines null.
        return {false, nullptr, nullptr};
    }
    // The first lookup from anywhere pays, through Tables, for building every grid.
    const BlitCellTable& table = Tables()[op];
    // All three values come from the same grid position, which BuildTables either filled from the
    // last cell naming that pair or left in its value-initialised state, so they belong together.
    return {table.listed[destination][source], table.routine[destination][source],
            table.withoutMmx[destination][source]};
}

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
    {RGB565, RGB565, Fwd<BltAdd_RGB565_RGB565>},
    {RGB555, RGB555, Fwd<BltAdd_RGB555_RGB555>},
    {RGB888, RGB888, Fwd<BltAdd_RGB888_RGB888>},
    {BGR888, BGR888, Fwd<BltAdd_BGR888_BGR888>},
    {XRGB8888, XRGB8888, Fwd<BltAdd_XRGB8888_XRGB8888>},
    {XBGR8888, XBGR8888, Fwd<BltAdd_XRGB8888_XRGB8888>},
    {ARGB4565, ARGB4565, Fwd<BltAdd_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<BltAdd_ARGB4555_ARGB4555>},
    {ARGB8888, ARGB8888, Fwd<BltAdd_ARGB8888_XRGB8888>},
    {ABGR8888, ABGR8888, Fwd<BltAdd_ABGR8888_XBGR8888>},
    {RGB565, ARGB4565, Fwd<BltAdd_RGB565_ARGB4565>},
    {RGB555, ARGB4555, Fwd<BltAdd_RGB555_ARGB4555>},
    {RGB888, ARGB8888, Fwd<BltAdd_RGB888_ARGB8888>},
    {BGR888, ABGR8888, Fwd<BltAdd_BGR888_ABGR8888>},
    {XRGB8888, ARGB8888, Fwd<BltAdd_XRGB8888_ARGB8888>},
    {XBGR8888, ABGR8888, Fwd<BltAdd_XBGR8888_ABGR8888>},
    {ARGB4565, RGB565, Fwd<BltAdd_ARGB4565_RGB565>},
    {ARGB4555, RGB555, Fwd<BltAdd_ARGB4555_RGB555>},
    {ARGB8888, RGB888, Fwd<BltAdd_ARGB8888_RGB888>},
    {ARGB8888, BGR888, Fwd<BltAdd_ARGB8888_BGR888>},
    {ARGB8888, XRGB8888, Fwd<BltAdd_ARGB8888_XRGB8888>},
    {ARGB8888, XBGR8888, Fwd<BltAdd_ARGB8888_XBGR8888>},
    {ABGR8888, RGB888, Fwd<BltAdd_ABGR8888_RGB888>},
    {ABGR8888, BGR888, Fwd<BltAdd_ABGR8888_BGR888>},
    {ABGR8888, XRGB8888, Fwd<BltAdd_ABGR8888_XRGB8888>},
    {ABGR8888, XBGR8888, Fwd<BltAdd_ABGR8888_XBGR8888>},
};

const BlitCell kSubCells[] = {
    {RGB565, RGB565, Fwd<BltSub_RGB565_RGB565>},
    {RGB555, RGB555, Fwd<BltSub_RGB555_RGB555>},
    {RGB888, RGB888, Fwd<BltSub_RGB888_RGB888>},
    {BGR888, BGR888, Fwd<BltSub_BGR888_BGR888>},
    {XRGB8888, XRGB8888, Fwd<BltSub_XRGB8888_XRGB8888>},
    {XBGR8888, XBGR8888, Fwd<BltSub_XRGB8888_XRGB8888>},
    {ARGB4565, ARGB4565, Fwd<BltSub_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<BltSub_ARGB4555_ARGB4555>},
    {ARGB8888, ARGB8888, Fwd<BltSub_ARGB8888_XRGB8888>},
    {ABGR8888, ABGR8888, Fwd<BltSub_ABGR8888_XBGR8888>},
    {RGB565, ARGB4565, Fwd<BltSub_RGB565_ARGB4565>},
    {RGB555, ARGB4555, Fwd<BltSub_RGB555_ARGB4555>},
    {RGB888, ARGB8888, Fwd<BltSub_RGB888_ARGB8888>},
    {BGR888, ABGR8888, Fwd<BltSub_BGR888_ABGR8888>},
    {XRGB8888, ARGB8888, Fwd<BltSub_XRGB8888_ARGB8888>},
    {XBGR8888, ABGR8888, Fwd<BltSub_XBGR8888_ABGR8888>},
    {ARGB4565, RGB565, Fwd<BltSub_ARGB4565_RGB565>},
    {ARGB4555, RGB555, Fwd<BltSub_ARGB4555_RGB555>},
    {ARGB8888, RGB888, Fwd<BltSub_ARGB8888_RGB888>},
    {ARGB8888, BGR888, Fwd<BltSub_ARGB8888_BGR888>},
    {ARGB8888, XRGB8888, Fwd<BltSub_ARGB8888_XRGB8888>},
    {ARGB8888, XBGR8888, Fwd<BltSub_ARGB8888_XBGR8888>},
    {ABGR8888, RGB888, Fwd<BltSub_ABGR8888_RGB888>},
    {ABGR8888, BGR888, Fwd<BltSub_ABGR8888_BGR888>},
    {ABGR8888, XRGB8888, Fwd<BltSub_ABGR8888_XRGB8888>},
    {ABGR8888, XBGR8888, Fwd<BltSub_ABGR8888_XBGR8888>},
};

// Operations 4 and 5: the common pattern, 25 routines each; a 32-bit alpha type onto itself
// has its own, which compares the three colour bytes with the key.
const BlitCell kAddColorKeyCells[] = {
    {RGB565, RGB565, Fwd<BltAddColorKey_RGB565_RGB565>},
    {RGB555, RGB555, Fwd<BltAddColorKey_RGB555_RGB555>},
    {RGB888, RGB888, Fwd<BltAddColorKey_RGB888_RGB888>},
    {BGR888, BGR888, Fwd<BltAddColorKey_BGR888_BGR888>},
    {XRGB8888, XRGB8888, Fwd<BltAddColorKey_XRGB8888_XRGB8888>},
    {XBGR8888, XBGR8888, Fwd<BltAddColorKey_XRGB8888_XRGB8888>},
    {ARGB4565, ARGB4565, Fwd<BltAddColorKey_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<BltAddColorKey_ARGB4555_ARGB4555>},
    {ARGB8888, ARGB8888, Fwd<BltAddColorKey_ARGB8888_ARGB8888>},
    {ABGR8888, ABGR8888, Fwd<BltAddColorKey_ABGR8888_ABGR8888>},
    {RGB565, ARGB4565, Fwd<BltAddColorKey_RGB565_ARGB4565>},
    {RGB555, ARGB4555, Fwd<BltAddColorKey_RGB555_ARGB4555>},
    {RGB888, ARGB8888, Fwd<BltAddColorKey_RGB888_ARGB8888>},
    {BGR888, ABGR8888, Fwd<BltAddColorKey_BGR888_ABGR8888>},
    {XRGB8888, ARGB8888, Fwd<BltAddColorKey_XRGB8888_ARGB8888>},
    {XBGR8888, ABGR8888, Fwd<BltAddColorKey_XBGR8888_ABGR8888>},
    {ARGB4565, RGB565, Fwd<BltAddColorKey_ARGB4565_RGB565>},
    {ARGB4555, RGB555, Fwd<BltAddColorKey_ARGB4555_RGB555>},
    {ARGB8888, RGB888, Fwd<BltAddColorKey_ARGB8888_RGB888>},
    {ARGB8888, BGR888, Fwd<BltAddColorKey_ARGB8888_BGR888>},
    {ARGB8888, XRGB8888, Fwd<BltAddColorKey_ARGB8888_XRGB8888>},
    {ARGB8888, XBGR8888, Fwd<BltAddColorKey_ARGB8888_XBGR8888>},
    {ABGR8888, RGB888, Fwd<BltAddColorKey_ABGR8888_RGB888>},
    {ABGR8888, BGR888, Fwd<BltAddColorKey_ABGR8888_BGR888>},
    {ABGR8888, XRGB8888, Fwd<BltAddColorKey_ABGR8888_XRGB8888>},
    {ABGR8888, XBGR8888, Fwd<BltAddColorKey_ABGR8888_XBGR8888>},
};

const BlitCell kSubColorKeyCells[] = {
    {RGB565, RGB565, Fwd<BltSubColorKey_RGB565_RGB565>},
    {RGB555, RGB555, Fwd<BltSubColorKey_RGB555_RGB555>},
    {RGB888, RGB888, Fwd<BltSubColorKey_RGB888_RGB888>},
    {BGR888, BGR888, Fwd<BltSubColorKey_BGR888_BGR888>},
    {XRGB8888, XRGB8888, Fwd<BltSubColorKey_XRGB8888_XRGB8888>},
    {XBGR8888, XBGR8888, Fwd<BltSubColorKey_XRGB8888_XRGB8888>},
    {ARGB4565, ARGB4565, Fwd<BltSubColorKey_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<BltSubColorKey_ARGB4555_ARGB4555>},
    {ARGB8888, ARGB8888, Fwd<BltSubColorKey_ARGB8888_ARGB8888>},
    {ABGR8888, ABGR8888, Fwd<BltSubColorKey_ABGR8888_ABGR8888>},
    {RGB565, ARGB4565, Fwd<BltSubColorKey_RGB565_ARGB4565>},
    {RGB555, ARGB4555, Fwd<BltSubColorKey_RGB555_ARGB4555>},
    {RGB888, ARGB8888, Fwd<BltSubColorKey_RGB888_ARGB8888>},
    {BGR888, ABGR8888, Fwd<BltSubColorKey_BGR888_ABGR8888>},
    {XRGB8888, ARGB8888, Fwd<BltSubColorKey_XRGB8888_ARGB8888>},
    {XBGR8888, ABGR8888, Fwd<BltSubColorKey_XBGR8888_ABGR8888>},
    {ARGB4565, RGB565, Fwd<BltSubColorKey_ARGB4565_RGB565>},
    {ARGB4555, RGB555, Fwd<BltSubColorKey_ARGB4555_RGB555>},
    {ARGB8888, RGB888, Fwd<BltSubColorKey_ARGB8888_RGB888>},
    {ARGB8888, BGR888, Fwd<BltSubColorKey_ARGB8888_BGR888>},
    {ARGB8888, XRGB8888, Fwd<BltSubColorKey_ARGB8888_XRGB8888>},
    {ARGB8888, XBGR8888, Fwd<BltSubColorKey_ARGB8888_XBGR8888>},
    {ABGR8888, RGB888, Fwd<BltSubColorKey_ABGR8888_RGB888>},
    {ABGR8888, BGR888, Fwd<BltSubColorKey_ABGR8888_BGR888>},
    {ABGR8888, XRGB8888, Fwd<BltSubColorKey_ABGR8888_XRGB8888>},
    {ABGR8888, XBGR8888, Fwd<BltSubColorKey_ABGR8888_XBGR8888>},
};

// Operations 6 and 7: the common pattern, a routine for every cell.
const BlitCell kAddRateCells[] = {
    {RGB565, RGB565, Fwd<BltAddRate_RGB565_RGB565>},
    {RGB555, RGB555, Fwd<BltAddRate_RGB555_RGB555>},
    {RGB888, RGB888, Fwd<BltAddRate_RGB888_RGB888>},
    {BGR888, BGR888, Fwd<BltAddRate_BGR888_BGR888>},
    {XRGB8888, XRGB8888, Fwd<BltAddRate_XRGB8888_XRGB8888>},
    {XBGR8888, XBGR8888, Fwd<BltAddRate_XBGR8888_XBGR8888>},
    {ARGB4565, ARGB4565, Fwd<BltAddRate_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<BltAddRate_ARGB4555_ARGB4555>},
    {ARGB8888, ARGB8888, Fwd<BltAddRate_ARGB8888_ARGB8888>},
    {ABGR8888, ABGR8888, Fwd<BltAddRate_ABGR8888_ABGR8888>},
    {RGB565, ARGB4565, Fwd<BltAddRate_RGB565_ARGB4565>},
    {RGB555, ARGB4555, Fwd<BltAddRate_RGB555_ARGB4555>},
    {RGB888, ARGB8888, Fwd<BltAddRate_RGB888_ARGB8888>},
    {BGR888, ABGR8888, Fwd<BltAddRate_BGR888_ABGR8888>},
    {XRGB8888, ARGB8888, Fwd<BltAddRate_XRGB8888_ARGB8888>},
    {XBGR8888, ABGR8888, Fwd<BltAddRate_XBGR8888_ABGR8888>},
    {ARGB4565, RGB565, Fwd<BltAddRate_ARGB4565_RGB565>},
    {ARGB4555, RGB555, Fwd<BltAddRate_ARGB4555_RGB555>},
    {ARGB8888, RGB888, Fwd<BltAddRate_ARGB8888_RGB888>},
    {ARGB8888, BGR888, Fwd<BltAddRate_ARGB8888_BGR888>},
    {ARGB8888, XRGB8888, Fwd<BltAddRate_ARGB8888_XRGB8888>},
    {ARGB8888, XBGR8888, Fwd<BltAddRate_ARGB8888_XBGR8888>},
    {ABGR8888, RGB888, Fwd<BltAddRate_ABGR8888_RGB888>},
    {ABGR8888, BGR888, Fwd<BltAddRate_ABGR8888_BGR888>},
    {ABGR8888, XRGB8888, Fwd<BltAddRate_ABGR8888_XRGB8888>},
    {ABGR8888, XBGR8888, Fwd<BltAddRate_ABGR8888_XBGR8888>},
};

const BlitCell kSubRateCells[] = {
    {RGB565, RGB565, Fwd<BltSubRate_RGB565_RGB565>},
    {RGB555, RGB555, Fwd<BltSubRate_RGB555_RGB555>},
    {RGB888, RGB888, Fwd<BltSubRate_RGB888_RGB888>},
    {BGR888, BGR888, Fwd<BltSubRate_BGR888_BGR888>},
    {XRGB8888, XRGB8888, Fwd<BltSubRate_XRGB8888_XRGB8888>},
    {XBGR8888, XBGR8888, Fwd<BltSubRate_XBGR8888_XBGR8888>},
    {ARGB4565, ARGB4565, Fwd<BltSubRate_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<BltSubRate_ARGB4555_ARGB4555>},
    {ARGB8888, ARGB8888, Fwd<BltSubRate_ARGB8888_ARGB8888>},
    {ABGR8888, ABGR8888, Fwd<BltSubRate_ABGR8888_ABGR8888>},
    {RGB565, ARGB4565, Fwd<BltSubRate_RGB565_ARGB4565>},
    {RGB555, ARGB4555, Fwd<BltSubRate_RGB555_ARGB4555>},
    {RGB888, ARGB8888, Fwd<BltSubRate_RGB888_ARGB8888>},
    {BGR888, ABGR8888, Fwd<BltSubRate_BGR888_ABGR8888>},
    {XRGB8888, ARGB8888, Fwd<BltSubRate_XRGB8888_ARGB8888>},
    {XBGR8888, ABGR8888, Fwd<BltSubRate_XBGR8888_ABGR8888>},
    {ARGB4565, RGB565, Fwd<BltSubRate_ARGB4565_RGB565>},
    {ARGB4555, RGB555, Fwd<BltSubRate_ARGB4555_RGB555>},
    {ARGB8888, RGB888, Fwd<BltSubRate_ARGB8888_RGB888>},
    {ARGB8888, BGR888, Fwd<BltSubRate_ARGB8888_BGR888>},
    {ARGB8888, XRGB8888, Fwd<BltSubRate_ARGB8888_XRGB8888>},
    {ARGB8888, XBGR8888, Fwd<BltSubRate_ARGB8888_XBGR8888>},
    {ABGR8888, RGB888, Fwd<BltSubRate_ABGR8888_RGB888>},
    {ABGR8888, BGR888, Fwd<BltSubRate_ABGR8888_BGR888>},
    {ABGR8888, XRGB8888, Fwd<BltSubRate_ABGR8888_XRGB8888>},
    {ABGR8888, XBGR8888, Fwd<BltSubRate_ABGR8888_XBGR8888>},
};

// Operations 14 to 17: the common pattern, a routine for every cell. Under operation 14
// XRGB8888 onto itself has two: the MMX form, and the plain form for a processor without MMX.
const BlitCell kBlendRateCells[] = {
    {RGB565, RGB565, Fwd<BltBlendRate_RGB565_RGB565>},
    {RGB555, RGB555, Fwd<BltBlendRate_RGB555_RGB555>},
    {RGB888, RGB888, Fwd<BltBlendRate_RGB888_RGB888>},
    {BGR888, BGR888, Fwd<BltBlendRate_BGR888_BGR888>},
    {XRGB8888, XRGB8888, Fwd<BltBlendRate_XRGB8888_XRGB8888_MMX>,
     Fwd<BltBlendRate_XRGB8888_XRGB8888>},
    {XBGR8888, XBGR8888, Fwd<BltBlendRate_XBGR8888_XBGR8888>},
    {ARGB4565, ARGB4565, Fwd<BltBlendRate_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<BltBlendRate_ARGB4555_ARGB4555>},
    {ARGB8888, ARGB8888, Fwd<BltBlendRate_ARGB8888_ARGB8888>},
    {ABGR8888, ABGR8888, Fwd<BltBlendRate_ABGR8888_ABGR8888>},
    {RGB565, ARGB4565, Fwd<BltBlendRate_RGB565_ARGB4565>},
    {RGB555, ARGB4555, Fwd<BltBlendRate_RGB555_ARGB4555>},
    {RGB888, ARGB8888, Fwd<BltBlendRate_RGB888_ARGB8888>},
    {BGR888, ABGR8888, Fwd<BltBlendRate_BGR888_ABGR8888>},
    {XRGB8888, ARGB8888, Fwd<BltBlendRate_XRGB8888_ARGB8888>},
    {XBGR8888, ABGR8888, Fwd<BltBlendRate_XBGR8888_ABGR8888>},
    {ARGB4565, RGB565, Fwd<BltBlendRate_ARGB4565_RGB565>},
    {ARGB4555, RGB555, Fwd<BltBlendRate_ARGB4555_RGB555>},
    {ARGB8888, RGB888, Fwd<BltBlendRate_ARGB8888_RGB888>},
    {ARGB8888, BGR888, Fwd<BltBlendRate_ARGB8888_BGR888>},
    {ARGB8888, XRGB8888, Fwd<BltBlendRate_ARGB8888_XRGB8888>},
    {ARGB8888, XBGR8888, Fwd<BltBlendRate_ARGB8888_XBGR8888>},
    {ABGR8888, RGB888, Fwd<BltBlendRate_ABGR8888_RGB888>},
    {ABGR8888, BGR888, Fwd<BltBlendRate_ABGR8888_BGR888>},
    {ABGR8888, XRGB8888, Fwd<BltBlendRate_ABGR8888_XRGB8888>},
    {ABGR8888, XBGR8888, Fwd<BltBlendRate_ABGR8888_XBGR8888>},
};

const BlitCell kBlendRateColorKeyCells[] = {
    {RGB565, RGB565, Fwd<BltBlendRateColorKey_RGB565_RGB565>},
    {RGB555, RGB555, Fwd<BltBlendRateColorKey_RGB555_RGB555>},
    {RGB888, RGB888, Fwd<BltBlendRateColorKey_RGB888_RGB888>},
    {BGR888, BGR888, Fwd<BltBlendRateColorKey_BGR888_BGR888>},
    {XRGB8888, XRGB8888, Fwd<BltBlendRateColorKey_XRGB8888_XRGB8888>},
    {XBGR8888, XBGR8888, Fwd<BltBlendRateColorKey_XBGR8888_XBGR8888>},
    {ARGB4565, ARGB4565, Fwd<BltBlendRateColorKey_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<BltBlendRateColorKey_ARGB4555_ARGB4555>},
    {ARGB8888, ARGB8888, Fwd<BltBlendRateColorKey_ARGB8888_ARGB8888>},
    {ABGR8888, ABGR8888, Fwd<BltBlendRateColorKey_ABGR8888_ABGR8888>},
    {RGB565, ARGB4565, Fwd<BltBlendRateColorKey_RGB565_ARGB4565>},
    {RGB555, ARGB4555, Fwd<BltBlendRateColorKey_RGB555_ARGB4555>},
    {RGB888, ARGB8888, Fwd<BltBlendRateColorKey_RGB888_ARGB8888>},
    {BGR888, ABGR8888, Fwd<BltBlendRateColorKey_BGR888_ABGR8888>},
    {XRGB8888, ARGB8888, Fwd<BltBlendRateColorKey_XRGB8888_ARGB8888>},
    {XBGR8888, ABGR8888, Fwd<BltBlendRateColorKey_XBGR8888_ABGR8888>},
    {ARGB4565, RGB565, Fwd<BltBlendRateColorKey_ARGB4565_RGB565>},
    {ARGB4555, RGB555, Fwd<BltBlendRateColorKey_ARGB4555_RGB555>},
    {ARGB8888, RGB888, Fwd<BltBlendRateColorKey_ARGB8888_RGB888>},
    {ARGB8888, BGR888, Fwd<BltBlendRateColorKey_ARGB8888_BGR888>},
    {ARGB8888, XRGB8888, Fwd<BltBlendRateColorKey_ARGB8888_XRGB8888>},
    {ARGB8888, XBGR8888, Fwd<BltBlendRateColorKey_ARGB8888_XBGR8888>},
    {ABGR8888, RGB888, Fwd<BltBlendRateColorKey_ABGR8888_RGB888>},
    {ABGR8888, BGR888, Fwd<BltBlendRateColorKey_ABGR8888_BGR888>},
    {ABGR8888, XRGB8888, Fwd<BltBlendRateColorKey_ABGR8888_XRGB8888>},
    {ABGR8888, XBGR8888, Fwd<BltBlendRateColorKey_ABGR8888_XBGR8888>},
};

const BlitCell kBlendTwoRatesCells[] = {
    {RGB565, RGB565, Fwd<BltBlendTwoRates_RGB565_RGB565>},
    {RGB555, RGB555, Fwd<BltBlendTwoRates_RGB555_RGB555>},
    {RGB888, RGB888, Fwd<BltBlendTwoRates_RGB888_RGB888>},
    {BGR888, BGR888, Fwd<BltBlendTwoRates_BGR888_BGR888>},
    {XRGB8888, XRGB8888, Fwd<BltBlendTwoRates_XRGB8888_XRGB8888>},
    {XBGR8888, XBGR8888, Fwd<BltBlendTwoRates_XBGR8888_XBGR8888>},
    {ARGB4565, ARGB4565, Fwd<BltBlendTwoRates_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<BltBlendTwoRates_ARGB4555_ARGB4555>},
    {ARGB8888, ARGB8888, Fwd<BltBlendTwoRates_ARGB8888_ARGB8888>},
    {ABGR8888, ABGR8888, Fwd<BltBlendTwoRates_ABGR8888_ABGR8888>},
    {RGB565, ARGB4565, Fwd<BltBlendTwoRates_RGB565_ARGB4565>},
    {RGB555, ARGB4555, Fwd<BltBlendTwoRates_RGB555_ARGB4555>},
    {RGB888, ARGB8888, Fwd<BltBlendTwoRates_RGB888_ARGB8888>},
    {BGR888, ABGR8888, Fwd<BltBlendTwoRates_BGR888_ABGR8888>},
    {XRGB8888, ARGB8888, Fwd<BltBlendTwoRates_XRGB8888_ARGB8888>},
    {XBGR8888, ABGR8888, Fwd<BltBlendTwoRates_XBGR8888_ABGR8888>},
    {ARGB4565, RGB565, Fwd<BltBlendTwoRates_ARGB4565_RGB565>},
    {ARGB4555, RGB555, Fwd<BltBlendTwoRates_ARGB4555_RGB555>},
    {ARGB8888, RGB888, Fwd<BltBlendTwoRates_ARGB8888_RGB888>},
    {ARGB8888, BGR888, Fwd<BltBlendTwoRates_ARGB8888_BGR888>},
    {ARGB8888, XRGB8888, Fwd<BltBlendTwoRates_ARGB8888_XRGB8888>},
    {ARGB8888, XBGR8888, Fwd<BltBlendTwoRates_ARGB8888_XBGR8888>},
    {ABGR8888, RGB888, Fwd<BltBlendTwoRates_ABGR8888_RGB888>},
    {ABGR8888, BGR888, Fwd<BltBlendTwoRates_ABGR8888_BGR888>},
    {ABGR8888, XRGB8888, Fwd<BltBlendTwoRates_ABGR8888_XRGB8888>},
    {ABGR8888, XBGR8888, Fwd<BltBlendTwoRates_ABGR8888_XBGR8888>},
};

const BlitCell kBlendTwoRatesColorKeyCells[] = {
    {RGB565, RGB565, Fwd<BltBlendTwoRatesColorKey_RGB565_RGB565>},
    {RGB555, RGB555, Fwd<BltBlendTwoRatesColorKey_RGB555_RGB555>},
    {RGB888, RGB888, Fwd<BltBlendTwoRatesColorKey_RGB888_RGB888>},
    {BGR888, BGR888, Fwd<BltBlendTwoRatesColorKey_BGR888_BGR888>},
    {XRGB8888, XRGB8888, Fwd<BltBlendTwoRatesColorKey_XRGB8888_XRGB8888>},
    {XBGR8888, XBGR8888, Fwd<BltBlendTwoRatesColorKey_XBGR8888_XBGR8888>},
    {ARGB4565, ARGB4565, Fwd<BltBlendTwoRatesColorKey_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<BltBlendTwoRatesColorKey_ARGB4555_ARGB4555>},
    {ARGB8888, ARGB8888, Fwd<BltBlendTwoRatesColorKey_ARGB8888_ARGB8888>},
    {ABGR8888, ABGR8888, Fwd<BltBlendTwoRatesColorKey_ABGR8888_ABGR8888>},
    {RGB565, ARGB4565, Fwd<BltBlendTwoRatesColorKey_RGB565_ARGB4565>},
    {RGB555, ARGB4555, Fwd<BltBlendTwoRatesColorKey_RGB555_ARGB4555>},
    {RGB888, ARGB8888, Fwd<BltBlendTwoRatesColorKey_RGB888_ARGB8888>},
    {BGR888, ABGR8888, Fwd<BltBlendTwoRatesColorKey_BGR888_ABGR8888>},
    {XRGB8888, ARGB8888, Fwd<BltBlendTwoRatesColorKey_XRGB8888_ARGB8888>},
    {XBGR8888, ABGR8888, Fwd<BltBlendTwoRatesColorKey_XBGR8888_ABGR8888>},
    {ARGB4565, RGB565, Fwd<BltBlendTwoRatesColorKey_ARGB4565_RGB565>},
    {ARGB4555, RGB555, Fwd<BltBlendTwoRatesColorKey_ARGB4555_RGB555>},
    {ARGB8888, RGB888, Fwd<BltBlendTwoRatesColorKey_ARGB8888_RGB888>},
    {ARGB8888, BGR888, Fwd<BltBlendTwoRatesColorKey_ARGB8888_BGR888>},
    {ARGB8888, XRGB8888, Fwd<BltBlendTwoRatesColorKey_ARGB8888_XRGB8888>},
    {ARGB8888, XBGR8888, Fwd<BltBlendTwoRatesColorKey_ARGB8888_XBGR8888>},
    {ABGR8888, RGB888, Fwd<BltBlendTwoRatesColorKey_ABGR8888_RGB888>},
    {ABGR8888, BGR888, Fwd<BltBlendTwoRatesColorKey_ABGR8888_BGR888>},
    {ABGR8888, XRGB8888, Fwd<BltBlendTwoRatesColorKey_ABGR8888_XRGB8888>},
    {ABGR8888, XBGR8888, Fwd<BltBlendTwoRatesColorKey_ABGR8888_XBGR8888>},
};

// Operations 8 and 9: same types only, and no RGB888 cell: that pair is skipped without
// drawing, as a same-type pair without a routine is.
const BlitCell kAddRateColorKeyCells[] = {
    {RGB565, RGB565, Fwd<BltAddRateColorKey_RGB565_RGB565>},
    {RGB555, RGB555, Fwd<BltAddRateColorKey_RGB555_RGB555>},
    {BGR888, BGR888, Fwd<BltAddRateColorKey_BGR888_BGR888>},
    {XRGB8888, XRGB8888, Fwd<BltAddRateColorKey_XRGB8888_XRGB8888>},
    {XBGR8888, XBGR8888, Fwd<BltAddRateColorKey_XBGR8888_XBGR8888>},
    {ARGB4565, ARGB4565, Fwd<BltAddRateColorKey_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<BltAddRateColorKey_ARGB4555_ARGB4555>},
    {ARGB8888, ARGB8888, Fwd<BltAddRateColorKey_ARGB8888_ARGB8888>},
    {ABGR8888, ABGR8888, Fwd<BltAddRateColorKey_ABGR8888_ABGR8888>},
};

const BlitCell kSubRateColorKeyCells[] = {
    {RGB565, RGB565, Fwd<BltSubRateColorKey_RGB565_RGB565>},
    {RGB555, RGB555, Fwd<BltSubRateColorKey_RGB555_RGB555>},
    {BGR888, BGR888, Fwd<BltSubRateColorKey_BGR888_BGR888>},
    {XRGB8888, XRGB8888, Fwd<BltSubRateColorKey_XRGB8888_XRGB8888>},
    {XBGR8888, XBGR8888, Fwd<BltSubRateColorKey_XBGR8888_XBGR8888>},
    {ARGB4565, ARGB4565, Fwd<BltSubRateColorKey_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<BltSubRateColorKey_ARGB4555_ARGB4555>},
    {ARGB8888, ARGB8888, Fwd<BltSubRateColorKey_ARGB8888_ARGB8888>},
    {ABGR8888, ABGR8888, Fwd<BltSubRateColorKey_ABGR8888_ABGR8888>},
};

std::span<const BlitCell> CellsOf(int op) {
    switch (static_cast<BlitEffect>(op)) {
        case BlitEffect::Copy:
            return kCopyCells;
        case BlitEffect::ColorKey:
            return kColorKeyCells;
        case BlitEffect::Add:
            return kAddCells;
        case BlitEffect::Sub:
            return kSubCells;
        case BlitEffect::AddColorKey:
            return kAddColorKeyCells;
        case BlitEffect::SubColorKey:
            return kSubColorKeyCells;
        case BlitEffect::AddRate:
            return kAddRateCells;
        case BlitEffect::SubRate:
            return kSubRateCells;
        case BlitEffect::AddRateColorKey:
            return kAddRateColorKeyCells;
        case BlitEffect::SubRateColorKey:
            return kSubRateColorKeyCells;
        case BlitEffect::AlphaBlend:
            return kAlphaBlendCells;
        case BlitEffect::BlendRate:
            return kBlendRateCells;
        case BlitEffect::BlendRateColorKey:
            return kBlendRateColorKeyCells;
        case BlitEffect::BlendTwoRates:
            return kBlendTwoRatesCells;
        case BlitEffect::BlendTwoRatesColorKey:
            return kBlendTwoRatesColorKeyCells;
        default:
            return {};
    }
}

std::array<BlitCellTable, kBlitEffectCount> BuildTables() {
    std::array<BlitCellTable, kBlitEffectCount> tables{};
    for (int op = 0; op < kBlitEffectCount; ++op) {
        for (const BlitCell& cell : CellsOf(op)) {
            tables[op].listed[cell.destination][cell.source] = true;
            tables[op].routine[cell.destination][cell.source] = cell.routine;
            tables[op].withoutMmx[cell.destination][cell.source] = cell.withoutMmx;
        }
    }
    return tables;
}

const std::array<BlitCellTable, kBlitEffectCount>& Tables() {
    static const std::array<BlitCellTable, kBlitEffectCount> tables = BuildTables();
    return tables;
}

}  // namespace

BlitCellLookup FindBlitCell(int op, int destination, int source) {
    if (op < 0 || op >= kBlitEffectCount || destination < 0 || destination >= kSurfaceTypeCount ||
        source < 0 || source >= kSurfaceTypeCount) {
        return {false, nullptr, nullptr};
    }
    const BlitCellTable& table = Tables()[op];
    return {table.listed[destination][source], table.routine[destination][source],
            table.withoutMmx[destination][source]};
}

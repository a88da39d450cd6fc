/*
 * Maps an (operation, destination type, source type) key to a routine by a linear search of a
 * fixed array of pair rows, each holding the Copy, ColorKey and AlphaBlend entries. Every entry is
 * a Fwd instance, which gives routines of two different signatures the one PolygonRoutine
 * signature and passes the key only to a routine that takes a KeyParam. RunPolygonBlit looks up
 * the routine for the two surfaces' types, reads the source key only for ColorKey, calls the
 * routine and turns a missing routine into 0 or 2.
 */
#include "draw/blit/PolygonPairTable.h"

#include <type_traits>

#include "draw/blit/BlitRecords.h"
#include "draw/blit/PolygonMembers.h"

namespace {

// The forwarding function of a routine: the key reaches the ColorKey routines only.
template <auto Routine>
int Fwd(const SurfaceView& source, const SurfaceView& destination, uint32_t key,
        const PolygonBlitRecord* record) {
    // The test is made on the routine's type at compile time, so only ColorKey instances build a
    // KeyParam, and every other instance ignores key. A routine matching neither signature would
    // fail to compile in the else branch.
    if constexpr (std::is_invocable_v<decltype(Routine), const SurfaceView&, const SurfaceView&,
                                      KeyParam, const PolygonBlitRecord*>) {
        // KeyParam{key} wraps the raw value, which the routine reads back as key.key.
        return Routine(source, destination, KeyParam{key}, record);
    } else {
        return Routine(source, destination, record);
    }
}

// 26 pairs, 78 keys: Copy has 20 routines, ColorKey 21, AlphaBlend 26. A routine serves more
// than one pair where its rule is the same on the bytes it touches.
// clang-format off
const PolygonCell kPolygonCells[] = {
    {RGB565, RGB565, Fwd<PolygonBltCopy_RGB565_RGB565>, Fwd<PolygonBltColorKey_RGB565_RGB565>, Fwd<PolygonBltAlphaBlend_RGB565_RGB565>},
    {RGB555, RGB555, Fwd<PolygonBltCopy_RGB565_RGB565>, Fwd<PolygonBltColorKey_RGB565_RGB565>, Fwd<PolygonBltAlphaBlend_RGB555_RGB555>},
    {RGB888, RGB888, Fwd<PolygonBltCopy_RGB888_RGB888>, Fwd<PolygonBltColorKey_RGB888_RGB888>, Fwd<PolygonBltAlphaBlend_RGB888_RGB888>},
    {BGR888, BGR888, Fwd<PolygonBltCopy_BGR888_BGR888>, Fwd<PolygonBltColorKey_BGR888_BGR888>, Fwd<PolygonBltAlphaBlend_BGR888_BGR888>},
    {XRGB8888, XRGB8888, Fwd<PolygonBltCopy_XRGB8888_XRGB8888>, Fwd<PolygonBltColorKey_XRGB8888_XRGB8888>, Fwd<PolygonBltAlphaBlend_XRGB8888_XRGB8888>},
    {XBGR8888, XBGR8888, Fwd<PolygonBltCopy_XRGB8888_XRGB8888>, Fwd<PolygonBltColorKey_XRGB8888_XRGB8888>, Fwd<PolygonBltAlphaBlend_XBGR8888_XBGR8888>},
    {ARGB4565, ARGB4565, Fwd<PolygonBltCopy_ARGB4565_ARGB4565>, Fwd<PolygonBltColorKey_ARGB4565_ARGB4565>, Fwd<PolygonBltAlphaBlend_ARGB4565_ARGB4565>},
    {ARGB4555, ARGB4555, Fwd<PolygonBltCopy_ARGB4565_ARGB4565>, Fwd<PolygonBltColorKey_ARGB4565_ARGB4565>, Fwd<PolygonBltAlphaBlend_ARGB4555_ARGB4555>},
    {ARGB8888, ARGB8888, Fwd<PolygonBltCopy_XRGB8888_XRGB8888>, Fwd<PolygonBltColorKey_ARGB8888_ARGB8888>, Fwd<PolygonBltAlphaBlend_ARGB8888_ARGB8888>},
    {ABGR8888, ABGR8888, Fwd<PolygonBltCopy_XRGB8888_XRGB8888>, Fwd<PolygonBltColorKey_ARGB8888_ARGB8888>, Fwd<PolygonBltAlphaBlend_ABGR8888_ABGR8888>},
    {RGB565, ARGB4565, Fwd<PolygonBltCopy_RGB565_ARGB4565>, Fwd<PolygonBltColorKey_RGB565_ARGB4565>, Fwd<PolygonBltAlphaBlend_RGB565_ARGB4565>},
    {RGB555, ARGB4555, Fwd<PolygonBltCopy_RGB555_ARGB4555>, Fwd<PolygonBltColorKey_RGB555_ARGB4555>, Fwd<PolygonBltAlphaBlend_RGB555_ARGB4555>},
    {RGB888, ARGB8888, Fwd<PolygonBltCopy_RGB888_ARGB8888>, Fwd<PolygonBltColorKey_RGB888_ARGB8888>, Fwd<PolygonBltAlphaBlend_RGB888_ARGB8888>},
    {BGR888, ABGR8888, Fwd<PolygonBltCopy_BGR888_ABGR8888>, Fwd<PolygonBltColorKey_BGR888_ABGR8888>, Fwd<PolygonBltAlphaBlend_BGR888_ABGR8888>},
    {XRGB8888, ARGB8888, Fwd<PolygonBltCopy_XRGB8888_ARGB8888>, Fwd<PolygonBltColorKey_XRGB8888_ARGB8888>, Fwd<PolygonBltAlphaBlend_XRGB8888_ARGB8888>},
    {XBGR8888, ABGR8888, Fwd<PolygonBltCopy_XBGR8888_ABGR8888>, Fwd<PolygonBltColorKey_XBGR8888_ABGR8888>, Fwd<PolygonBltAlphaBlend_XBGR8888_ABGR8888>},
    {ARGB4565, RGB565, Fwd<PolygonBltCopy_ARGB4565_RGB565>, Fwd<PolygonBltColorKey_ARGB4565_RGB565>, Fwd<PolygonBltAlphaBlend_ARGB4565_RGB565>},
    {ARGB4555, RGB555, Fwd<PolygonBltCopy_ARGB4565_RGB565>, Fwd<PolygonBltColorKey_ARGB4565_RGB565>, Fwd<PolygonBltAlphaBlend_ARGB4555_RGB555>},
    {ARGB8888, RGB888, Fwd<PolygonBltCopy_ARGB8888_RGB888>, Fwd<PolygonBltColorKey_ARGB8888_RGB888>, Fwd<PolygonBltAlphaBlend_ARGB8888_RGB888>},
    {ARGB8888, BGR888, Fwd<PolygonBltCopy_ARGB8888_BGR888>, Fwd<PolygonBltColorKey_ARGB8888_BGR888>, Fwd<PolygonBltAlphaBlend_ARGB8888_BGR888>},
    {ARGB8888, XRGB8888, Fwd<PolygonBltCopy_ARGB8888_XRGB8888>, Fwd<PolygonBltColorKey_ARGB8888_XRGB8888>, Fwd<PolygonBltAlphaBlend_ARGB8888_XRGB8888>},
    {ARGB8888, XBGR8888, Fwd<PolygonBltCopy_ARGB8888_XBGR8888>, Fwd<PolygonBltColorKey_ARGB8888_XBGR8888>, Fwd<PolygonBltAlphaBlend_ARGB8888_XBGR8888>},
    {ABGR8888, RGB888, Fwd<PolygonBltCopy_ABGR8888_RGB888>, Fwd<PolygonBltColorKey_ABGR8888_RGB888>, Fwd<PolygonBltAlphaBlend_ABGR8888_RGB888>},
    {ABGR8888, BGR888, Fwd<PolygonBltCopy_ABGR8888_BGR888>, Fwd<PolygonBltColorKey_ABGR8888_BGR888>, Fwd<PolygonBltAlphaBlend_ABGR8888_BGR888>},
    {ABGR8888, XRGB8888, Fwd<PolygonBltCopy_ABGR8888_XRGB8888>, Fwd<PolygonBltColorKey_ABGR8888_XRGB8888>, Fwd<PolygonBltAlphaBlend_ABGR8888_XRGB8888>},
    {ABGR8888, XBGR8888, Fwd<PolygonBltCopy_ABGR8888_XBGR8888>, Fwd<PolygonBltColorKey_ABGR8888_XBGR8888>, Fwd<PolygonBltAlphaBlend_ABGR8888_XBGR8888>},
};
// clang-format on

}  // namespace

// The span covers the whole array in the order written, 26 rows.
std::span<const PolygonCell> PolygonCells() {
    return kPolygonCells;
}

// Any other value, including one outside the enumeration, gives false.
bool IsPolygonOp(int op) {
    return op == static_cast<int>(BlitEffect::Copy) ||
           op == static_cast<int>(BlitEffect::ColorKey) ||
           op == static_cast<int>(BlitEffect::AlphaBlend);
}

PolygonRoutine FindPolygonRoutine(int op, int destination, int source) {
    // This check is what lets the switch below send its default to alphaBlend: past it, an op that
    // is neither Copy nor ColorKey can only be AlphaBlend.
    if (!IsPolygonOp(op)) {
        return nullptr;
    }
    // The fields are compared destination first, in the order of the parameters. No pair appears
    // twice, so the first match is the only one and the order of the rows does not change the
    // result.
    for (const PolygonCell& cell : kPolygonCells) {
        if (cell.destination == destination && cell.source == source) {
            switch (static_cast<BlitEffect>(op)) {
                case BlitEffect::Copy:
                    return cell.copy;
                case BlitEffect::ColorKey:
                    return cell.colorKey;
                default:
                    return cell.alphaBlend;
            }
        }
    }
    // A pair missing from the table gives null for every op, for example an RGB888 destination
    // with an RGB565 source.
    return nullptr;
}

int RunPolygonBlit(int op, const SurfaceView& source, const SurfaceView& destination,
                   const PolygonBlitRecord* record) {
    // The destination's type goes before the source's, matching the field order of PolygonCell.
    const PolygonRoutine routine = FindPolygonRoutine(op, destination.type, source.type);
    if (routine == nullptr) {
        // An op the polygon blit does not accept also lands here, because the lookup returns null
        // for it. The result then depends only on the types: 0 when they are equal, 2 when they
        // differ.
        return destination.type == source.type ? 0 : 2;
    }
    // Only ColorKey reads the source's key. For the other ops 0 is passed, and Fwd drops it
    // anyway.
    const uint32_t key = op == static_cast<int>(BlitEffect::ColorKey) ? SourceKeyPixel(source) : 0;
    // The routine's own result is discarded, so even a null record, which makes the routine return
    // -1, still yields 0 here.
    routine(source, destination, key, record);
    return 0;
}

#pragma once

#include <cstdint>

#include "draw/blit/BlitRecords.h"
#include "draw/blit/CopyBlit.h"

// Operation 1: a copy that leaves the destination pixel alone wherever the source pixel's
// compared bits (Src::kKeyMask of its raw value) equal the key's. The key is already in the
// source's raw form; the X byte of the X types takes part, a cell's alpha byte and the alpha of
// the 32-bit alpha types do not.
template <class Src, class Inner>
struct KeyPixel {
    uint32_t key;
    Inner inner;
    void operator()(uint8_t* d, const uint8_t* s) const {
        if (((Src::Raw(s) ^ key) & Src::kKeyMask) != 0) {
            inner(d, s);
        }
    }
};

template <class Dst, class Src>
int BltColorKey(const SurfaceView& source, const SurfaceView& destination, KeyParam record,
                BlitPosition* position) {
    using Op = KeyPixel<Src, CopyOp<Dst, Src>>;
    return BlitLoop<Dst, Src>(source, destination, position, Op{record.key, {}});
}

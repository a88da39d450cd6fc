#pragma once

#include <cstddef>
#include <cstdint>

#include "draw/blit/ClipBlit.h"
#include "draw/blit/SurfaceView.h"

// When set, every blit takes the generic per-pixel path and no fast row; tests compare the two.
// Starts set when the environment variable MJ_GENERIC_BLIT is "1".
bool GenericBlitOnly();
void SetGenericBlitOnly(bool generic);

// A pixel operation may offer a whole no-scale row at once (SIMD, spans, block copies); it
// must write exactly the bytes that the per-pixel form writes.
template <class Op>
concept HasFastRow = requires(const Op& op, uint8_t* d, const uint8_t* s, int n) {
    op.Row(d, s, n);
};

// A pixel operation on 16-bit pixels may also take two adjacent pixels as one 32-bit word (the
// left pixel in the low half); the no-scale path then runs the pair form below.
template <class Op>
concept HasPixelPair = requires(const Op& op, uint8_t* d, const uint8_t* s) {
    op.Pair(d, s);
};

// A pixel operation may read each source pixel before it steps on in a stretch, instead of
// after: the first column (row) then reads the clipped source rectangle's own edge, and each
// one after it the whole step on plus the error's extra pixel. The MMX blend walks so.
template <class Op>
concept SamplesFirst = Op::kSamplesFirst;

// One 16-bit row in pairs: a leading pixel alone when the destination column is odd, so the
// words fall on 4-byte boundaries of rows that start on one; then groups of four words, the
// remaining words, and a trailing pixel when one is left.
template <class Op>
inline void BlitRowPairs(uint8_t* d, const uint8_t* s, int count, bool oddColumn, const Op& op) {
    if (oddColumn && count > 0) {
        op(d, s);
        d += 2;
        s += 2;
        --count;
    }
    for (int n = count >> 3; n > 0; --n) {
        op.Pair(d, s);
        op.Pair(d + 4, s + 4);
        op.Pair(d + 8, s + 8);
        op.Pair(d + 12, s + 12);
        d += 16;
        s += 16;
    }
    for (int n = (count & 7) >> 1; n > 0; --n) {
        op.Pair(d, s);
        d += 4;
        s += 4;
    }
    if (count & 1) {
        op(d, s);
    }
}

// One row of count pixels, unrolled by 8 as every blitter's no-scale path is.
template <int DstBytes, int SrcBytes, class Op>
inline void BlitRowPixels(uint8_t* d, const uint8_t* s, int count, const Op& op) {
    for (int n = count >> 3; n > 0; --n) {
        op(d, s);
        op(d + DstBytes, s + SrcBytes);
        op(d + 2 * DstBytes, s + 2 * SrcBytes);
        op(d + 3 * DstBytes, s + 3 * SrcBytes);
        op(d + 4 * DstBytes, s + 4 * SrcBytes);
        op(d + 5 * DstBytes, s + 5 * SrcBytes);
        op(d + 6 * DstBytes, s + 6 * SrcBytes);
        op(d + 7 * DstBytes, s + 7 * SrcBytes);
        d += 8 * DstBytes;
        s += 8 * SrcBytes;
    }
    for (int n = count & 7; n > 0; --n) {
        op(d, s);
        d += DstBytes;
        s += SrcBytes;
    }
}

// The skeleton of every blit routine: clip, then walk the destination rectangle row by row,
// one-to-one or through the stretch stepping of the clip, applying op(destination pixel,
// source pixel). 1 when clipping leaves nothing to draw, else 0.
template <class Dst, class Src, class Op>
int BlitLoop(const SurfaceView& source, const SurfaceView& destination,
             const BlitPosition* position, const Op& op) {
    BlitClip clip;
    if (ClipBlit(destination, source, *position, clip) != 0) {
        return 1;
    }
    const int count = clip.destination.right - clip.destination.left;
    const int rows = clip.destination.bottom - clip.destination.top;
    const ptrdiff_t dstPitch = destination.pitch;
    const ptrdiff_t srcPitch = source.pitch;
    uint8_t* dstRow = destination.pixels + clip.destination.top * dstPitch +
                      ptrdiff_t{clip.destination.left} * Dst::kBytes;
    const uint8_t* srcRow =
        source.pixels + clip.source.top * srcPitch + ptrdiff_t{clip.source.left} * Src::kBytes;

    if (clip.noScale) {
        if constexpr (HasFastRow<Op>) {
            if (!GenericBlitOnly()) {
                for (int y = 0; y < rows; ++y, dstRow += dstPitch, srcRow += srcPitch) {
                    op.Row(dstRow, srcRow, count);
                }
                return 0;
            }
        }
        if constexpr (HasPixelPair<Op> && Dst::kBytes == 2 && Src::kBytes == 2) {
            const bool oddColumn = (clip.destination.left & 1) != 0;
            for (int y = 0; y < rows; ++y, dstRow += dstPitch, srcRow += srcPitch) {
                BlitRowPairs(dstRow, srcRow, count, oddColumn, op);
            }
            return 0;
        }
        for (int y = 0; y < rows; ++y, dstRow += dstPitch, srcRow += srcPitch) {
            BlitRowPixels<Dst::kBytes, Src::kBytes>(dstRow, srcRow, count, op);
        }
        return 0;
    }

    const ptrdiff_t xStep = ptrdiff_t{clip.xWholeStep} * Src::kBytes;
    const ptrdiff_t yStep = clip.yWholeStep * srcPitch;
    // The error grows by the remainder; at 0 or more the source takes one pixel (row) more.
    const auto stepX = [&](int32_t& error, const uint8_t*& s) {
        error += clip.xRemainder;
        if (error >= 0) {
            s += Src::kBytes;
            error -= clip.xDivisor;
        }
    };
    const auto stepY = [&](int32_t& error) {
        error += clip.yRemainder;
        if (error >= 0) {
            srcRow += srcPitch;
            error -= clip.yDivisor;
        }
    };
    int32_t yError = clip.yErrorStart;
    for (int y = 0; y < rows; ++y) {
        if constexpr (!SamplesFirst<Op>) {
            stepY(yError);
        }
        int32_t xError = clip.xErrorStart;
        const uint8_t* s = srcRow;
        uint8_t* d = dstRow;
        for (int x = 0; x < count; ++x, d += Dst::kBytes) {
            if constexpr (SamplesFirst<Op>) {
                op(d, s);
                s += xStep;
                stepX(xError, s);
            } else {
                stepX(xError, s);
                op(d, s);
                s += xStep;
            }
        }
        dstRow += dstPitch;
        srcRow += yStep;
        if constexpr (SamplesFirst<Op>) {
            stepY(yError);
        }
    }
    return 0;
}

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "draw/blit/AlphaBlit.h"
#include "draw/blit/PixelFunctors.h"
#include "draw/blit/PolygonScan.h"

// The polygon blend of a 32-bit alpha source into a 32-bit destination (fourth byte ZERO or
// OPAQUE). Besides the pixel rule it offers a whole span: the span's samples are gathered, a
// stretch at a time, and blended by AlphaBytesRow32, which writes the bytes of the pixel rule.
template <FourthByte F>
struct PolygonAlphaSpan32 {
    void operator()(uint8_t* d, const uint8_t* s) const { PixelAlphaBytes<F>{}(d, s); }

    // A span whose samples all lie inside the source.
    void Span(uint8_t* d, const SurfaceView& source, const PolygonSpan& span) const {
        constexpr int kStretch = 64;
        uint32_t samples[kStretch];
        const ptrdiff_t pitch = source.pitch;
        int64_t u = span.u, v = span.v;
        for (int done = 0; done < span.count;) {
            const int n = std::min(kStretch, span.count - done);
            for (int i = 0; i < n; ++i, u += span.du, v += span.dv) {
                std::memcpy(&samples[i], source.pixels + (v >> 18) * pitch + (u >> 18) * 4, 4);
            }
            AlphaBytesRow32(d + ptrdiff_t{4} * done, samples, n, F);
            done += n;
        }
    }
};

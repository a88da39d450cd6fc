#pragma once

// Slow models of the polygon blit for comparing the routines against: where the walk puts each
// destination pixel and which source pixel it takes, in closed form per row (no stepping), and
// what each operation does to one pixel, from the pixel layouts. Nothing here uses the scan, the
// format traits or the pixel functors of the blitters.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "draw/blit/PolygonScan.h"
#include "draw/blit/SurfaceType.h"
#include "tests/draw/BlitReference.h"

namespace reference {

struct Visit {
    int x, y;  // destination pixel
    int u, v;  // source pixel
    bool operator==(const Visit&) const = default;
};

inline int64_t Fixed(int64_t c) {
    return c * 262144 + 131072;
}
inline int64_t Whole(int64_t f) {
    return f >> 18;  // floor
}

// The points of one side, from its upper end to its lower end.
inline std::vector<int> SideChain(int start, int end, int step, int count) {
    std::vector<int> chain{start};
    for (int i = start; i != end;) {
        i = (i + step + count) % count;
        chain.push_back(i);
    }
    return chain;
}

// A side's position on row y: destination x and source u, v, fixed point.
struct SidePosition {
    int64_t x, u, v;
};

inline SidePosition PositionOnRow(const PolygonBlitRecord& r, const std::vector<int>& chain,
                                  int y) {
    // The edge that holds the row: the last one that begins on it or above it.
    size_t k = 0;
    while (k + 2 < chain.size() && r.destPoints[chain[k + 1]].y <= y) {
        ++k;
    }
    const PolygonPoint a = r.destPoints[chain[k]], b = r.destPoints[chain[k + 1]];
    const PolygonPoint sa = r.sourcePoints[chain[k]], sb = r.sourcePoints[chain[k + 1]];
    const int64_t height = b.y - a.y, t = y - a.y;
    const int64_t n = height + (r.sourceEndExclusive != 0 ? 1 : 0);
    return {Fixed(a.x) + t * ((int64_t(b.x) - a.x) * 262144 / height),
            Fixed(sa.x) + t * ((int64_t(sb.x) - sa.x) * 262144 / n),
            Fixed(sa.y) + t * ((int64_t(sb.y) - sa.y) * 262144 / n)};
}

// Every destination pixel a polygon within the coordinate limits draws, row by row, with its source
// pixel; a sample past the far edge of the source is pulled back onto it.
inline std::vector<Visit> PolygonVisits(const PolygonBlitRecord& r, int destinationWidth,
                                        int destinationHeight, int sourceWidth, int sourceHeight) {
    const PolygonPoint* p = r.destPoints;
    const int n = r.count;
    // The first of the points highest up, leftmost among them; the first of the lowest,
    // rightmost among them.
    const auto above = [](const PolygonPoint& a, const PolygonPoint& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    };
    const int top = int(std::min_element(p, p + n, above) - p);
    const int bottom = int(std::max_element(p, p + n, above) - p);
    const int next = (top + 1) % n, previous = (top + n - 1) % n;
    const int64_t cross = int64_t(p[next].y - p[top].y) * (p[previous].x - p[top].x) -
                          int64_t(p[previous].y - p[top].y) * (p[next].x - p[top].x);
    std::vector<int> left, right;
    if (cross <= 0) {
        right = SideChain(p[next].y == p[top].y ? next : top, bottom, 1, n);
        const int after = (bottom + 1) % n;
        left = SideChain(top, p[after].y == p[bottom].y ? after : bottom, -1, n);
    } else {
        const int before = (bottom + n - 1) % n;
        left = SideChain(top, p[before].y == p[bottom].y ? before : bottom, 1, n);
        right = SideChain(p[previous].y == p[top].y ? previous : top, bottom, -1, n);
    }
    // A side must go down all the way; a polygon with a side that does not is left undrawn.
    for (const std::vector<int>* side : {&left, &right}) {
        if (side->size() < 2) {
            return {};
        }
        for (size_t k = 0; k + 1 < side->size(); ++k) {
            if (p[(*side)[k + 1]].y <= p[(*side)[k]].y) {
                return {};
            }
        }
    }
    RECT clip = r.clip != nullptr ? *r.clip : RECT{0, 0, destinationWidth, destinationHeight};
    clip.left = std::max(clip.left, 0);
    clip.top = std::max(clip.top, 0);
    clip.right = std::min(clip.right, destinationWidth);
    clip.bottom = std::min(clip.bottom, destinationHeight);
    const int64_t leftBound = Fixed(clip.left), rightBound = Fixed(clip.right) - 262144;
    const int e = r.sourceEndExclusive != 0 ? 1 : 0;

    std::vector<Visit> visits;
    const int firstRow = std::max(p[top].y, clip.top);
    const int lastRow = std::min(p[bottom].y, clip.bottom - 1);
    for (int y = firstRow; y <= lastRow; ++y) {
        const SidePosition l = PositionOnRow(r, left, y), rt = PositionOnRow(r, right, y);
        if (l.x > rightBound || rt.x < leftBound) {
            continue;
        }
        const int64_t xl = Whole(l.x), xr = Whole(rt.x);
        const int64_t baseU = Whole(l.u), baseV = Whole(l.v);
        int64_t du = 0, dv = 0;
        if (xr > xl) {
            du = (Whole(rt.u) - baseU) * 262144 / (xr - xl + e);
            dv = (Whole(rt.v) - baseV) * 262144 / (xr - xl + e);
        }
        const bool cut = l.x < leftBound;
        const int64_t skip = cut ? Whole(leftBound - l.x) : 0;
        const int64_t first = cut ? clip.left : xl;
        const int64_t last = rt.x > rightBound ? clip.right - 1 : xr;
        for (int64_t c = first; c <= last; ++c) {
            // Whole steps from the left end; an uncut row adds half a unit.
            const int64_t stepsU = cut ? (skip + c - first) * du : 131072 + (c - xl) * du;
            const int64_t stepsV = cut ? (skip + c - first) * dv : 131072 + (c - xl) * dv;
            visits.push_back(
                {int(c), y, int(std::clamp<int64_t>(baseU + Whole(stepsU), 0, sourceWidth - 1)),
                 int(std::clamp<int64_t>(baseV + Whole(stepsV), 0, sourceHeight - 1))});
        }
    }
    return visits;
}

inline bool IsCellType(int type) {
    return type == ARGB4565 || type == ARGB4555;
}

// Operation 10 of the polygon blit on one pixel.
inline void PolygonBlendPixel(int dstType, int srcType, uint8_t* d, const uint8_t* s) {
    const bool is565 = dstType == RGB565 || dstType == ARGB4565;
    if (IsCellType(srcType) && Is16(dstType)) {
        // Levels of fifteenths; only the low four bits of the alpha byte count.
        const int a = s[2] & 15;
        PutWord(d, LevelWord(is565, Word(s), a) + LevelWord(is565, Word(d), 15 - a));
        return;
    }
    if (IsCellType(srcType)) {
        // The level stands for the weight 16 * a out of 255; channels widened by a shift.
        const int w = 16 * (s[2] & 15);
        const Colour sc = Decode(srcType, s), dc = Decode(dstType, d);
        const auto mix = [w](int sv, int dv) { return w * sv / 255 + dv * (255 - w) / 255; };
        const int word =
            is565
                ? (mix(sc.r, dc.r) >> 3) << 11 | (mix(sc.g, dc.g) >> 2) << 5 | mix(sc.b, dc.b) >> 3
                : (mix(sc.r, dc.r) >> 3) << 10 | (mix(sc.g, dc.g) >> 3) << 5 | mix(sc.b, dc.b) >> 3;
        PutWord(d, word);
        return;
    }
    if (Is16(srcType)) {
        PutWord(d, srcType == RGB555 ? Word(s) & 0x7FFF : Word(s));
        return;
    }
    const Colour sc = Decode(srcType, s), dc = Decode(dstType, d);
    if (sc.r == dc.r && sc.g == dc.g && sc.b == dc.b) {
        return;
    }
    const int a = HasAlpha(srcType) ? sc.a : 255;
    const auto mix = [a](int sv, int dv) { return a * sv / 255 + dv * (255 - a) / 255; };
    Encode(dstType, d, {mix(sc.r, dc.r), mix(sc.g, dc.g), mix(sc.b, dc.b), 255});
}

// One pixel of the polygon blit's operation op; key is the source's colour key, 0xAARRGGBB.
inline void PolygonPixel(int op, int dstType, int srcType, uint8_t* d, const uint8_t* s,
                         uint32_t key) {
    if (op == 1 && ShowsKey(srcType, s, key)) {
        return;
    }
    if (op == 10) {
        PolygonBlendPixel(dstType, srcType, d, s);
    } else {
        CopyPixel(dstType, srcType, d, s);
    }
}

}  // namespace reference

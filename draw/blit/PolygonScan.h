#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "draw/blit/BlitLoop.h"
#include "draw/blit/Rect.h"
#include "draw/blit/SurfaceView.h"

// The scan conversion of the polygon blits: a source polygon mapped onto a destination polygon,
// affine, in 14.18 fixed point, nearest pixel, no filtering.

struct PolygonPoint {
    int32_t x;
    int32_t y;
};

// The caller's description of one polygon pair; the blit only reads it. Point i of sourcePoints
// is the source position of point i of destPoints.
struct PolygonBlitRecord {
    const PolygonPoint* sourcePoints = nullptr;
    const PolygonPoint* destPoints = nullptr;
    // Destination rectangle (right and bottom exclusive) outside which nothing is written;
    // null: the whole destination.
    const RECT* clip = nullptr;
    // 0: the source steps divide by the destination pixels an edge or a row spans less one, so
    // its last pixel samples the source end point. Non-zero: they divide by the pixels spanned,
    // so the steps stop one short of the end point.
    uint8_t sourceEndExclusive = 0;
    int32_t count = 0;
};

// One visible row of the polygon: columns first .. first + count - 1 of the row. Column
// first + i samples the source pixel (u + i * du) >> 18, (v + i * dv) >> 18. When clamped is
// set, some of those samples lie past the source's last column or row (a source end point on
// the far edge of the source with sourceEndExclusive) and must be pulled back onto it.
struct PolygonSpan {
    int32_t row;
    int32_t first;
    int32_t count;
    int64_t u;
    int64_t v;
    int32_t du;
    int32_t dv;
    bool clamped;
};

// Walks a polygon row by row from the top, handing out the part of each row inside the clip.
// Polygons the walk cannot draw safely give no rows: fewer than two points, coordinates or
// spreads of coordinates beyond 14 signed bits, a side that is not monotone in y (which takes in
// all points on one row), source points outside the source surface, or a view without pixels.
// The clip is pulled inside the destination.
class CPolygonScan {
public:
    CPolygonScan(const SurfaceView& source, const SurfaceView& destination,
                 const PolygonBlitRecord& record);

    // The next row with pixels to draw; false once the last row is done.
    bool NextSpan(PolygonSpan& span);

private:
    // One edge of a side, from its upper point to its lower point, in the destination and in
    // the source.
    struct Edge {
        PolygonPoint from;
        PolygonPoint to;
        PolygonPoint sourceFrom;
        PolygonPoint sourceTo;
    };
    // A side's edges and where the walk stands on it: position x and source position u, v,
    // with their steps per row.
    struct Side {
        std::vector<Edge> edges;
        size_t next = 0;
        int32_t x = 0, u = 0, v = 0;
        int32_t dx = 0, du = 0, dv = 0;
    };

    bool Prepare(const PolygonBlitRecord& record);
    bool BuildSide(Side& side, const PolygonBlitRecord& record, int start, int end, int step);
    void StartEdge(Side& side, size_t index, int32_t rows);
    void StepSide(Side& side, int32_t row);
    void PlaceOnRow(Side& side, int32_t row);
    bool MakeSpan(PolygonSpan& span) const;

    int32_t m_exclusive = 0;  // 1 when the source end points are excluded
    RECT m_clip{};
    // The positions of the first and the last column inside the clip, as the sides hold theirs.
    int64_t m_leftBound = 0, m_rightBound = 0;
    int32_t m_sourceLastColumn = 0, m_sourceLastRow = 0;
    // The next row to walk and the last one.
    int32_t m_row = 0, m_lastRow = -1;
    Side m_left, m_right;
};

// One row of pixels: op(destination pixel, sampled source pixel) for each column of the span.
template <int DstBytes, int SrcBytes, bool Clamp, class Op>
inline void PolygonSpanPixels(uint8_t* d, const SurfaceView& source, const PolygonSpan& span,
                              int32_t lastColumn, int32_t lastRow, const Op& op) {
    const ptrdiff_t pitch = source.pitch;
    int64_t u = span.u, v = span.v;
    for (int n = span.count; n > 0; --n, d += DstBytes, u += span.du, v += span.dv) {
        int64_t column = u >> 18, row = v >> 18;
        if constexpr (Clamp) {
            column = std::clamp<int64_t>(column, 0, lastColumn);
            row = std::clamp<int64_t>(row, 0, lastRow);
        }
        op(d, source.pixels + row * pitch + column * SrcBytes);
    }
}

// A pixel rule may offer a whole span at once (gathered samples, SIMD); it must write exactly
// the bytes the pixel rule writes. It is given only spans whose samples need no clamping.
template <class Op>
concept HasPolygonSpan = requires(const Op& op, uint8_t* d, const SurfaceView& source,
                                  const PolygonSpan& span) { op.Span(d, source, span); };

// Draws the polygon of the record: op(destination pixel, source pixel) once for every
// destination pixel of the polygon inside the clip, rows top to bottom, columns left to right.
// Both views must be locked. -1 without a record, else 0 (also when nothing was drawn).
template <class Dst, class Src, class Op>
int PolygonWalk(const SurfaceView& source, const SurfaceView& destination,
                const PolygonBlitRecord* record, const Op& op) {
    if (record == nullptr) {
        return -1;
    }
    CPolygonScan scan(source, destination, *record);
    const int32_t lastColumn = source.width - 1, lastRow = source.height - 1;
    PolygonSpan span;
    while (scan.NextSpan(span)) {
        uint8_t* d = destination.pixels + span.row * ptrdiff_t{destination.pitch} +
                     ptrdiff_t{span.first} * Dst::kBytes;
        if constexpr (HasPolygonSpan<Op>) {
            if (!span.clamped && !GenericBlitOnly()) {
                op.Span(d, source, span);
                continue;
            }
        }
        if (span.clamped) {
            PolygonSpanPixels<Dst::kBytes, Src::kBytes, true>(d, source, span, lastColumn, lastRow,
                                                              op);
        } else {
            PolygonSpanPixels<Dst::kBytes, Src::kBytes, false>(d, source, span, lastColumn, lastRow,
                                                               op);
        }
    }
    return 0;
}

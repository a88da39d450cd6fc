#include "draw/blit/PolygonScan.h"

#include <algorithm>

namespace {

// 14.18 fixed point. A whole coordinate enters with half a unit added, so that the shift back
// to a pixel index rounds to the nearest pixel.
constexpr int kFractionBits = 18;
constexpr int32_t kOne = 1 << kFractionBits;
constexpr int32_t kHalf = kOne / 2;

// Coordinates, and differences between them, must fit in 14 signed bits: shifted by 18 they
// still fit in 32.
constexpr int32_t kLowestCoordinate = -8192;
constexpr int32_t kHighestCoordinate = 8191;
constexpr int32_t kWidestSpread = 8191;

struct Extent {
    int32_t left, top, right, bottom;  // inclusive
};

Extent ExtentOf(const PolygonPoint* points, int32_t count) {
    Extent e{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int32_t i = 1; i < count; ++i) {
        e.left = std::min(e.left, points[i].x);
        e.right = std::max(e.right, points[i].x);
        e.top = std::min(e.top, points[i].y);
        e.bottom = std::max(e.bottom, points[i].y);
    }
    return e;
}

bool FitsFixedPoint(const Extent& e) {
    return e.left >= kLowestCoordinate && e.top >= kLowestCoordinate &&
           e.right <= kHighestCoordinate && e.bottom <= kHighestCoordinate &&
           e.right - e.left <= kWidestSpread && e.bottom - e.top <= kWidestSpread;
}

// Whether a whole row of samples, from the fixed positions first to last, lies within
// 0 .. limit.
bool LeavesRange(int64_t first, int64_t last, int32_t limit) {
    return (std::min(first, last) >> kFractionBits) < 0 ||
           (std::max(first, last) >> kFractionBits) > limit;
}

}  // namespace

CPolygonScan::CPolygonScan(const SurfaceView& source, const SurfaceView& destination,
                           const PolygonBlitRecord& record)
    : m_exclusive(record.sourceEndExclusive != 0 ? 1 : 0),
      m_sourceLastColumn(source.width - 1),
      m_sourceLastRow(source.height - 1) {
    if (source.pixels == nullptr || destination.pixels == nullptr || source.width <= 0 ||
        source.height <= 0 || record.sourcePoints == nullptr || record.destPoints == nullptr ||
        record.count < 2) {
        return;
    }
    // Every sample lies within the box of the source points, so points inside the source keep
    // every read inside it. A point on the far edge is allowed, as the exclusive end maps a
    // whole source that way; the samples that land on that edge are pulled back onto the last
    // column or row.
    const Extent sourceExtent = ExtentOf(record.sourcePoints, record.count);
    if (!FitsFixedPoint(sourceExtent) ||
        !FitsFixedPoint(ExtentOf(record.destPoints, record.count)) || sourceExtent.left < 0 ||
        sourceExtent.top < 0 || sourceExtent.right > source.width ||
        sourceExtent.bottom > source.height) {
        return;
    }
    m_clip = ClampToSize(record.clip, destination.width, destination.height);
    if (m_clip.left >= m_clip.right || m_clip.top >= m_clip.bottom) {
        return;
    }
    if (!Prepare(record)) {
        m_lastRow = -1;
    }
}

bool CPolygonScan::Prepare(const PolygonBlitRecord& record) {
    const PolygonPoint* p = record.destPoints;
    const int32_t count = record.count;
    // The top is the leftmost of the highest points, the bottom the rightmost of the lowest;
    // between equal points the earlier index wins.
    int32_t top = 0, bottom = 0;
    for (int32_t i = 1; i < count; ++i) {
        if (p[i].y < p[top].y || (p[i].y == p[top].y && p[i].x < p[top].x)) {
            top = i;
        } else if (p[i].y > p[bottom].y || (p[i].y == p[bottom].y && p[i].x > p[bottom].x)) {
            bottom = i;
        }
    }
    const int32_t afterTop = (top + 1) % count, beforeTop = (top + count - 1) % count;
    const int32_t afterBottom = (bottom + 1) % count, beforeBottom = (bottom + count - 1) % count;
    const PolygonPoint t = p[top], n = p[afterTop], b = p[beforeTop];
    const int32_t cross = (n.y - t.y) * (b.x - t.x) - (b.y - t.y) * (n.x - t.x);
    // A horizontal edge at the top or at the bottom belongs to neither side. Listed clockwise on
    // the screen (cross <= 0, a straight line included), the right side runs forward.
    bool built;
    if (cross <= 0) {
        built = BuildSide(m_right, record, n.y == t.y ? afterTop : top, bottom, 1) &&
                BuildSide(m_left, record, top,
                          p[afterBottom].y == p[bottom].y ? afterBottom : bottom, -1);
    } else {
        built = BuildSide(m_left, record, top,
                          p[beforeBottom].y == p[bottom].y ? beforeBottom : bottom, 1) &&
                BuildSide(m_right, record, b.y == t.y ? beforeTop : top, bottom, -1);
    }
    if (!built || m_clip.bottom - 1 < t.y || p[bottom].y < m_clip.top) {
        return false;
    }
    m_leftBound = int64_t{m_clip.left} * kOne + kHalf;
    m_rightBound = int64_t{m_clip.right} * kOne - kHalf;
    // Rows above the clip are never walked: both sides are placed on the row before it.
    if (t.y >= m_clip.top) {
        m_row = t.y;
    } else {
        m_row = m_clip.top;
        PlaceOnRow(m_left, m_clip.top - 1);
        PlaceOnRow(m_right, m_clip.top - 1);
    }
    m_lastRow = std::min(p[bottom].y, m_clip.bottom - 1);
    return true;
}

// The side from point start to point end, stepping through the points by step. False for a side
// without edges or with an edge that does not go down.
bool CPolygonScan::BuildSide(Side& side, const PolygonBlitRecord& record, int start, int end,
                             int step) {
    const int32_t count = record.count;
    const int32_t edges = ((end - start) * step % count + count) % count;
    if (edges == 0) {
        return false;
    }
    side.edges.reserve(edges);
    for (int32_t i = start, k = 0; k < edges; ++k) {
        const int32_t j = (i + step + count) % count;
        if (record.destPoints[j].y <= record.destPoints[i].y) {
            return false;
        }
        side.edges.push_back({record.destPoints[i], record.destPoints[j], record.sourcePoints[i],
                              record.sourcePoints[j]});
        i = j;
    }
    return true;
}

// Stands the side on its edge index, rows below the edge's upper point. The destination steps
// divide by the edge's height; the source steps by the height plus the exclusive end.
void CPolygonScan::StartEdge(Side& side, size_t index, int32_t rows) {
    const Edge& e = side.edges[index];
    const int32_t height = e.to.y - e.from.y;
    const int32_t steps = height + m_exclusive;
    side.dx = (e.to.x - e.from.x) * kOne / height;
    side.du = (e.sourceTo.x - e.sourceFrom.x) * kOne / steps;
    side.dv = (e.sourceTo.y - e.sourceFrom.y) * kOne / steps;
    side.x = e.from.x * kOne + kHalf + rows * side.dx;
    side.u = e.sourceFrom.x * kOne + kHalf + rows * side.du;
    side.v = e.sourceFrom.y * kOne + kHalf + rows * side.dv;
}

// The side as it stands on row: the edge that holds the row (the last edge when none of the
// others does), with the edge after it next.
void CPolygonScan::PlaceOnRow(Side& side, int32_t row) {
    size_t k = side.edges.size() - 1;
    for (size_t i = 0; i + 1 < side.edges.size(); ++i) {
        if (side.edges[i].from.y <= row && row < side.edges[i].to.y) {
            k = i;
            break;
        }
    }
    StartEdge(side, k, row - side.edges[k].from.y);
    side.next = k + 1;
}

// Onto row: the next edge when it begins there, else one row further along the current one.
void CPolygonScan::StepSide(Side& side, int32_t row) {
    if (side.next < side.edges.size() && side.edges[side.next].from.y == row) {
        StartEdge(side, side.next, 0);
        ++side.next;
        return;
    }
    side.x += side.dx;
    side.u += side.du;
    side.v += side.dv;
}

bool CPolygonScan::NextSpan(PolygonSpan& span) {
    while (m_row <= m_lastRow) {
        span.row = m_row++;
        StepSide(m_left, span.row);
        StepSide(m_right, span.row);
        if (MakeSpan(span)) {
            return true;
        }
    }
    return false;
}

// The part of the current row inside the clip; false when none of it is.
bool CPolygonScan::MakeSpan(PolygonSpan& span) const {
    const int32_t xLeft = m_left.x, xRight = m_right.x;
    if (xLeft > m_rightBound || xRight < m_leftBound) {
        return false;
    }
    const int32_t xl = xLeft >> kFractionBits, xr = xRight >> kFractionBits;
    const bool cutLeft = xLeft < m_leftBound;
    const int32_t first = cutLeft ? m_clip.left : xl;
    const int32_t last = xRight > m_rightBound ? m_clip.right - 1 : xr;
    // A row whose right end lies left of its left end draws nothing. The steps are formed only
    // past that test: with the exclusive end, xr = xl - 1 would make the divisor 0.
    if (first > last) {
        return false;
    }
    // The row is interpolated between the whole source pixels at its two ends.
    const int32_t baseU = m_left.u >> kFractionBits, baseV = m_left.v >> kFractionBits;
    int32_t du = 0, dv = 0;
    if (xr != xl) {
        const int32_t w = xr - xl + m_exclusive;
        du = ((m_right.u >> kFractionBits) - baseU) * kOne / w;
        dv = ((m_right.v >> kFractionBits) - baseV) * kOne / w;
    }
    // A row cut on the left restarts at whole steps from its exact left end, without the half.
    int64_t offsetU = kHalf, offsetV = kHalf;
    if (cutLeft) {
        const int64_t skip = (m_leftBound - xLeft) >> kFractionBits;
        offsetU = skip * du;
        offsetV = skip * dv;
    }
    span.first = first;
    span.count = last - first + 1;
    span.u = int64_t{baseU} * kOne + offsetU;
    span.v = int64_t{baseV} * kOne + offsetV;
    span.du = du;
    span.dv = dv;
    const int64_t lastU = span.u + int64_t{span.count - 1} * du;
    const int64_t lastV = span.v + int64_t{span.count - 1} * dv;
    span.clamped = LeavesRange(span.u, lastU, m_sourceLastColumn) ||
                   LeavesRange(span.v, lastV, m_sourceLastRow);
    return true;
}

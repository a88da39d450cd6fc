// Polygon blits of any shape between small surfaces of any pair of types: degenerate polygons,
// coordinates anywhere in the int32 range and at the edges of the 14-bit limits, source points
// outside the source, clips anywhere. The sanitizers catch any access outside the pixels (the
// source buffer ends at its last pixel), and no byte of the destination outside the clip and
// the destination points' bounding box may change.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "draw/blit/BlendTables.h"
#include "draw/blit/PolygonPairTable.h"
#include "fuzz/draw/FuzzReader.h"
#include "tests/draw/blit/TestPixels.h"

namespace {

// A coordinate of the general kind, or one at the edge of the 14-bit limits.
int32_t AnyCoordinate(FuzzReader& reader) {
    constexpr int32_t kEdges[] = {-8193, -8192, 8191, 8192};
    const uint8_t pick = reader.Next8();
    return pick < 8 ? kEdges[pick % 4] : reader.Coordinate();
}

// Mostly on and around a small destination (-8 .. 39), sometimes anywhere.
int32_t DestinationCoordinate(FuzzReader& reader) {
    const uint8_t pick = reader.Next8();
    return pick < 16 ? AnyCoordinate(reader) : pick % 48 - 8;
}

// Mostly inside the source (its far edge included), sometimes anywhere.
int32_t SourceCoordinate(FuzzReader& reader, int size) {
    const uint8_t pick = reader.Next8();
    return pick < 240 ? pick % (size + 1) : AnyCoordinate(reader);
}

// The destination polygon: any points, or a parallelogram (convex, so the walk draws it unless
// it is flat), listed either way round.
std::vector<PolygonPoint> DestinationPolygon(FuzzReader& reader) {
    const uint8_t shape = reader.Next8();
    std::vector<PolygonPoint> points;
    if (shape % 2 == 0) {
        const int count = shape / 2 % 9;
        for (int i = 0; i < count; ++i) {
            points.push_back({DestinationCoordinate(reader), DestinationCoordinate(reader)});
        }
        return points;
    }
    const int64_t cx = DestinationCoordinate(reader), cy = DestinationCoordinate(reader);
    const int64_t ax = reader.Next8() % 33 - 16, ay = reader.Next8() % 33 - 16;
    const int64_t bx = reader.Next8() % 33 - 16, by = reader.Next8() % 33 - 16;
    // A centre far out wraps around the int32 range, as a caller's arithmetic would.
    const auto point = [](int64_t x, int64_t y) {
        return PolygonPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    };
    points = {point(cx - ax - bx, cy - ay - by), point(cx + ax - bx, cy + ay - by),
              point(cx + ax + bx, cy + ay + by), point(cx - ax + bx, cy - ay + by)};
    if (shape & 2) {
        std::reverse(points.begin(), points.end());
    }
    return points;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool built = (BuildBlendTables(), true);
    (void)built;
    FuzzReader reader(data, size);
    constexpr int kOps[] = {0, 1, 10};
    const int op = kOps[reader.Next8() % 3];
    // Mostly a pair the blit draws, sometimes any two type codes.
    const uint8_t pair = reader.Next8();
    const std::span<const PolygonCell> cells = PolygonCells();
    const bool listed = pair < 192;
    const int destinationType = listed ? cells[pair % cells.size()].destination : pair % 15;
    const int sourceType = listed ? cells[pair % cells.size()].source : reader.Next8() % 15;
    TestPixels destination(1 + reader.Next8() % 32, 1 + reader.Next8() % 32, destinationType,
                           reader.Next8() % 5);
    const int sourceWidth = 1 + reader.Next8() % 24, sourceHeight = 1 + reader.Next8() % 24;
    const int sourceBytes = std::max(BytesPerPixelOf(sourceType), 1);
    const int sourcePitch = sourceWidth * sourceBytes + reader.Next8() % 5;
    std::vector<uint8_t> sourcePixels(size_t(sourcePitch) * (sourceHeight - 1) +
                                      size_t(sourceWidth) * sourceBytes);
    for (uint8_t& b : sourcePixels) {
        b = reader.Next8();
    }
    const SurfaceView source{sourcePixels.data(), sourcePitch, sourceWidth,
                             sourceHeight,        sourceType,  reader.Next32()};

    const std::vector<PolygonPoint> destinationPoints = DestinationPolygon(reader);
    const int count = static_cast<int>(destinationPoints.size());
    std::vector<PolygonPoint> sourcePoints;
    for (int i = 0; i < count; ++i) {
        sourcePoints.push_back(
            {SourceCoordinate(reader, sourceWidth), SourceCoordinate(reader, sourceHeight)});
    }
    const RECT clip{reader.Coordinate(), reader.Coordinate(), reader.Coordinate(),
                    reader.Coordinate()};
    PolygonBlitRecord record;
    record.sourcePoints = sourcePoints.data();
    record.destPoints = destinationPoints.data();
    record.clip = reader.Next8() % 4 == 0 ? &clip : nullptr;
    record.sourceEndExclusive = reader.Next8();
    record.count = count;

    const std::vector<uint8_t> before = destination.Bytes();
    RunPolygonBlit(op, source, destination.View(), &record);
    if (!destination.GuardsIntact()) {
        std::abort();
    }
    // Where a pixel may change: inside the clip, the destination and the points' bounding box.
    int64_t left = 0, top = 0, right = destination.Width(), bottom = destination.Height();
    if (record.clip != nullptr) {
        left = std::max<int64_t>(left, clip.left);
        top = std::max<int64_t>(top, clip.top);
        right = std::min<int64_t>(right, clip.right);
        bottom = std::min<int64_t>(bottom, clip.bottom);
    }
    if (!destinationPoints.empty()) {
        int64_t lowX = destinationPoints[0].x, highX = lowX;
        int64_t lowY = destinationPoints[0].y, highY = lowY;
        for (const PolygonPoint& p : destinationPoints) {
            lowX = std::min<int64_t>(lowX, p.x);
            highX = std::max<int64_t>(highX, p.x);
            lowY = std::min<int64_t>(lowY, p.y);
            highY = std::max<int64_t>(highY, p.y);
        }
        left = std::max(left, lowX);
        right = std::min(right, highX + 1);
        top = std::max(top, lowY);
        bottom = std::min(bottom, highY + 1);
    }
    const int bytes = std::max(BytesPerPixelOf(destinationType), 1);
    const std::vector<uint8_t>& after = destination.Bytes();
    for (size_t i = TestPixels::kGuard; i + TestPixels::kGuard < after.size(); ++i) {
        const size_t offset = i - TestPixels::kGuard;
        const int64_t y = offset / destination.Pitch(), x = offset % destination.Pitch() / bytes;
        const bool mayChange = x >= left && x < right && y >= top && y < bottom &&
                               offset % destination.Pitch() < size_t(destination.Width()) * bytes;
        if (!mayChange && after[i] != before[i]) {
            std::abort();
        }
    }
    return 0;
}

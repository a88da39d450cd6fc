/*
 * Turns layouts made for side 0 of the 768-pixel table to sides 1..3 by quarter turns: boxes go
 * through rectangles, rectangles through their two corners, and any other side leaves a point
 * unchanged. IsDragBeyond tells a drag by squared distance.
 */
#include "screens/table/TableGeometry.h"

#include <utility>

namespace {

constexpr int kDragDistanceSquared = 32;

}  // namespace

void RotateTablePoint(int side, int& x, int& y) {
    const int oldX = x;
    const int oldY = y;
    switch (side) {
        case 1:
            x = oldY;
            y = TABLE_SIZE - oldX;
            break;
        case 2:
            x = TABLE_SIZE - oldX;
            y = TABLE_SIZE - oldY;
            break;
        case 3:
            x = TABLE_SIZE - oldY;
            y = oldX;
            break;
        default:
            break;
    }
}

void RotateTableRect(TableRect& rect, int side) {
    RotateTablePoint(side, rect.left, rect.top);
    RotateTablePoint(side, rect.right, rect.bottom);
    // Turned corners can swap order: side 1 takes {0, 0, 100, 50} to corners (0, 768) and (50,
    // 668), reordered to {0, 668, 50, 768}.
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
}

void RotateTableBox(int side, int& x, int& y, int& w, int& h) {
    TableRect rect{x, y, x + w, y + h};
    RotateTableRect(rect, side);
    x = rect.left;
    y = rect.top;
    w = rect.right - rect.left;
    h = rect.bottom - rect.top;
}

bool IsDragBeyond(int ax, int ay, int bx, int by) {
    const int dx = ax - bx;
    const int dy = by - ay;
    // Squared, so no root: points (4, 4) apart give 32, not beyond; (5, 3) apart give 34.
    return dx * dx + dy * dy > kDragDistanceSquared;
}

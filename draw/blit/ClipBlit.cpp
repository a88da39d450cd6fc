/*
 * Fits one blit of a source rectangle onto a destination surface and, when the blit is stretched,
 * works out how to step through the source. The source and clip rectangles are first clamped to
 * their surfaces. The optional size and the anchor then place the drawn rectangle. An unscaled
 * blit is clipped edge by edge, while a stretched one is clipped per axis by StretchAxis, which
 * also yields each axis's starting error term. The result goes into clip with 0 returned; 1 means
 * nothing is left to draw.
 */
#include "draw/blit/ClipBlit.h"

#include <algorithm>

#include "draw/blit/SurfaceView.h"

namespace {

// One axis of a stretch: clips the leading edge and computes the stepping. All products are
// 64-bit, so sizes and positions anywhere in the int32 range cannot overflow.
struct Axis {
    int64_t sourceStart;
    int64_t sourceEnd;
    int64_t destinationStart;
    int64_t destinationEnd;
    // Stays negative while the current source pixel still covers more destination pixels;
    // StretchAxis always leaves it between -destinationSize and -1.
    int64_t error;
};

// Returns false when nothing is left on this axis. Example: source 4 onto destination 8 with 3
// pixels clipped gives error -8+12=4, advance 1, error -4, so drawing starts at source pixel 1,
// matching 3*4/8=1.5 rounded down.
bool StretchAxis(Axis& axis, int64_t sourceSize, int64_t destinationSize, int64_t clipStart,
                 int64_t clipEnd) {
    axis.error = -destinationSize;
    if (clipStart > axis.destinationStart) {
        axis.error += (clipStart - axis.destinationStart) * sourceSize;
        // At exactly 0 the clipped pixels have used up a whole source step too; skipping the
        // advance there would shift an unscaled axis of a stretch by one pixel.
        if (axis.error >= 0) {
            const int64_t advance = axis.error / destinationSize + 1;
            axis.sourceStart += advance;
            axis.error -= advance * destinationSize;
        }
        axis.destinationStart = clipStart;
    }
    // The trailing edge clips only the destination; the source end stays as passed in.
    axis.destinationEnd = std::min(axis.destinationEnd, clipEnd);
    return axis.sourceStart < axis.sourceEnd && axis.destinationStart < axis.destinationEnd;
}

}  // namespace

int ClipBlit(const SurfaceView& destination, const SurfaceView& source,
             const BlitPosition& position, BlitClip& clip) {
    const RECT s = ClampToSize(position.sourceRect, source.width, source.height);
    if (s.left >= s.right || s.top >= s.bottom) {
        return 1;
    }
    // Sizes are taken in 64 bits so that the anchor and clip arithmetic below stays in range.
    const int64_t sw = int64_t{s.right} - s.left;
    const int64_t sh = int64_t{s.bottom} - s.top;

    int64_t x = 0, y = 0;
    if (position.point != nullptr) {
        x = position.point[0];
        y = position.point[1];
    }
    // Without a size the destination takes the clamped source size, which selects the unscaled
    // path.
    int64_t dw = sw, dh = sh;
    if (position.size != nullptr) {
        dw = position.size[0];
        dh = position.size[1];
    }
    // A zero or negative size would make the stepping divide by zero or walk backwards.
    if (dw <= 0 || dh <= 0) {
        return 1;
    }

    // Centring subtracts half the size rounded down, e.g. dw 5 moves x left by 2; any other anchor
    // value leaves the point as the top-left corner.
    switch (position.anchor) {
        case ANCHOR_TOP_CENTRE:
            x -= dw >> 1;
            break;
        case ANCHOR_TOP_RIGHT:
            x -= dw;
            break;
        case ANCHOR_MIDDLE_LEFT:
            y -= dh >> 1;
            break;
        case ANCHOR_CENTRE:
            x -= dw >> 1;
            y -= dh >> 1;
            break;
        case ANCHOR_MIDDLE_RIGHT:
            x -= dw;
            y -= dh >> 1;
            break;
        case ANCHOR_BOTTOM_LEFT:
            y -= dh;
            break;
        case ANCHOR_BOTTOM_CENTRE:
            x -= dw >> 1;
            y -= dh;
            break;
        case ANCHOR_BOTTOM_RIGHT:
            x -= dw;
            y -= dh;
            break;
        default:
            break;
    }

    // The clamped clip is stored before the later early returns.
    const RECT c = ClampToSize(position.clipRect, destination.width, destination.height);
    clip.clip = c;

    // Each edge crossing the clip moves the matching source edge by the same amount, e.g. x at -3
    // with a clip left of 0 starts the source 3 pixels further right.
    if (dw == sw && dh == sh) {
        clip.noScale = 1;
        int64_t sl = s.left, st = s.top, sr = s.right, sb = s.bottom;
        int64_t dl = x, dt = y, dr = x + sw, db = y + sh;
        if (c.left > dl) {
            sl += c.left - dl;
            dl = c.left;
        }
        if (c.top > dt) {
            st += c.top - dt;
            dt = c.top;
        }
        if (dr > c.right) {
            sr -= dr - c.right;
            dr = c.right;
        }
        if (db > c.bottom) {
            sb -= db - c.bottom;
            db = c.bottom;
        }
        if (sl >= sr || st >= sb) {
            return 1;
        }
        // Every value now lies inside one of the two surfaces.
        clip.source = {static_cast<int32_t>(sl), static_cast<int32_t>(st), static_cast<int32_t>(sr),
                       static_cast<int32_t>(sb)};
        clip.destination = {static_cast<int32_t>(dl), static_cast<int32_t>(dt),
                            static_cast<int32_t>(dr), static_cast<int32_t>(db)};
        return 0;
    }

    clip.noScale = 0;
    Axis h{s.left, s.right, x, x + dw, 0};
    Axis v{s.top, s.bottom, y, y + dh, 0};
    if (!StretchAxis(h, sw, dw, c.left, c.right) || !StretchAxis(v, sh, dh, c.top, c.bottom)) {
        return 1;
    }
    // Only the leading edges move; the source keeps its clamped right and bottom.
    clip.source = {static_cast<int32_t>(h.sourceStart), static_cast<int32_t>(v.sourceStart),
                   s.right, s.bottom};
    clip.destination = {
        static_cast<int32_t>(h.destinationStart), static_cast<int32_t>(v.destinationStart),
        static_cast<int32_t>(h.destinationEnd), static_cast<int32_t>(v.destinationEnd)};
    // Each axis's step splits sw/dw into a whole part and a remainder, e.g. sw 10 and dw 4 give
    // step 2 and remainder 2; the error start is one below the error that StretchAxis left.
    clip.xDivisor = static_cast<int32_t>(dw);
    clip.xWholeStep = static_cast<int32_t>(sw / dw);
    clip.xRemainder = static_cast<int32_t>(sw - dw * (sw / dw));
    clip.xErrorStart = static_cast<int32_t>(h.error - 1);
    clip.yDivisor = static_cast<int32_t>(dh);
    clip.yWholeStep = static_cast<int32_t>(sh / dh);
    clip.yRemainder = static_cast<int32_t>(sh - dh * (sh / dh));
    clip.yErrorStart = static_cast<int32_t>(v.error - 1);
    return 0;
}

#pragma once

#include <cstdint>

#include "draw/blit/Rect.h"

struct SurfaceView;

// Where a blit goes; every pointer may be null (see each field).
struct BlitPosition {
    const int32_t* point = nullptr;    // destination x, y; null for (0, 0)
    const int32_t* size = nullptr;     // destination w, h; null for the source rectangle's size
    const RECT* sourceRect = nullptr;  // null for the whole source
    const RECT* clipRect = nullptr;    // destination clip; null for the whole destination
    int32_t anchor = 0;                // BlitAnchor: which point of the rectangle `point` names
};

// Which point of the destination rectangle the destination point names.
enum BlitAnchor : int32_t {
    ANCHOR_TOP_LEFT = 0,
    ANCHOR_TOP_CENTRE = 1,
    ANCHOR_TOP_RIGHT = 2,
    ANCHOR_MIDDLE_LEFT = 3,
    ANCHOR_CENTRE = 4,
    ANCHOR_MIDDLE_RIGHT = 5,
    ANCHOR_BOTTOM_LEFT = 6,
    ANCHOR_BOTTOM_CENTRE = 7,
    ANCHOR_BOTTOM_RIGHT = 8,
};

// The clipped blit. The stepping fields are set for a stretch only: walking the destination,
// the error grows by the remainder before each pixel (row); at 0 or more the source moves one
// extra pixel (row) before the read and the error drops by the divisor; after each pixel (row)
// the source moves by the whole step.
struct BlitClip {
    uint8_t noScale;
    RECT source;
    RECT destination;
    RECT clip;
    int32_t xErrorStart;
    int32_t xRemainder;
    int32_t xDivisor;
    int32_t xWholeStep;
    int32_t yErrorStart;
    int32_t yRemainder;
    int32_t yDivisor;
    int32_t yWholeStep;
};

// Resolves and clips a blit: 0 with clip filled, 1 when nothing is left to draw.
// Reads only the sizes of the two surfaces.
int ClipBlit(const SurfaceView& destination, const SurfaceView& source,
             const BlitPosition& position, BlitClip& clip);

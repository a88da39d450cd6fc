#pragma once

#include <cstdint>

#include "draw/blit/Rect.h"

class CSurfaceBase;
class CSurfaceInfo;

// A source polygon of a plane mapped onto a destination polygon.
struct PolygonRecord {
    const int32_t* sourcePoints = nullptr;       // count pairs x, y
    const int32_t* destinationPoints = nullptr;  // count pairs x, y
    const RECT* clip = nullptr;                  // null: the whole destination
    int32_t inclusiveEdges = 0;                  // edge ends belong to the polygon
    int32_t count = 0;
};

// The polygon-mapped blit: operation 0 copies, 1 skips the source's colour key, 10 blends by
// the source's alpha. 1 for any other operation or a surface that cannot be locked, 2 for a
// pair of surface types without a routine, 0 when done.
int PolygonBlit(CSurfaceInfo* destination, int op, CSurfaceBase* source, PolygonRecord* polygon,
                void* parameter);

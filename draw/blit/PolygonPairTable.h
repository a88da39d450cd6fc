#pragma once

#include <cstdint>
#include <span>

#include "draw/blit/PolygonScan.h"
#include "draw/blit/SurfaceView.h"

// Which polygon routine serves which (operation, destination type, source type) key. The three
// operations of the polygon blit (Copy, ColorKey and AlphaBlend) accept the same pairs; the pairs
// are listed once, as data, with the routine of each operation.

// A routine behind its forwarding function: key is the source's colour key in the source's raw
// form, read by the ColorKey routines only. -1 without a record, else 0.
using PolygonRoutine = int (*)(const SurfaceView& source, const SurfaceView& destination,
                               uint32_t key, const PolygonBlitRecord* record);

struct PolygonCell {
    int32_t destination;
    int32_t source;
    PolygonRoutine copy;
    PolygonRoutine colorKey;
    PolygonRoutine alphaBlend;
};

// Every pair with routines, in the order of the list.
std::span<const PolygonCell> PolygonCells();

// Whether the polygon blit accepts the operation: Copy, ColorKey and AlphaBlend.
bool IsPolygonOp(int op);

// The routine of (op, destination, source); null for a key outside the list.
PolygonRoutine FindPolygonRoutine(int op, int destination, int source);

// The choice of the polygon blit once both surfaces are locked, for an op it accepts: runs the
// routine of the pair (ColorKey with the source's key put into the source's form) and returns 0
// whatever it returned; 0 without drawing for a pair of one type that has no routine (Palette8,
// the codes without pixels); 2 for a pair of two types without a routine.
int RunPolygonBlit(int op, const SurfaceView& source, const SurfaceView& destination,
                   const PolygonBlitRecord* record);

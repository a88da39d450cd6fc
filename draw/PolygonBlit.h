#pragma once

#include "draw/blit/PolygonScan.h"

class CSurfaceBase;
class CSurfaceInfo;

// The polygon-mapped blit: operation 0 copies, 1 skips the source's colour key, 10 blends by
// the source's alpha. 1 for any other operation or a surface that cannot be locked, 2 for a
// pair of surface types without a routine, 0 when done (also without a record, or for a pair of
// one type without a routine, where nothing is drawn). The parameter is not read.
int PolygonBlit(CSurfaceInfo* destination, int op, CSurfaceBase* source,
                const PolygonBlitRecord* polygon, void* parameter);

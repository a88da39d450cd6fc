#pragma once

#include <cstdint>

#include "draw/blit/BlitRecords.h"
#include "draw/blit/SurfaceType.h"

// Which routine serves which (operation, destination type, source type) cell. Every cell of
// every operation is listed once, as data, and the lookup tables are built from the lists.

struct BlitCell {
    int32_t destination;
    int32_t source;
    BlitRoutine routine;
    // The routine for a processor without MMX, where the cell has an MMX form; else null.
    BlitRoutine withoutMmx = nullptr;
};

// The cells of one operation as a lookup table.
struct BlitCellTable {
    bool listed[kSurfaceTypeCount][kSurfaceTypeCount];
    BlitRoutine routine[kSurfaceTypeCount][kSurfaceTypeCount];
    BlitRoutine withoutMmx[kSurfaceTypeCount][kSurfaceTypeCount];
};

// The cell of (op, destination, source): listed is false outside the lists (and for type codes
// outside 0..13); the routines as in BlitCell.
struct BlitCellLookup {
    bool listed;
    BlitRoutine routine;
    BlitRoutine withoutMmx;
};
BlitCellLookup FindBlitCell(int op, int destination, int source);

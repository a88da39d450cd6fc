#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "draw/blit/BlitPairTable.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ClipBlit.h"
#include "draw/blit/SurfaceView.h"
#include "tests/draw/blit/TestPixels.h"

// Runs a routine of the pair table's cell as the effect blit does once both surfaces are
// locked: with the source's key and the low bytes of the rates. -1 (and a test failure) when
// the cell has no routine.
inline int BlitWith(BlitRoutine routine, TestPixels& destination, TestPixels& source,
                    BlitPosition& position, uint8_t rate = 0, uint8_t rate2 = 0) {
    if (routine == nullptr) {
        ADD_FAILURE() << "no routine for " << TypeName(destination.Type()) << " <- "
                      << TypeName(source.Type());
        return -1;
    }
    BlitArguments arguments;
    arguments.key = SourceKeyPixel(source.View());
    arguments.rate = rate;
    arguments.rate2 = rate2;
    return routine(source.View(), destination.View(), arguments, &position);
}

inline int BlitCell(BlitEffect op, TestPixels& destination, TestPixels& source,
                    BlitPosition& position, uint8_t rate = 0, uint8_t rate2 = 0) {
    const BlitCellLookup cell =
        FindBlitCell(static_cast<int>(op), destination.Type(), source.Type());
    return BlitWith(cell.routine, destination, source, position, rate, rate2);
}

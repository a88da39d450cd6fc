#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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

// The source columns (or rows, when vertical) that a routine reads for each destination
// column of a stretch of a line of sourceLength pixels onto destinationLength: source pixel i
// holds 10 * (i + 1) in its first byte, read back as v + 1 = 10 * (i + 1), which also holds for
// a blend at full rate that shows v as v - 1.
inline std::vector<int> StretchedSamples(BlitRoutine routine, int type, int sourceLength,
                                         int destinationLength, bool vertical, uint8_t rate) {
    const int sw = vertical ? 1 : sourceLength, sh = vertical ? sourceLength : 1;
    const int dw = vertical ? 1 : destinationLength, dh = vertical ? destinationLength : 1;
    TestPixels source(sw, sh, type, 2), destination(dw, dh, type, 2);
    for (int i = 0; i < sourceLength; ++i) {
        uint8_t* p = vertical ? source.Pixel(0, i) : source.Pixel(i, 0);
        std::fill(p, p + BytesPerPixelOf(type), 0);
        p[0] = static_cast<uint8_t>(10 * (i + 1));
    }
    const int32_t size[2] = {dw, dh};
    BlitPosition position;
    position.size = size;
    EXPECT_EQ(BlitWith(routine, destination, source, position, rate), 0);
    std::vector<int> samples;
    for (int i = 0; i < destinationLength; ++i) {
        const int v = (vertical ? destination.Pixel(0, i) : destination.Pixel(i, 0))[0];
        samples.push_back((v + 1) / 10 - 1);
    }
    return samples;
}

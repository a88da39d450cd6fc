// Blits with any geometry (points, sizes and rectangles anywhere in the int32 range) and any
// pair of surface types between small surfaces; the sanitizers catch any access outside the
// pixels, and the bytes around each destination must stay as they were.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/SurfaceInfo.h"
#include "draw/blit/BlendTables.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ClipBlit.h"
#include "fuzz/draw/FuzzReader.h"
#include "tests/draw/TestSurface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool built = (BuildBlendTables(), true);
    (void)built;
    FuzzReader reader(data, size);
    const int op = reader.Next8() % 19;
    const int destinationType = reader.Next8() % 15;
    const int sourceType = reader.Next8() % 15;
    TestSurface destination(1 + reader.Next8() % 24, 1 + reader.Next8() % 12, destinationType,
                            reader.Next8() % 5);
    TestSurface source(1 + reader.Next8() % 24, 1 + reader.Next8() % 12, sourceType,
                       reader.Next8() % 5);
    std::vector<uint8_t>& sourceBytes = source.Bytes();
    for (size_t i = TestSurface::kGuard; i + TestSurface::kGuard < sourceBytes.size(); ++i) {
        sourceBytes[i] = reader.Next8();
    }
    const uint8_t present = reader.Next8();
    int32_t point[2] = {reader.Coordinate(), reader.Coordinate()};
    int32_t extent[2] = {reader.Coordinate(), reader.Coordinate()};
    RECT sourceRect{reader.Coordinate(), reader.Coordinate(), reader.Coordinate(),
                    reader.Coordinate()};
    RECT clipRect{reader.Coordinate(), reader.Coordinate(), reader.Coordinate(),
                  reader.Coordinate()};
    BlitPosition position;
    position.point = (present & 1) ? point : nullptr;
    position.size = (present & 2) ? extent : nullptr;
    position.sourceRect = (present & 4) ? &sourceRect : nullptr;
    position.clipRect = (present & 8) ? &clipRect : nullptr;
    position.anchor = static_cast<int32_t>(reader.Next32());
    source->SetColorKey(reader.Next32());
    EffectRates rates{static_cast<int32_t>(reader.Next32()), static_cast<int32_t>(reader.Next32())};
    destination->EffectBlit(op, &source.Info(), &position, &rates);
    if (!destination.GuardsIntact() || destination->IsLocked() || source->IsLocked()) {
        std::abort();
    }
    return 0;
}

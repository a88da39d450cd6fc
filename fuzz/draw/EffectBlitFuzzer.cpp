// Blits with any operation, any rates and any geometry (points, sizes and rectangles anywhere in
// the int32 range) between small surfaces of any pair of types; the sanitizers catch any access
// outside the pixels, the bytes around each destination must stay as they were, and the fast
// rows must write exactly what the generic per-pixel path writes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/SurfaceInfo.h"
#include "draw/blit/BlendTables.h"
#include "draw/blit/BlitLoop.h"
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
    const std::vector<uint8_t> before = destination.Bytes();
    SetGenericBlitOnly(false);
    const int fast = destination->EffectBlit(op, &source.Info(), &position, &rates);
    const std::vector<uint8_t> fastBytes = destination.Bytes();
    std::copy(before.begin(), before.end(), destination.Bytes().begin());
    SetGenericBlitOnly(true);
    const int generic = destination->EffectBlit(op, &source.Info(), &position, &rates);
    SetGenericBlitOnly(false);
    if (!destination.GuardsIntact() || destination->IsLocked() || source->IsLocked() ||
        fast != generic || destination.Bytes() != fastBytes) {
        std::abort();
    }
    return 0;
}

#include "draw/PolygonBlit.h"

#include "draw/FastPlane.h"
#include "draw/SurfaceInfo.h"
#include "draw/blit/BlitRecords.h"

int PolygonBlit(CSurfaceInfo* destination, int op, CSurfaceBase* source, PolygonRecord*, void*) {
    if (op != static_cast<int>(BlitEffect::Copy) && op != static_cast<int>(BlitEffect::ColorKey) &&
        op != static_cast<int>(BlitEffect::AlphaBlend)) {
        return 1;
    }
    CSurfaceInfo* from = source != nullptr ? source->GetSurfaceInfo() : nullptr;
    if (destination == nullptr || from == nullptr || destination->Lock() != 0) {
        return 1;
    }
    SurfaceLockGuard destinationGuard(destination);
    if (from->Lock() != 0) {
        return 1;
    }
    SurfaceLockGuard sourceGuard(from);
    // No pair of surface types has a polygon routine yet.
    return 2;
}

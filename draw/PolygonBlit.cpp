/*
 * Checks the operation and both surfaces, locks the destination and then the source, and passes
 * both views with the record to RunPolygonBlit; an unknown operation, a null surface or a failed
 * lock gives 1.
 */
#include "draw/PolygonBlit.h"

#include "draw/FastPlane.h"
#include "draw/SurfaceInfo.h"
#include "draw/blit/PolygonPairTable.h"

int PolygonBlit(CSurfaceInfo* destination, int op, CSurfaceBase* source,
                const PolygonBlitRecord* polygon, void*) {
    if (!IsPolygonOp(op)) {
        return 1;
    }
    CSurfaceInfo* from = source != nullptr ? source->GetSurfaceInfo() : nullptr;
    // Short-circuiting means the destination is locked only once both surfaces are known.
    if (destination == nullptr || from == nullptr || destination->Lock() != 0) {
        return 1;
    }
    SurfaceLockGuard destinationGuard(destination);
    // The destination guard already exists here, so returning on a failed source lock still leaves
    // it to that guard.
    if (from->Lock() != 0) {
        return 1;
    }
    SurfaceLockGuard sourceGuard(from);
    return RunPolygonBlit(op, from->GetView(), destination->GetView(), polygon);
}

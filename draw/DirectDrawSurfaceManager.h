#pragma once

#include <cstdint>

// The pixel format a presenter reports for a screen surface.
struct SurfacePixelFormat {
    bool described;  // false when the surface's description could not be read
    int bitCount;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
};

class CDirectDrawSurfaceManager {
public:
    // The SurfaceType of a screen surface: -1 for none, 0 when it cannot be described, 1 for an
    // unrecognised format (both with a message to the error output).
    static int GetSurfaceType(const SurfacePixelFormat* format);
};

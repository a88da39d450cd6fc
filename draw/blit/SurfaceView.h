#pragma once

#include <cstdint>

#include "draw/blit/SurfaceType.h"

// The pixels of a surface as the blit routines see them. The drawing layer's surfaces hand one
// down for each blit; it owns nothing, and the routines write through pixels even when the view
// itself is const.
struct SurfaceView {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;  // bytes from one row to the next
    int32_t width = 0;
    int32_t height = 0;
    int32_t type = SURFACE_NONE;  // SurfaceType
    uint32_t colorKey = 0;        // 0xAARRGGBB
};

// The view's colour key in the raw form of its own pixel format (the key a keyed blit compares
// source pixels with); 0 for a type without a colour format.
uint32_t SourceKeyPixel(const SurfaceView& source);

#pragma once

#include <cstdint>

#include "draw/blit/Rect.h"

class CSurfaceInfo;

// The in-place effects of CSurfaceInfo::Effect, with the meaning of its parameter pointer.
enum class PlaneEffectOp : int32_t {
    Fill = 0,      // parameter ignored; the surface's fill colour
    Fade = 1,      // first byte of the parameter: the rate 0..255
    AddColor = 2,  // uint32 colour 0xAARRGGBB
    SubColor = 3,  // uint32 colour 0xAARRGGBB
    Negate = 4,    // parameter ignored
    Mosaic = 5,    // int32 block size, 1 or more
};

// Lock the surface (nonzero: 1), change the clamped rectangle (null: everything), unlock, 0.
// A type without a worker changes nothing and gives 0.
int FadeSurface(CSurfaceInfo* info, const RECT* rect, uint8_t rate);
int NegateSurface(CSurfaceInfo* info, const RECT* rect);
// A block size below 1 cannot tile the rectangle and is refused with 1.
int MosaicSurface(CSurfaceInfo* info, const RECT* rect, int32_t blockSize);

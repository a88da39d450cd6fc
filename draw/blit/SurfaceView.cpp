/*
 * Gets the raw colour key by dispatching on the view's type to that format's Key conversion.
 */
#include "draw/blit/SurfaceView.h"

#include "draw/blit/PixelFormat.h"

uint32_t SourceKeyPixel(const SurfaceView& source) {
    uint32_t key = 0;
    WithColourFormat(source.type,
                     [&](auto format) { key = decltype(format)::Key(source.colorKey); });
    return key;
}

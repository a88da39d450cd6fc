/*
 * Out-of-line forms of the constexpr 16-bit packers that write through a pointer.
 */
#include "draw/blit/SurfaceType.h"

void PackRGB565(uint16_t* out, uint8_t r, uint8_t g, uint8_t b) {
    *out = Pack565(r, g, b);
}

void PackRGB555(uint16_t* out, uint8_t r, uint8_t g, uint8_t b) {
    *out = Pack555(r, g, b);
}

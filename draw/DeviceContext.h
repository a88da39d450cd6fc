#pragma once

#include <cstdint>

// What text and pictures that the engine cannot blit itself are drawn into, in place of a
// system device context: the rows of a 24-bit (B, G, R) or 32-bit (B, G, R, X) surface.
struct DeviceContext {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
};

using HDC = DeviceContext*;

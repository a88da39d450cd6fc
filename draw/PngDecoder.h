#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/image/PictureLimits.h"

// PNG through libpng, from a buffer. The signature is taken as read (the loader accepts a
// second, masked signature), so reading starts at byte 8.

// The picture's size from the chunks before its pixel data: 0; 1 when the header cannot be
// read or the size does not fit the limits.
int ReadPngSize(const uint8_t* data, size_t size, const platform::PictureLimits& limits, int& width,
                int& height);

// Decodes into width x height x 4 bytes of B, G, R, A rows (alpha 255 where the picture has
// none): palette and low-depth grey expanded, transparency chunks made alpha, 16-bit
// channels reduced, grey made RGB. 0; 1 on any error or a size other than the one given;
// PNG_CALLED_OFF when its work was called off (platform::IsWorkCalledOff), part way.
inline constexpr int PNG_CALLED_OFF = 2;
int DecodePngPixels(const uint8_t* data, size_t size, int width, int height, uint8_t* pixels);

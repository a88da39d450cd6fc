#pragma once

#include <cstddef>
#include <cstdint>

// PNG through libpng, from a buffer. The signature is taken as read (the loader accepts a
// second, masked signature), so reading starts at byte 8.

// The picture's size: 0; 1 when the header cannot be read or a side exceeds maxSide.
int ReadPngSize(const uint8_t* data, size_t size, int maxSide, int& width, int& height);

// Decodes into width x height x 4 bytes of B, G, R, A rows (alpha 255 where the picture has
// none): palette and low-depth grey expanded, transparency chunks made alpha, 16-bit
// channels reduced, grey made RGB. 0; 1 on any error or a size other than the one given.
int DecodePngPixels(const uint8_t* data, size_t size, int width, int height, uint8_t* pixels);

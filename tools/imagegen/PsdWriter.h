#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes a flat 8-bit RGB + alpha Photoshop file (no layers, PackBits rows).
// Pixels are straight (not premultiplied) RGBA, row by row from the top.
struct CRgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4: R, G, B, A
};

// One PackBits-compressed row: runs of 3..128 equal bytes become a repeat,
// the rest literal groups of at most 128 bytes.
std::vector<std::uint8_t> PackBitsRow(const std::uint8_t* row, int length);

// The whole file in memory.
std::vector<std::uint8_t> EncodePsd(const CRgbaImage& image);

// 0 on success, 1 when the file cannot be written.
int WritePsd(const std::string& path, const CRgbaImage& image);

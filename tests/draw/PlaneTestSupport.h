/*
 * Helpers for tests of 32-bit planes: PlanePixels copies a plane's pixels out row by row, leaving
 * pitch padding behind, SetPixel writes one value in place, and ReadBytes and ReadWords load a
 * whole file.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "draw/FastPlane.h"
#include "platform/Files.h"
#include "tests/platform/SourceTree.h"

// The pixels of a 32-bit plane as 0xAARRGGBB values, row by row; empty without pixels.
inline std::vector<uint32_t> PlanePixels(CFastPlane& plane) {
    CSurfaceInfo* info = plane.GetSurfaceInfo();
    std::vector<uint32_t> pixels;
    if (!info->IsValid() || info->GetBytesPerPixel() != 4) return pixels;
    const int w = info->GetWidth(), h = info->GetHeight();
    pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // Each row copies w * 4 bytes, but the source steps by pitch, so padding is skipped.
        std::memcpy(pixels.data() + static_cast<size_t>(y) * w,
                    info->GetPixels() + static_cast<ptrdiff_t>(y) * info->GetPitch(),
                    static_cast<size_t>(w) * 4);
    }
    return pixels;
}

inline void SetPixel(CFastPlane& plane, int x, int y, uint32_t v) {
    CSurfaceInfo* info = plane.GetSurfaceInfo();
    // x and y must lie in the plane, and its pixels must be four bytes wide.
    std::memcpy(info->GetPixels() + static_cast<ptrdiff_t>(y) * info->GetPitch() + x * 4, &v, 4);
}

inline std::vector<uint8_t> ReadBytes(const std::string& nativePath) {
    std::ifstream in(nativePath, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// Little-endian 32-bit values of a file.
inline std::vector<uint32_t> ReadWords(const std::string& nativePath) {
    const std::vector<uint8_t> bytes = ReadBytes(nativePath);
    // Up to three trailing bytes short of a whole value are dropped.
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Writes 0xAARRGGBB pixels, row by row, as a PNG file at a system path (RGBA when alpha is
// kept, else RGB): frame dumps and picture samples. False when the file cannot be written.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height,
              bool keepAlpha);

}  // namespace platform

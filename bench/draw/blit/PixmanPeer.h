#pragma once

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <vector>

// pixman as the peer of a benchmark: 32-bit ARGB images over pixels of ours.

using PixmanImage = std::unique_ptr<pixman_image_t, decltype(&pixman_image_unref)>;

// An image over the 32-bit pixels; it lives no longer than they do.
inline PixmanImage WrapPixels(std::vector<uint8_t>& pixels, int width, int height,
                              pixman_format_code_t format = PIXMAN_a8r8g8b8) {
    return PixmanImage(
        pixman_image_create_bits(format, width, height,
                                 reinterpret_cast<uint32_t*>(pixels.data()), width * 4),
        &pixman_image_unref);
}

// Straight-alpha pixels as pixman takes them: each colour byte times its pixel's alpha, to the
// nearest.
inline std::vector<uint8_t> Premultiplied(const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> result = pixels;
    for (size_t i = 0; i < result.size(); i += 4) {
        const int alpha = result[i + 3];
        for (size_t c = i; c < i + 3; ++c) {
            result[c] = static_cast<uint8_t>((result[c] * alpha + 127) / 255);
        }
    }
    return result;
}

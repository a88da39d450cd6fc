#pragma once

#include <cstdint>

namespace platform {

// The largest picture a decoder takes. Every decoder checks it against the sizes in the
// header before it takes any memory for pixels, so a small file cannot ask for a huge one.
struct PictureLimits {
    int64_t maxSide;
    int64_t maxPixels;

    bool Fits(int64_t width, int64_t height) const {
        return width > 0 && height > 0 && width <= maxSide && height <= maxSide &&
               width * height <= maxPixels;
    }
};

}  // namespace platform

#pragma once

#include <algorithm>
#include <cstdint>

// Rectangle of the drawing code: right and bottom are exclusive.
struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct SIZE {
    int32_t cx;
    int32_t cy;
};

// rect (null: the whole width x height area) with its edges pulled inside that area. The edges
// are not ordered: a width or height of 0 or less is empty.
inline RECT ClampToSize(const RECT* rect, int32_t width, int32_t height) {
    RECT r = rect != nullptr ? *rect : RECT{0, 0, width, height};
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width);
    r.bottom = std::min(r.bottom, height);
    return r;
}

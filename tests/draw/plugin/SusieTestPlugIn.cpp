// A picture plug-in for the loader tests. It takes files that start with "QZTPIC", then the
// width and height as bytes, and draws them as a 24-bit bitmap whose pixel (x, y) is
// (red x * 40, green y * 60, blue 200). Files that start with "QZTBIG", then the width and
// height as little-endian 32-bit values, only tell their size: they are never drawn.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "draw/ImageLoader.h"

namespace {

bool Ours(const void* data) {
    return std::memcmp(data, "QZTPIC", 6) == 0;
}

bool OursBig(const void* data) {
    return std::memcmp(data, "QZTBIG", 6) == 0;
}

int32_t Get32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Put32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int IsSupported(const char*, const void* head) {
    return Ours(head) || OursBig(head) ? 1 : 0;
}

__attribute__((visibility("default"))) int GetPictureInfo(const void* buffer, long length, unsigned,
                                                          SusiePictureInfo* info) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    if (length >= 14 && OursBig(buffer)) {
        *info = SusiePictureInfo{0, 0, Get32(p + 6), Get32(p + 10), 0, 0, 24, nullptr};
        return 0;
    }
    if (length < 8 || !Ours(buffer)) return 1;
    *info = SusiePictureInfo{0, 0, p[6], p[7], 0, 0, 24, nullptr};
    return 0;
}

__attribute__((visibility("default"))) int GetPicture(const void* buffer, long length, unsigned,
                                                      void** header, void** bits, void*, long) {
    if (length < 8 || !Ours(buffer)) return 1;
    const auto* p = static_cast<const uint8_t*>(buffer);
    const int w = p[6], h = p[7];
    const int row = (w * 3 + 3) & ~3;
    auto* info = static_cast<uint8_t*>(std::calloc(40, 1));
    auto* pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(row) * h, 1));
    Put32(info, 40);
    Put32(info + 4, static_cast<uint32_t>(w));
    Put32(info + 8, static_cast<uint32_t>(h));
    info[12] = 1;
    info[14] = 24;
    for (int y = 0; y < h; ++y) {
        // Bottom-up rows.
        uint8_t* out = pixels + static_cast<size_t>(h - 1 - y) * row;
        for (int x = 0; x < w; ++x) {
            out[x * 3] = 200;
            out[x * 3 + 1] = static_cast<uint8_t>(y * 60);
            out[x * 3 + 2] = static_cast<uint8_t>(x * 40);
        }
    }
    *header = info;
    *bits = pixels;
    return 0;
}

}  // extern "C"

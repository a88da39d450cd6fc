#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Picture formats the system's libraries decode for the program: JPEG and GIF (the first
// frame).
enum SystemPictureResult {
    PICTURE_OK = 0,
    PICTURE_UNKNOWN = 1,  // not a format of this layer
    PICTURE_DAMAGED = 2,  // truncated or corrupt
    PICTURE_TOO_LARGE = 3,
};

struct SystemPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width x height x 4 bytes: B, G, R, A
};

// True when the bytes begin like a picture of this layer.
bool IsSystemPicture(const uint8_t* data, size_t size);
// Decodes a whole picture; sides above maxSide are refused before any pixel memory is taken.
SystemPictureResult DecodeSystemPicture(const uint8_t* data, size_t size, int maxSide,
                                        SystemPicture& picture);

}  // namespace platform

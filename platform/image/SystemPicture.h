#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/PixelTarget.h"
#include "platform/image/PictureLimits.h"

namespace platform {

// Picture formats the system's libraries decode for the program: JPEG and GIF (the first
// frame).
enum SystemPictureResult {
    PICTURE_OK = 0,
    PICTURE_UNKNOWN = 1,  // not a format of this layer
    PICTURE_DAMAGED = 2,  // truncated or corrupt
    PICTURE_TOO_LARGE = 3,
    PICTURE_BAD_TARGET = 4,  // a target of neither 24 nor 32 bits
    PICTURE_CALLED_OFF = 5,  // its work was called off (IsWorkCalledOff) part way
};

// True when the bytes begin like a picture of this layer.
bool IsSystemPicture(const uint8_t* data, size_t size);

// The picture's size from its headers alone: nothing is decoded and no pixel memory is taken.
// PICTURE_TOO_LARGE when the picture (or a GIF's first frame) does not fit the limits.
SystemPictureResult ReadSystemPictureSize(const uint8_t* data, size_t size,
                                          const PictureLimits& limits, int& width, int& height);

// Decodes the picture row by row straight into the target's rows (24 or 32 bits, B, G, R; a
// fourth byte is left as it is), clipped to the target; what a GIF leaves transparent keeps
// what is under it. Besides the target only one row is held. Entropy data that ends before
// the picture does makes it damaged, so a huge picture is not decoded from nothing. Whether
// the work is called off is looked at between rows (and between a JPEG's scans).
SystemPictureResult DrawSystemPicture(const uint8_t* data, size_t size, const PictureLimits& limits,
                                      const PixelTarget& target);

}  // namespace platform

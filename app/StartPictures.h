#pragma once

#include <cstddef>
#include <cstdint>

// The start pictures built into the program (PNG): number 150, 440 x 280, shown while the
// trainer boots, and 158, 192 x 96, for a run that replays a record file.
inline constexpr int kStartPicture = 150;
inline constexpr int kStartPictureRecord = 158;

struct StartPicture {
    const uint8_t* data;
    size_t size;
};

// The picture of the number; no data for any other number.
StartPicture FindStartPicture(int number);

#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "draw/SurfaceInfo.h"
#include "draw/blit/SurfaceType.h"

// A surface over a heap buffer with guard bytes before the first row and after the last, and
// a pitch that may exceed the row, so tests can check that nothing outside the pixels moves.
class TestSurface {
public:
    static constexpr int kGuard = 32;
    static constexpr uint8_t kGuardByte = 0xA5;

    TestSurface(int width, int height, int type, int extraPitch = 0)
        : width_(width), height_(height), type_(type) {
        const int bytes = BytesPerPixelOf(type) > 0 ? BytesPerPixelOf(type) : 4;
        pitch_ = width * bytes + extraPitch;
        buffer_.assign(static_cast<size_t>(pitch_) * height + 2 * kGuard, kGuardByte);
        info_.SetMemory(buffer_.data() + kGuard, pitch_, SIZE{width, height}, type);
    }

    CSurfaceInfo& Info() { return info_; }
    CSurfaceInfo* operator->() { return &info_; }
    uint8_t* Pixel(int x, int y) {
        return buffer_.data() + kGuard + static_cast<size_t>(y) * pitch_ +
               static_cast<size_t>(x) * BytesPerPixelOf(type_);
    }
    // Every byte, guards and pitch padding included.
    std::vector<uint8_t>& Bytes() { return buffer_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Pitch() const { return pitch_; }
    int Type() const { return type_; }

    void FillRandom(std::mt19937& random) {
        for (int y = 0; y < height_; ++y) {
            for (int i = 0; i < width_ * BytesPerPixelOf(type_); ++i) {
                Pixel(0, y)[i] = static_cast<uint8_t>(random());
            }
        }
    }

    bool GuardsIntact() const {
        for (int i = 0; i < kGuard; ++i) {
            if (buffer_[i] != kGuardByte || buffer_[buffer_.size() - 1 - i] != kGuardByte) {
                return false;
            }
        }
        return true;
    }

private:
    int width_;
    int height_;
    int type_;
    int pitch_;
    std::vector<uint8_t> buffer_;
    CSurfaceInfo info_;
};

// Every type with pixels of a colour format (all but Palette8).
inline constexpr int kColourTypes[] = {RGB565,   RGB555,   RGB888,   BGR888,   XRGB8888,
                                       XBGR8888, ARGB4565, ARGB4555, ARGB8888, ABGR8888};

// The type names for messages.
inline const char* TypeName(int type) {
    static const char* const kNames[] = {
        "None",     "Unrecognised", "Palette8", "RGB565",   "RGB555",   "RGB888",   "BGR888",
        "XRGB8888", "XBGR8888",     "Type9",    "ARGB4565", "ARGB4555", "ARGB8888", "ABGR8888"};
    return type >= 0 && type < 14 ? kNames[type] : "Other";
}

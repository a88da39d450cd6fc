#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "draw/blit/SurfaceType.h"
#include "draw/blit/SurfaceView.h"

// Pixels over a heap buffer with guard bytes before the first row and after the last, and a
// pitch that may exceed the row, so tests can check that nothing outside the pixels moves.
// Without guards the buffer ends at the last pixel's last byte, so that the address sanitizer
// reports any access past it.
class TestPixels {
public:
    static constexpr int kGuard = 32;
    static constexpr uint8_t kGuardByte = 0xA5;
    enum class Guards { AROUND, NONE };

    TestPixels(int width, int height, int type, int extraPitch = 0, Guards guards = Guards::AROUND)
        : m_guard(guards == Guards::AROUND ? kGuard : 0) {
        const int bytes = BytesPerPixelOf(type) > 0 ? BytesPerPixelOf(type) : 4;
        const int pitch = width * bytes + extraPitch;
        m_buffer.assign(static_cast<size_t>(pitch) * height + 2 * m_guard, kGuardByte);
        m_view.pixels = m_buffer.data() + m_guard;
        m_view.pitch = pitch;
        m_view.width = width;
        m_view.height = height;
        m_view.type = type;
    }
    TestPixels(const TestPixels&) = delete;
    TestPixels& operator=(const TestPixels&) = delete;

    SurfaceView& View() { return m_view; }
    uint8_t* Pixel(int x, int y) {
        return m_view.pixels + static_cast<size_t>(y) * m_view.pitch +
               static_cast<size_t>(x) * BytesPerPixelOf(m_view.type);
    }
    // Every byte, guards and pitch padding included.
    std::vector<uint8_t>& Bytes() { return m_buffer; }
    int Width() const { return m_view.width; }
    int Height() const { return m_view.height; }
    int Pitch() const { return m_view.pitch; }
    int Type() const { return m_view.type; }

    void FillRandom(std::mt19937& random) {
        for (int y = 0; y < Height(); ++y) {
            for (int i = 0; i < Width() * BytesPerPixelOf(Type()); ++i) {
                Pixel(0, y)[i] = static_cast<uint8_t>(random());
            }
        }
    }

    // Content that hits the special values: alphas 0 and full, colours shared between any two
    // surfaces filled so (equal-colour skips) and, where given, the key pixel.
    void FillSpecial(std::mt19937& random, const uint8_t* keyPixel) {
        const int bytes = BytesPerPixelOf(Type());
        static const uint8_t kShared[4][4] = {{0x10, 0x20, 0x30, 0x00},
                                              {0xFF, 0xFF, 0xFF, 0xFF},
                                              {0, 0, 0, 0},
                                              {0x84, 0x10, 0xC6, 0x7F}};
        for (int y = 0; y < Height(); ++y) {
            for (int x = 0; x < Width(); ++x) {
                uint8_t* p = Pixel(x, y);
                const unsigned pick = random() % 10;
                for (int i = 0; i < bytes; ++i) {
                    p[i] = static_cast<uint8_t>(random());
                }
                if (pick < 2) {
                    std::memcpy(p, kShared[random() % 4], std::min(bytes, 3));
                } else if (pick < 4 && keyPixel != nullptr) {
                    std::memcpy(p, keyPixel, bytes);
                }
                const unsigned alpha = random() % 3;
                if (Type() == ARGB8888 || Type() == ABGR8888) {
                    p[3] = alpha == 0 ? 0 : alpha == 1 ? 255 : p[3];
                } else if (Type() == ARGB4565 || Type() == ARGB4555) {
                    p[2] = alpha == 0 ? 0 : alpha == 1 ? 15 : p[2];
                }
            }
        }
    }

    bool GuardsIntact() const {
        for (int i = 0; i < m_guard; ++i) {
            if (m_buffer[i] != kGuardByte || m_buffer[m_buffer.size() - 1 - i] != kGuardByte) {
                return false;
            }
        }
        return true;
    }

private:
    int m_guard;
    std::vector<uint8_t> m_buffer;
    SurfaceView m_view;
};

// Offset of the first byte where two buffers differ (counted from the start), or -1.
inline long FirstDifference(const std::vector<uint8_t>& actual,
                            const std::vector<uint8_t>& expected) {
    for (size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
        if (actual[i] != expected[i]) {
            return static_cast<long>(i);
        }
    }
    return actual.size() == expected.size() ? -1 : static_cast<long>(actual.size());
}

// Every type with pixels of a colour format (all but Palette8).
inline constexpr int kColourTypes[] = {RGB565,   RGB555,   RGB888,   BGR888,   XRGB8888,
                                       XBGR8888, ARGB4565, ARGB4555, ARGB8888, ABGR8888};

// The type names for messages.
inline const char* TypeName(int type) {
    static const char* const kNames[] = {
        "None",     "Unrecognised", "Palette8", "RGB565",   "RGB555",   "RGB888",   "BGR888",
        "XRGB8888", "XBGR8888",     "Type9",    "ARGB4565", "ARGB4555", "ARGB8888", "ABGR8888"};
    return type >= 0 && type < kSurfaceTypeCount ? kNames[type] : "Other";
}

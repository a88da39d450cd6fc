#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "draw/blit/SurfaceType.h"
#include "draw/blit/SurfaceView.h"

// Pixels over a heap buffer with guard bytes before the first row and after the last, and a
// pitch that may exceed the row, so tests can check that nothing outside the pixels moves.
class TestPixels {
public:
    static constexpr int kGuard = 32;
    static constexpr uint8_t kGuardByte = 0xA5;

    TestPixels(int width, int height, int type, int extraPitch = 0) {
        const int bytes = BytesPerPixelOf(type) > 0 ? BytesPerPixelOf(type) : 4;
        const int pitch = width * bytes + extraPitch;
        m_buffer.assign(static_cast<size_t>(pitch) * height + 2 * kGuard, kGuardByte);
        m_view.pixels = m_buffer.data() + kGuard;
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

    bool GuardsIntact() const {
        for (int i = 0; i < kGuard; ++i) {
            if (m_buffer[i] != kGuardByte || m_buffer[m_buffer.size() - 1 - i] != kGuardByte) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<uint8_t> m_buffer;
    SurfaceView m_view;
};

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

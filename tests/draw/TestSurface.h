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
        : m_width(width), m_height(height), m_type(type) {
        const int bytes = BytesPerPixelOf(type) > 0 ? BytesPerPixelOf(type) : 4;
        m_pitch = width * bytes + extraPitch;
        m_buffer.assign(static_cast<size_t>(m_pitch) * height + 2 * kGuard, kGuardByte);
        m_info.SetMemory(m_buffer.data() + kGuard, m_pitch, SIZE{width, height}, type);
    }

    CSurfaceInfo& Info() { return m_info; }
    CSurfaceInfo* operator->() { return &m_info; }
    uint8_t* Pixel(int x, int y) {
        return m_buffer.data() + kGuard + static_cast<size_t>(y) * m_pitch +
               static_cast<size_t>(x) * BytesPerPixelOf(m_type);
    }
    // Every byte, guards and pitch padding included.
    std::vector<uint8_t>& Bytes() { return m_buffer; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Pitch() const { return m_pitch; }
    int Type() const { return m_type; }

    void FillRandom(std::mt19937& random) {
        for (int y = 0; y < m_height; ++y) {
            for (int i = 0; i < m_width * BytesPerPixelOf(m_type); ++i) {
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
    int m_width;
    int m_height;
    int m_type;
    int m_pitch;
    std::vector<uint8_t> m_buffer;
    CSurfaceInfo m_info;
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

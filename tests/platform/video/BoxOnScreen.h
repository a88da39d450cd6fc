#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/PixelTarget.h"
#include "platform/video/MessageBoxPicture.h"
#include "tests/platform/WaitUntil.h"
#include "tests/platform/video/VirtualDisplay.h"

// The box's drawing with that focus as a window shows it, 0x00RRGGBB.
inline std::vector<std::uint32_t> BoxPixels(const platform::MessageBoxPicture& box, int focus) {
    std::vector<std::uint32_t> pixels(static_cast<size_t>(box.Width()) * box.Height());
    const platform::PixelTarget target{reinterpret_cast<std::uint8_t*>(pixels.data()),
                                       box.Width() * 4, box.Width(), box.Height(), 4};
    box.Draw(target, focus, -1);
    for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

// Waits at most `limit` until the window shows the box's drawing with that focus; the number of
// pixels that still differed when it gave up (-1: the window never read at the box's size).
inline int WaitForBoxDrawing(VirtualDisplay& display, std::uint64_t window,
                             const platform::MessageBoxPicture& box, int focus,
                             std::chrono::milliseconds limit) {
    const std::vector<std::uint32_t> expected = BoxPixels(box, focus);
    int differing = -1;
    WaitUntil(
        [&] {
            VirtualDisplay::Geometry geometry;
            if (!display.GetGeometry(window, geometry) || geometry.width != box.Width() ||
                geometry.height != box.Height()) {
                return false;
            }
            const std::vector<std::uint32_t> shown =
                display.ReadPixels(window, box.Width(), box.Height());
            if (shown.size() != expected.size()) return false;
            differing = 0;
            for (size_t i = 0; i < shown.size(); ++i) differing += shown[i] != expected[i];
            return differing == 0;
        },
        limit, std::chrono::milliseconds(20));
    return differing;
}

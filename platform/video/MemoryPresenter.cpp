/*
 * Emulates a screen in plain memory. Copy and Fill write pixels in the presenter's format into a
 * working buffer and widen a band of touched rows. Flush copies only that band into a second
 * buffer that holds what is shown. ReadFrame turns the shown buffer into 0x00RRGGBB pixels, and
 * refuses until the first Flush has run. The mode calls change nothing and report success, so
 * callers written for a real display run unchanged.
 */
#include <algorithm>
#include <cstring>

#include "platform/PixelTarget.h"
#include "platform/video/Presenter.h"

namespace platform {

namespace {

// Whole bytes per pixel, rounded up: 15 or 16 bits give 2, 24 give 3, 32 give 4.
int BytesOf(const PresenterFormat& format) {
    return (format.bitCount + 7) / 8;
}

// A screen held in memory: what is copied becomes visible at the next Flush.
class MemoryPresenter final : public Presenter {
public:
    MemoryPresenter(int width, int height, const PresenterFormat& format)
        : m_width(width), m_height(height), m_format(format) {
        // Rows are packed with no padding, so the pitch is the width times the pixel size.
        m_pitch = width * BytesOf(format);
        // Both buffers start all zero and the same size, so a Flush can copy any band of rows
        // between them at the same offsets.
        m_screen.assign(static_cast<size_t>(m_pitch) * height, 0);
        m_shown = m_screen;
    }

    int SetMode(bool, int, int, int) override { return 0; }
    int RestoreDesktopMode() override { return 0; }
    bool GetFormat(PresenterFormat& format) override {
        format = m_format;
        return true;
    }

    // `source` picks a rectangle of `pixels` (rows `pitch` bytes apart, in the presenter's
    // format), which lands with its top-left corner at (x, y); the parts that fall off the screen
    // are dropped.
    void Copy(const uint8_t* pixels, int pitch, const PresentRect& source, int x, int y) override {
        const int bytes = BytesOf(m_format);
        PresentRect s = source;
        // Clip the destination to the screen, moving the source edges along.
        if (x < 0) {
            s.left -= x;
            x = 0;
        }
        if (y < 0) {
            s.top -= y;
            y = 0;
        }
        // Past the right or bottom edge the source is shortened: on a 100-pixel screen, x = 90
        // with source 0..20 keeps source columns 0..10.
        s.right = std::min(s.right, s.left + (m_width - x));
        s.bottom = std::min(s.bottom, s.top + (m_height - y));
        // Nothing is left when the rectangle lies wholly off screen or is empty, and then no rows
        // are marked.
        if (s.left >= s.right || s.top >= s.bottom) return;
        // The destination rows are marked before writing, so the next Flush copies them.
        Touch(y, y + s.bottom - s.top);
        for (int row = s.top; row < s.bottom; ++row) {
            std::memcpy(m_screen.data() + static_cast<size_t>(y + row - s.top) * m_pitch +
                            static_cast<size_t>(x) * bytes,
                        pixels + static_cast<ptrdiff_t>(row) * pitch +
                            static_cast<ptrdiff_t>(s.left) * bytes,
                        static_cast<size_t>(s.right - s.left) * bytes);
        }
    }

    // `colour` is 0x00RRGGBB; the rectangle is clipped to the screen first.
    void Fill(const PresentRect& rect, uint32_t colour) override {
        const int bytes = BytesOf(m_format);
        // The colour is packed into the screen format once, then the first `bytes` bytes of the
        // packed value are stored into each pixel.
        const uint32_t value = Pack(colour);
        const int left = std::max(rect.left, 0), right = std::min(rect.right, m_width);
        const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, m_height);
        if (left < right && top < bottom) Touch(top, bottom);
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                std::memcpy(m_screen.data() + static_cast<size_t>(y) * m_pitch +
                                static_cast<size_t>(x) * bytes,
                            &value, bytes);
            }
        }
    }

    // Shows the rows written since the last flush.
    void Flush() override {
        // An empty band (top not above bottom) copies nothing.
        if (m_touchedTop < m_touchedBottom) {
            const size_t from = static_cast<size_t>(m_touchedTop) * m_pitch;
            std::memcpy(m_shown.data() + from, m_screen.data() + from,
                        static_cast<size_t>(m_touchedBottom - m_touchedTop) * m_pitch);
        }
        // Resets to an empty band (top at the height, bottom at 0), so the min and max in Touch
        // rebuild it from the next write.
        m_touchedTop = m_height;
        m_touchedBottom = 0;
        m_flushed = true;
    }

    // Gives the whole shown buffer as 0x00RRGGBB pixels, row by row, `width` per row.
    bool ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) override {
        // Before any Flush nothing has been shown, so there is no frame to read.
        if (!m_flushed) return false;
        width = m_width;
        height = m_height;
        pixels.resize(static_cast<size_t>(m_width) * m_height);
        const int bytes = BytesOf(m_format);
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                uint32_t v = 0;
                std::memcpy(&v,
                            m_shown.data() + static_cast<size_t>(y) * m_pitch +
                                static_cast<size_t>(x) * bytes,
                            bytes);
                pixels[static_cast<size_t>(y) * m_width + x] =
                    uint32_t{ChannelByMask(v, m_format.redMask)} << 16 |
                    uint32_t{ChannelByMask(v, m_format.greenMask)} << 8 |
                    uint32_t{ChannelByMask(v, m_format.blueMask)};
            }
        }
        return true;
    }

private:
    // Widens the band of touched rows to take in [top, bottom).
    void Touch(int top, int bottom) {
        m_touchedTop = std::min(m_touchedTop, top);
        m_touchedBottom = std::max(m_touchedBottom, bottom);
    }

    // Converts 0x00RRGGBB into the screen format channel by channel: each 8-bit value is scaled to
    // its mask's bit width and shifted to the mask's lowest bit. With red mask 0xF800, shift = 11
    // and width = 5, so red 0xFF becomes 0x1F << 11 = 0xF800. Channels whose mask is 0 are left
    // out.
    uint32_t Pack(uint32_t colour) const {
        auto put = [](uint32_t c, uint32_t mask) {
            if (mask == 0) return 0u;
            const int shift = __builtin_ctz(mask);
            const int width = 32 - __builtin_clz(mask >> shift);
            return ((width >= 8 ? c << (width - 8) : c >> (8 - width)) << shift) & mask;
        };
        return put(colour >> 16 & 0xFF, m_format.redMask) |
               put(colour >> 8 & 0xFF, m_format.greenMask) | put(colour & 0xFF, m_format.blueMask);
    }

    int m_width;
    int m_height;
    PresenterFormat m_format;
    int m_pitch;
    std::vector<uint8_t> m_screen;
    std::vector<uint8_t> m_shown;
    // The rows written since the last flush.
    int m_touchedTop = 0;
    int m_touchedBottom = 0;
    // Set by the first Flush, and from then on ReadFrame answers.
    bool m_flushed = false;
};

}  // namespace

std::unique_ptr<Presenter> CreateMemoryPresenter(int width, int height,
                                                 const PresenterFormat& format) {
    return std::make_unique<MemoryPresenter>(width, height, format);
}

}  // namespace platform

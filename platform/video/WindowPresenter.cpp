#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/video/DisplayLoss.h"
#include "platform/video/Presenter.h"
#include "platform/video/SystemWindow.h"

namespace platform {

namespace {

// Presents into the window's framebuffer. In full screen the window covers the desktop and
// the frame is centred on it with black around.
class WindowPresenter final : public Presenter {
public:
    explicit WindowPresenter(SystemWindow& window) : m_window(window) {}

    int SetMode(bool fullScreen, int width, int height, int) override {
        if (SDL_GetWindowFromID(m_window.SystemId()) == nullptr) {
            m_error = "the window does not exist";
            return 1;
        }
        if (fullScreen) {
            SDL_DisplayMode desktop;
            if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
                m_error = SDL_GetError();
                return 2;
            }
            if (desktop.w < width || desktop.h < height) {
                m_error = "the desktop is smaller than the full-screen mode";
                return 3;
            }
        }
        m_fullScreen = fullScreen;
        m_width = width;
        m_height = height;
        return 0;
    }

    int RestoreDesktopMode() override {
        m_fullScreen = false;
        return 0;
    }

    bool GetFormat(PresenterFormat& format) override {
        SDL_Surface* surface = Surface();
        // Once the display is gone the frames keep the format they had (or the usual one):
        // nothing shows them, and the run ends as for a close.
        if (surface == nullptr && DisplayLoss::IsLost()) {
            format = m_format;
            return true;
        }
        if (surface == nullptr) return false;
        m_format.bitCount = surface->format->BitsPerPixel;
        m_format.redMask = surface->format->Rmask;
        m_format.greenMask = surface->format->Gmask;
        m_format.blueMask = surface->format->Bmask;
        format = m_format;
        return true;
    }

    void Copy(const uint8_t* pixels, int pitch, const PresentRect& source, int x, int y) override {
        SDL_Surface* surface = Surface();
        if (surface == nullptr || source.right <= source.left || source.bottom <= source.top) {
            return;
        }
        // The frame is in the screen's format already: rows are copied as they stand, with no
        // surface or blit set up around them (a waiting question presents every frame).
        int ox = 0, oy = 0;
        Origin(surface, ox, oy);
        const SDL_Rect to{x + ox, y + oy, source.right - source.left, source.bottom - source.top};
        const SDL_Rect whole{0, 0, surface->w, surface->h};
        SDL_Rect part;
        if (!SDL_IntersectRect(&to, &whole, &part)) return;
        KeepLayout(surface);
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        const int bytes = surface->format->BytesPerPixel;
        // Only the shown spans are written: what lies outside them stays black from when the
        // layout was set, so nothing is copied there only to be blacked again.
        for (const Span& span : m_inside) {
            const int top = std::max(part.y, span.top);
            const int bottom = std::min(part.y + part.h, span.bottom);
            const int left = std::max(part.x, span.left);
            const int right = std::min(part.x + part.w, span.right);
            if (top >= bottom || left >= right) continue;
            const uint8_t* from = pixels + static_cast<ptrdiff_t>(source.top + top - to.y) * pitch +
                                  static_cast<ptrdiff_t>(source.left + left - to.x) * bytes;
            uint8_t* into = static_cast<uint8_t*>(surface->pixels) +
                            static_cast<ptrdiff_t>(top) * surface->pitch +
                            static_cast<ptrdiff_t>(left) * bytes;
            for (int row = 0; row < bottom - top; ++row) {
                std::memcpy(into + static_cast<ptrdiff_t>(row) * surface->pitch,
                            from + static_cast<ptrdiff_t>(row) * pitch,
                            static_cast<size_t>(right - left) * bytes);
            }
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        Touch(part);
    }

    void Fill(const PresentRect& rect, uint32_t colour) override {
        SDL_Surface* surface = Surface();
        if (surface == nullptr) return;
        KeepLayout(surface);
        int ox = 0, oy = 0;
        Origin(surface, ox, oy);
        const SDL_Rect r{rect.left + ox, rect.top + oy, rect.right - rect.left,
                         rect.bottom - rect.top};
        const Uint32 value =
            SDL_MapRGB(surface->format, colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF);
        for (const Span& span : m_inside) {
            const SDL_Rect shown{span.left, span.top, span.right - span.left,
                                 span.bottom - span.top};
            SDL_Rect part;
            if (SDL_IntersectRect(&r, &shown, &part)) SDL_FillRect(surface, &part, value);
        }
        const SDL_Rect whole{0, 0, surface->w, surface->h};
        SDL_Rect filled;
        if (SDL_IntersectRect(&r, &whole, &filled)) Touch(filled);
    }

    // Hands the written rectangles (or, after a change of the layout, the whole surface) to
    // the system.
    void Flush() override {
        SDL_Window* window = SDL_GetWindowFromID(m_window.SystemId());
        SDL_Surface* surface = Surface();
        if (window == nullptr || surface == nullptr) return;
        KeepLayout(surface);
        if (m_wholePending) {
            DisplayLoss::Run([window] { SDL_UpdateWindowSurface(window); });
            m_wholePending = false;
        } else if (!m_touched.empty()) {
            const SDL_Rect* rects = m_touched.data();
            const int count = static_cast<int>(m_touched.size());
            DisplayLoss::Run([=] { SDL_UpdateWindowSurfaceRects(window, rects, count); });
        }
        m_touched.clear();
    }

    bool ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) override {
        SDL_Surface* surface = Surface();
        if (surface == nullptr) return false;
        SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
        if (copy == nullptr) return false;
        width = copy->w;
        height = copy->h;
        pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const uint8_t* row =
                static_cast<const uint8_t*>(copy->pixels) + static_cast<ptrdiff_t>(y) * copy->pitch;
            for (int x = 0; x < width; ++x) {
                uint32_t v;
                std::memcpy(&v, row + x * 4, 4);
                pixels[static_cast<size_t>(y) * width + x] = v & 0xFFFFFF;
            }
        }
        SDL_FreeSurface(copy);
        return true;
    }

    bool IsLost() override { return SDL_GetWindowFromID(m_window.SystemId()) == nullptr; }

private:
    SDL_Surface* Surface() {
        // Nothing goes to a display that is gone: its connection would wait for ever.
        if (DisplayLoss::IsLost()) return nullptr;
        SDL_Window* window = SDL_GetWindowFromID(m_window.SystemId());
        SDL_Surface* surface = nullptr;
        if (window != nullptr) DisplayLoss::Run([&] { surface = SDL_GetWindowSurface(window); });
        return surface;
    }

    // Where the frame's (0, 0) lies on the window's surface.
    void Origin(const SDL_Surface* surface, int& x, int& y) const {
        x = m_fullScreen ? std::max(0, (surface->w - m_width) / 2) : 0;
        y = m_fullScreen ? std::max(0, (surface->h - m_height) / 2) : 0;
    }

    // A rectangle of the surface written since the last flush.
    void Touch(const SDL_Rect& rect) {
        if (rect.w > 0 && rect.h > 0) m_touched.push_back(rect);
    }

    // When the surface, the mode or the region changed since the layout was set: works out
    // the shown spans again, blacks everything outside them and has the next flush hand over
    // the whole surface.
    void KeepLayout(SDL_Surface* surface) {
        const Layout layout = LayoutOf(surface);
        if (m_layoutKnown && layout == m_layout) return;
        BuildSpans(surface);
        // A surface that cannot be locked now is laid out again at the next present.
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        SDL_FillRects(surface, m_outside.data(), static_cast<int>(m_outside.size()),
                      SDL_MapRGB(surface->format, 0, 0, 0));
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        m_layout = layout;
        m_layoutKnown = true;
        m_wholePending = true;
    }

    // The rows of the surface that show the frame, as runs of rows with one span each, and
    // the rectangles shown black: outside the window's region and, in full screen, around the
    // frame. Rectangles and rounded rectangles show one span per row.
    void BuildSpans(const SDL_Surface* surface) {
        m_outside.clear();
        m_inside.clear();
        const auto add = [this](int x, int y, int w, int h) {
            if (w > 0 && h > 0) m_outside.push_back({x, y, w, h});
        };
        const auto show = [this](int top, int bottom, int left, int right) {
            if (top < bottom && left < right) m_inside.push_back({top, bottom, left, right});
        };
        int ox = 0, oy = 0;
        Origin(surface, ox, oy);
        if (ox > 0 || oy > 0) {
            add(0, 0, surface->w, oy);
            add(0, oy + m_height, surface->w, surface->h - oy - m_height);
            add(0, oy, ox, m_height);
            add(ox + m_width, oy, surface->w - ox - m_width, m_height);
        }
        const WindowRegion& region = m_window.GetRegion();
        if (m_fullScreen || region.kind == WindowRegion::WHOLE) {
            if (ox > 0 || oy > 0) {
                show(oy, std::min(oy + m_height, surface->h), ox,
                     std::min(ox + m_width, surface->w));
            } else {
                show(0, surface->h, 0, surface->w);
            }
            return;
        }
        // Nothing outside the region's rectangle shows: each row is searched within it alone
        // (a region that shows nothing, as the window has at its start, costs no search).
        const int from = std::clamp(region.left, 0, surface->w);
        const int to = std::clamp(region.right, 0, surface->w);
        int runTop = 0, runLeft = 0, runRight = surface->w;
        for (int y = 0; y <= surface->h; ++y) {
            int left = 0, right = 0;
            if (y < surface->h) {
                left = from;
                while (left < to && !region.Contains(left, y)) ++left;
                right = to;
                while (right > left && !region.Contains(right - 1, y)) --right;
                // A row that shows nothing: as the search of the whole row ends.
                if (left == right) left = right = surface->w;
            }
            if (y == surface->h || left != runLeft || right != runRight) {
                add(0, runTop, runLeft, y - runTop);
                add(runRight, runTop, surface->w - runRight, y - runTop);
                show(runTop, y, runLeft, runRight);
                runTop = y;
                runLeft = left;
                runRight = right;
            }
        }
    }

    // Rows top..bottom - 1 of the surface show columns left..right - 1.
    struct Span {
        int top, bottom, left, right;
    };

    // What the shown spans depend on.
    struct Layout {
        const SDL_Surface* surface = nullptr;
        int surfaceWidth = 0, surfaceHeight = 0;
        bool fullScreen = false;
        int width = 0, height = 0;
        WindowRegion region;
        bool operator==(const Layout&) const = default;
    };

    Layout LayoutOf(const SDL_Surface* surface) const {
        Layout layout;
        layout.surface = surface;
        layout.surfaceWidth = surface->w;
        layout.surfaceHeight = surface->h;
        layout.fullScreen = m_fullScreen;
        layout.width = m_width;
        layout.height = m_height;
        layout.region = m_window.GetRegion();
        return layout;
    }

    SystemWindow& m_window;
    PresenterFormat m_format;  // the screen's, as last described
    bool m_fullScreen = false;
    int m_width = 0;
    int m_height = 0;
    bool m_layoutKnown = false;
    Layout m_layout;
    bool m_wholePending = false;
    std::vector<SDL_Rect> m_outside;
    std::vector<Span> m_inside;
    std::vector<SDL_Rect> m_touched;
};

}  // namespace

const char* ChooseWindowPresentPath() {
    // The frame is composed in software already; handing it to an OpenGL texture adds a second
    // software pass where there is no GPU (Mesa's llvmpipe), while the window's own framebuffer
    // (shared-memory images on X11) costs least there. Under Xvfb without a GPU, five starts
    // each, texture path against this one: title visible after 737 against 329 ms (median),
    // 182 against 77 MiB resident on a question, idle on the title 22.6% against 1.2% of a core.
    // The environment variable of the same name still wins, so both can be measured in one run.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    return SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
}

std::unique_ptr<Presenter> CreateWindowPresenter(SystemWindow& window) {
    ChooseWindowPresentPath();
    return std::make_unique<WindowPresenter>(window);
}

}  // namespace platform

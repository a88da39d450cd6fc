#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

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
        if (surface == nullptr) return false;
        format.bitCount = surface->format->BitsPerPixel;
        format.redMask = surface->format->Rmask;
        format.greenMask = surface->format->Gmask;
        format.blueMask = surface->format->Bmask;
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
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        const int bytes = surface->format->BytesPerPixel;
        const uint8_t* from = pixels +
                              static_cast<ptrdiff_t>(source.top + part.y - to.y) * pitch +
                              static_cast<ptrdiff_t>(source.left + part.x - to.x) * bytes;
        uint8_t* into = static_cast<uint8_t*>(surface->pixels) +
                        static_cast<ptrdiff_t>(part.y) * surface->pitch +
                        static_cast<ptrdiff_t>(part.x) * bytes;
        for (int row = 0; row < part.h; ++row) {
            std::memcpy(into + static_cast<ptrdiff_t>(row) * surface->pitch,
                        from + static_cast<ptrdiff_t>(row) * pitch,
                        static_cast<size_t>(part.w) * bytes);
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        Touch(part);
    }

    void Fill(const PresentRect& rect, uint32_t colour) override {
        SDL_Surface* surface = Surface();
        if (surface == nullptr) return;
        int ox = 0, oy = 0;
        Origin(surface, ox, oy);
        SDL_Rect r{rect.left + ox, rect.top + oy, rect.right - rect.left, rect.bottom - rect.top};
        SDL_FillRect(
            surface, &r,
            SDL_MapRGB(surface->format, colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
        const SDL_Rect whole{0, 0, surface->w, surface->h};
        SDL_Rect filled;
        if (SDL_IntersectRect(&r, &whole, &filled)) Touch(filled);
    }

    // Blacks what the writes since the last flush put outside the shown area, then hands the
    // written rectangles (or, after a change of the window, its whole surface) to the system.
    void Flush() override {
        SDL_Window* window = SDL_GetWindowFromID(m_window.SystemId());
        SDL_Surface* surface = Surface();
        if (window == nullptr || surface == nullptr) return;
        const Layout layout = LayoutOf(surface);
        const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
        if (!m_layoutKnown || !(layout == m_layout)) {
            m_layout = layout;
            m_layoutKnown = true;
            BuildOutside(surface);
            SDL_FillRects(surface, m_outside.data(), static_cast<int>(m_outside.size()), black);
            SDL_UpdateWindowSurface(window);
        } else if (!m_touched.empty()) {
            m_blacked.clear();
            for (const SDL_Rect& touched : m_touched) {
                for (const SDL_Rect& outside : m_outside) {
                    SDL_Rect part;
                    if (SDL_IntersectRect(&touched, &outside, &part)) m_blacked.push_back(part);
                }
            }
            SDL_FillRects(surface, m_blacked.data(), static_cast<int>(m_blacked.size()), black);
            SDL_UpdateWindowSurfaceRects(window, m_touched.data(),
                                         static_cast<int>(m_touched.size()));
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
        SDL_Window* window = SDL_GetWindowFromID(m_window.SystemId());
        return window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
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

    // The rectangles of the surface shown black: outside the window's region and, in full
    // screen, around the frame. Rows with the same span share one rectangle.
    void BuildOutside(const SDL_Surface* surface) {
        m_outside.clear();
        const auto add = [this](int x, int y, int w, int h) {
            if (w > 0 && h > 0) m_outside.push_back({x, y, w, h});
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
        if (m_fullScreen || region.kind == WindowRegion::WHOLE) return;
        // Rectangles and rounded rectangles show one span per row.
        int runTop = 0, runLeft = 0, runRight = surface->w;
        for (int y = 0; y <= surface->h; ++y) {
            int left = 0, right = 0;
            if (y < surface->h) {
                while (left < surface->w && !region.Contains(left, y)) ++left;
                right = surface->w;
                while (right > left && !region.Contains(right - 1, y)) --right;
            }
            if (y == surface->h || left != runLeft || right != runRight) {
                add(0, runTop, runLeft, y - runTop);
                add(runRight, runTop, surface->w - runRight, y - runTop);
                runTop = y;
                runLeft = left;
                runRight = right;
            }
        }
    }

    // What the black rectangles depend on.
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
    bool m_fullScreen = false;
    int m_width = 0;
    int m_height = 0;
    bool m_layoutKnown = false;
    Layout m_layout;
    std::vector<SDL_Rect> m_outside;
    std::vector<SDL_Rect> m_touched;
    std::vector<SDL_Rect> m_blacked;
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

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/video/Presenter.h"
#include "platform/video/Window.h"

namespace platform {

namespace {

// Presents into the window's framebuffer. In full screen the window covers the desktop and
// the frame is centred on it with black around.
class WindowPresenter final : public Presenter {
public:
    explicit WindowPresenter(Window& window) : m_window(window) {}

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
        // A view of the frame's rectangle in the screen's format, blitted without conversion.
        const int bytes = surface->format->BytesPerPixel;
        SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(source.top) * pitch +
                static_cast<ptrdiff_t>(source.left) * bytes,
            source.right - source.left, source.bottom - source.top, surface->format->BitsPerPixel,
            pitch, surface->format->format);
        if (view == nullptr) return;
        SDL_SetSurfaceBlendMode(view, SDL_BLENDMODE_NONE);
        int ox = 0, oy = 0;
        Origin(surface, ox, oy);
        SDL_Rect to{x + ox, y + oy, view->w, view->h};
        SDL_BlitSurface(view, nullptr, surface, &to);
        SDL_FreeSurface(view);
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
    }

    void Flush() override {
        SDL_Window* window = SDL_GetWindowFromID(m_window.SystemId());
        SDL_Surface* surface = Surface();
        if (window == nullptr || surface == nullptr) return;
        BlackOutside(surface);
        SDL_UpdateWindowSurface(window);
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

    // Pixels outside the window's region and, in full screen, around the frame are black.
    void BlackOutside(SDL_Surface* surface) {
        const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
        int ox = 0, oy = 0;
        Origin(surface, ox, oy);
        if (ox > 0 || oy > 0) {
            const SDL_Rect bands[4] = {{0, 0, surface->w, oy},
                                       {0, oy + m_height, surface->w, surface->h - oy - m_height},
                                       {0, oy, ox, m_height},
                                       {ox + m_width, oy, surface->w - ox - m_width, m_height}};
            SDL_FillRects(surface, bands, 4, black);
        }
        const WindowRegion& region = m_window.GetRegion();
        if (m_fullScreen || region.kind == WindowRegion::WHOLE) return;
        // Rectangles and rounded rectangles show one span per row.
        for (int y = 0; y < surface->h; ++y) {
            int left = 0;
            while (left < surface->w && !region.Contains(left, y)) ++left;
            int right = surface->w;
            while (right > left && !region.Contains(right - 1, y)) --right;
            const SDL_Rect spans[2] = {{0, y, left, 1}, {right, y, surface->w - right, 1}};
            SDL_FillRects(surface, spans, 2, black);
        }
    }

    Window& m_window;
    bool m_fullScreen = false;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace

std::unique_ptr<Presenter> CreateWindowPresenter(Window& window) {
    return std::make_unique<WindowPresenter>(window);
}

}  // namespace platform

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SystemWindow;

// The pixel layout of the screen: bits per pixel and the channel masks of one pixel value.
struct PresenterFormat {
    int bitCount = 32;
    uint32_t redMask = 0xFF0000;
    uint32_t greenMask = 0x00FF00;
    uint32_t blueMask = 0x0000FF;
};

struct PresentRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Shows frames composed in memory: copies rectangles of a frame in the screen's own pixel
// format onto the screen, then makes them visible. Every call belongs to the thread that
// owns the window.
class Presenter {
public:
    virtual ~Presenter() = default;

    // Windowed (the window's own size) or full screen at width x height and bpp bits:
    // 0, else nonzero with LastError telling why (the caller may then try windowed).
    virtual int SetMode(bool fullScreen, int width, int height, int bpp) = 0;
    // Back to the desktop's own mode after full screen; 0, else nonzero.
    virtual int RestoreDesktopMode() = 0;
    // The screen's format; false when there is no screen to describe.
    virtual bool GetFormat(PresenterFormat& format) = 0;
    // Copies the source rectangle of a frame (rows of `pitch` bytes in the screen's format)
    // to (x, y) of the screen, clipped to it.
    virtual void Copy(const uint8_t* pixels, int pitch, const PresentRect& source, int x,
                      int y) = 0;
    // Fills a rectangle of the screen with a colour 0x00RRGGBB.
    virtual void Fill(const PresentRect& rect, uint32_t colour) = 0;
    // Makes everything copied since the last call visible.
    virtual void Flush() = 0;
    // The last visible picture as 0x00RRGGBB values, row by row; false when there is none.
    virtual bool ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) = 0;
    // True when the screen's pixels went away (the window was rebuilt) and the mode must be
    // set again.
    virtual bool IsLost() { return false; }
    const std::string& LastError() const { return m_error; }

protected:
    std::string m_error;
};

// Presents into the window's client area (the system's framebuffer of the window); pixels
// outside the window's region are shown black.
std::unique_ptr<Presenter> CreateWindowPresenter(SystemWindow& window);
// The one choice of how window frames reach the screen, made before the window's first frame:
// the plain framebuffer unless SDL_FRAMEBUFFER_ACCELERATION in the environment asks for the
// texture renderer. Returns the setting in force ("0" plain framebuffer, else the texture path).
const char* ChooseWindowPresentPath();

// Presents into memory and keeps the last frame: the screen of runs without a window.
std::unique_ptr<Presenter> CreateMemoryPresenter(int width, int height,
                                                 const PresenterFormat& format = {});

}  // namespace platform

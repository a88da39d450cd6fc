#include "platform/video/MessageBoxWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <vector>

#include "platform/EndSignals.h"
#include "platform/video/DisplayLoss.h"
#include "platform/video/ForeignDestroyWatch.h"
#include "platform/video/Presenter.h"
#include "platform/video/SystemWindow.h"
#include "platform/video/VideoStart.h"
#include "platform/video/X11Handles.h"

namespace platform {

namespace {

// Events of other windows kept while a box is up; past it only closes and quits are.
constexpr size_t kMostKeptEvents = 4096;
constexpr int kFallbackScreenWidth = 1024;
constexpr int kFallbackScreenHeight = 768;

// The window an event is for, 0 for none; `input` tells a press or a move, which a window
// under a box does not get.
Uint32 EventWindow(const SDL_Event& event, bool& input) {
    input = true;
    switch (event.type) {
        case SDL_KEYDOWN:
            return event.key.windowID;
        case SDL_TEXTINPUT:
            return event.text.windowID;
        case SDL_TEXTEDITING:
            return event.edit.windowID;
        case SDL_MOUSEMOTION:
            return event.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
            return event.button.windowID;
        case SDL_MOUSEWHEEL:
            return event.wheel.windowID;
        case SDL_KEYUP:
            // Releases go through: the window saw the press before the box came.
            input = false;
            return event.key.windowID;
        case SDL_MOUSEBUTTONUP:
            input = false;
            return event.button.windowID;
        case SDL_WINDOWEVENT:
            input = false;
            return event.window.windowID;
        default:
            input = false;
            return 0;
    }
}

class BoxWindow {
public:
    BoxWindow(const std::string& text, MessageBoxIcon icon, MessageBoxPicture::Buttons buttons,
              const SDL_Rect& screen)
        : m_picture(text, icon, buttons, screen.w, screen.h),
          m_pixels(static_cast<size_t>(m_picture.Width()) * m_picture.Height()) {}

    ~BoxWindow() {
        if (m_window != nullptr) Destroy();
    }

    // False when the window could not be made.
    bool Open(const std::string& caption, SDL_Window* parent, const SDL_Rect& screen);
    int Run();

private:
    void Destroy();
    void Present();
    void Handle(const SDL_Event& event);
    void HandleKey(const SDL_Keysym& key);
    void Keep(const SDL_Event& event);
    void MoveFocus(int step);

    MessageBoxPicture m_picture;
    std::vector<uint32_t> m_pixels;
    SDL_Window* m_window = nullptr;
    SDL_Window* m_parent = nullptr;
    Uint32 m_id = 0;
    uint64_t m_nativeId = 0;
    int m_focus = 0;
    int m_pressed = -1;
    bool m_pressedInside = false;
    int m_answer = -1;
    std::vector<SDL_Event> m_kept;
};

bool BoxWindow::Open(const std::string& caption, SDL_Window* parent, const SDL_Rect& screen) {
    if (!m_picture.IsReady()) return false;
    const int width = m_picture.Width();
    const int height = m_picture.Height();
    int x = screen.x + (screen.w - width) / 2;
    int y = screen.y + (screen.h - height) / 2;
    if (parent != nullptr) {
        int px = 0, py = 0, pw = 0, ph = 0;
        SDL_GetWindowPosition(parent, &px, &py);
        SDL_GetWindowSize(parent, &pw, &ph);
        x = px + (pw - width) / 2;
        y = py + (ph - height) / 2;
    }
    x = std::clamp(x, screen.x, std::max(screen.x, screen.x + screen.w - width));
    y = std::clamp(y, screen.y, std::max(screen.y, screen.y + screen.h - height));
    const char* title = caption.c_str();
    DisplayLoss::Run([&] {
        m_window = SDL_CreateWindow(title, x, y, width, height,
                                    SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP);
    });
    if (m_window == nullptr) return false;
    DisplayLoss::Guard(X11DisplayOf(m_window));
    m_id = SDL_GetWindowID(m_window);
    // The surface first: unless the program's choice of present path is overridden, it is
    // the window's own framebuffer; through a renderer, the video library would need a new X
    // window for it, and the one that shows must be the one that has the focus and the parent.
    ChooseWindowPresentPath();
    SDL_Window* window = m_window;
    DisplayLoss::Run([window] { SDL_GetWindowSurface(window); });
    FollowX11Window(m_window, m_nativeId);
    m_parent = parent;
    m_focus = m_picture.DefaultButton();
    DisplayLoss::Run([window, parent] {
        // Before it shows, so that the window manager treats it as the parent's dialog.
        if (parent != nullptr) SDL_SetWindowModalFor(window, parent);
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        // Without a window manager nobody else hands the keyboard to it.
        SDL_SetWindowInputFocus(window);
    });
    Present();
    return true;
}

void BoxWindow::Destroy() {
    SDL_Window* window = m_window;
    m_window = nullptr;
    void* x11 = X11DisplayOf(window);
    if (ForeignDestroyWatch::IsGone(m_nativeId) && !DisplayLoss::IsLost()) {
        ForeignDestroyWatch::EndUnmapWait(x11, m_nativeId);
    }
    // On a display that is gone the box is left to the end of the process (its destruction
    // would wait for the server for ever), and the events kept for other windows with it.
    if (!DisplayLoss::Run([window] { SDL_DestroyWindow(window); })) {
        m_kept.clear();
        return;
    }
    // Errors about a box destroyed from outside arrive now, with the watch's handler in place.
    ForeignDestroyWatch::CollectErrors(x11);
    SDL_Window* parent = m_parent;
    if (parent != nullptr) {
        // The keyboard goes back where it was, window manager or not.
        DisplayLoss::Run([parent] {
            SDL_RaiseWindow(parent);
            SDL_SetWindowInputFocus(parent);
        });
    }
    // What came for other windows meanwhile goes back to their loop, in its order.
    SDL_Event event;
    while (PollVideoEvent(event)) Handle(event);
    if (DisplayLoss::IsLost()) {
        m_kept.clear();
        return;
    }
    if (!m_kept.empty()) {
        SDL_PeepEvents(m_kept.data(), static_cast<int>(m_kept.size()), SDL_ADDEVENT, 0, 0);
    }
    m_kept.clear();
}

void BoxWindow::Present() {
    if (m_window == nullptr || ForeignDestroyWatch::IsGone(m_nativeId) || DisplayLoss::IsLost())
        return;
    const int width = m_picture.Width();
    const int height = m_picture.Height();
    PixelTarget target;
    target.pixels = reinterpret_cast<uint8_t*>(m_pixels.data());
    target.pitch = width * 4;
    target.width = width;
    target.height = height;
    target.bytesPerPixel = 4;
    m_picture.Draw(target, m_focus, m_pressedInside ? m_pressed : -1);
    SDL_Window* window = m_window;
    SDL_Surface* surface = nullptr;
    DisplayLoss::Run([&] { surface = SDL_GetWindowSurface(window); });
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(m_pixels.data(), width, height, 32,
                                                              target.pitch, SDL_PIXELFORMAT_RGB888);
    if (surface != nullptr && picture != nullptr) {
        SDL_BlitSurface(picture, nullptr, surface, nullptr);
        DisplayLoss::Run([window] { SDL_UpdateWindowSurface(window); });
    }
    if (picture != nullptr) SDL_FreeSurface(picture);
}

int BoxWindow::Run() {
    while (m_answer < 0) {
        // A TERM, or the display's end, while the box is up answers it as Escape would; the
        // end stays known, so the program then ends as it does for one in play.
        if (IsEndRequested() || DisplayLoss::IsLost()) {
            m_answer = m_picture.CancelButton();
            break;
        }
        SDL_Event event;
        if (!WaitVideoEvent(event)) continue;
        Handle(event);
        while (m_answer < 0 && PollVideoEvent(event)) Handle(event);
    }
    Destroy();
    return m_answer;
}

void BoxWindow::Keep(const SDL_Event& event) {
    const bool closing = event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT &&
                                                    event.window.event == SDL_WINDOWEVENT_CLOSE);
    if (m_kept.size() < kMostKeptEvents || closing) m_kept.push_back(event);
}

void BoxWindow::MoveFocus(int step) {
    const int count = static_cast<int>(m_picture.GetButtons().size());
    m_focus = (m_focus + step + count) % count;
    Present();
}

void BoxWindow::HandleKey(const SDL_Keysym& key) {
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            m_answer = m_focus;
            return;
        case SDLK_ESCAPE:
            m_answer = m_picture.CancelButton();
            return;
        case SDLK_TAB:
            MoveFocus((key.mod & KMOD_SHIFT) != 0 ? -1 : 1);
            return;
        case SDLK_LEFT:
        case SDLK_UP:
            MoveFocus(-1);
            return;
        case SDLK_RIGHT:
        case SDLK_DOWN:
            MoveFocus(1);
            return;
        default:
            return;
    }
}

void BoxWindow::Handle(const SDL_Event& event) {
    if (event.type == SDL_SYSWMEVENT) {
        // The message it points to lasts only until the next poll: read now, never kept.
        if (event.syswm.msg != nullptr && event.syswm.msg->subsystem == SDL_SYSWM_X11 &&
            event.syswm.msg->msg.x11.event.type == DestroyNotify) {
            const uint64_t gone = event.syswm.msg->msg.x11.event.xdestroywindow.window;
            ForeignDestroyWatch::MarkGone(gone);
            // Only the current X window of the box: the video library replaces one itself
            // when it makes the window's surface.
            if (m_window != nullptr) {
                FollowX11Window(m_window, m_nativeId);
                if (gone == m_nativeId) m_answer = m_picture.CancelButton();
            }
        }
        return;
    }
    bool input = false;
    const Uint32 window = EventWindow(event, input);
    if (m_window == nullptr || window != m_id) {
        if (!input) Keep(event);
        // A window under the box that is clicked or given the focus puts the box back on top.
        if (m_window != nullptr && m_parent != nullptr && event.type == SDL_WINDOWEVENT &&
            event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            SDL_Window* box = m_window;
            DisplayLoss::Run([box] {
                SDL_RaiseWindow(box);
                SDL_SetWindowInputFocus(box);
            });
        }
        return;
    }
    switch (event.type) {
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) Present();
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) m_answer = m_picture.CancelButton();
            return;
        case SDL_KEYDOWN:
            // A key held since before the box came answers nothing by repeating.
            if (event.key.repeat == 0) HandleKey(event.key.keysym);
            return;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT) return;
            m_pressed = m_picture.ButtonAt(event.button.x, event.button.y);
            m_pressedInside = m_pressed >= 0;
            if (m_pressed >= 0) m_focus = m_pressed;
            Present();
            return;
        case SDL_MOUSEMOTION:
            if (m_pressed >= 0) {
                const bool inside = m_picture.ButtonAt(event.motion.x, event.motion.y) == m_pressed;
                if (inside != m_pressedInside) {
                    m_pressedInside = inside;
                    Present();
                }
            }
            return;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT || m_pressed < 0) return;
            if (m_picture.ButtonAt(event.button.x, event.button.y) == m_pressed) {
                m_answer = m_pressed;
            }
            m_pressed = -1;
            m_pressedInside = false;
            Present();
            return;
        default:
            return;
    }
}

}  // namespace

int RunMessageBoxWindow(const std::string& caption, const std::string& text, MessageBoxIcon icon,
                        MessageBoxPicture::Buttons buttons) {
    // The video library's events are read on the thread that started it; another thread's
    // box cannot be run here.
    if (IsVideoOnOtherThread()) return -1;
    std::string error;
    if (!StartVideo(error)) return -1;
    SDL_Window* parent = SDL_GetWindowFromID(SystemWindow::ThreadWindowId());
    if (parent != nullptr && (SDL_GetWindowFlags(parent) & SDL_WINDOW_SHOWN) == 0) parent = nullptr;
    const bool overParent =
        parent != nullptr && (SDL_GetWindowFlags(parent) & SDL_WINDOW_MINIMIZED) == 0;
    const int display = overParent ? std::max(SDL_GetWindowDisplayIndex(parent), 0) : 0;
    SDL_Rect screen{0, 0, kFallbackScreenWidth, kFallbackScreenHeight};
    int bounds = -1;
    DisplayLoss::Run([&] { bounds = SDL_GetDisplayUsableBounds(display, &screen); });
    if (bounds != 0 || screen.w <= 0 || screen.h <= 0) {
        screen = SDL_Rect{0, 0, kFallbackScreenWidth, kFallbackScreenHeight};
    }
    // The window's own messages about its destruction are how a box destroyed from outside
    // is noticed.
    const Uint8 systemEvents = SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // A window that hides the pointer over itself would leave the box without one.
    int cursor = SDL_ENABLE;
    DisplayLoss::Run([&] { cursor = SDL_ShowCursor(SDL_ENABLE); });
    // A click the video library reads together with the box's taking of the focus is the
    // box's own, not one that only brought it forward: the box is clicked where it appeared.
    const char* clickThrough = SDL_GetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH);
    const std::string clickThroughBefore = clickThrough != nullptr ? clickThrough : "";
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    int answer = -1;
    {
        BoxWindow box(text, icon, buttons, screen);
        if (box.Open(caption, overParent ? parent : nullptr, screen)) answer = box.Run();
    }
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH,
                clickThrough != nullptr ? clickThroughBefore.c_str() : nullptr);
    if (cursor == SDL_DISABLE) DisplayLoss::Run([] { SDL_ShowCursor(SDL_DISABLE); });
    if (systemEvents == SDL_DISABLE) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    StopVideo();
    return answer;
}

}  // namespace platform

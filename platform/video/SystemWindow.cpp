/*
 * Turns one SDL window and its events into desktop-style window messages that the owning thread
 * reads with PeekMessage or GetMessage. Create starts the video library when needed and makes the
 * window hidden. Other threads Post into a locked list and wake the event wait. The owning thread
 * moves those posted messages ahead of its pending queue, then drains SDL events through
 * Translate, which queues WM_* messages and keeps a key table that Peek/TakeKeyState read under
 * m_keyLock. Most calls into the video library go through DisplayLoss::Run so that a vanished
 * display cannot hang the caller, and Simulate* feed synthetic events through the same Translate
 * path.
 */
#include "platform/video/SystemWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/EndSignals.h"
#include "platform/video/DisplayLoss.h"
#include "platform/video/ForeignDestroyWatch.h"
#include "platform/video/KeyCodes.h"
#include "platform/video/KeyboardTranslation.h"
#include "platform/video/VideoStart.h"
#include "platform/video/X11Handles.h"

namespace platform {

// Owned by the SystemWindow and deleted only in its destructor. DestroyNative nulls `window` but
// keeps the struct, so the cursors made lazily by SetCursor can still be freed afterwards.
struct SystemWindow::NativeWindow {
    SDL_Window* window = nullptr;
    SDL_Cursor* arrow = nullptr;
    SDL_Cursor* hand = nullptr;
};

namespace {

// Keys held with another key to change what it does.
constexpr unsigned kModifierKeys[] = {DIK_LMENU,    DIK_RMENU,  DIK_LCONTROL,
                                      DIK_RCONTROL, DIK_LSHIFT, DIK_RSHIFT};

// A user event whose only purpose is to end a wait for events.
Uint32 WakeEventType() {
    // Registered once per process through the function static. Create calls this after the video
    // library is started, so the type is fixed before Wake pushes it or Translate compares against
    // it.
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

// The last window made on each thread and not yet destroyed: what a box shown there stands over.
thread_local uint32_t t_threadWindow = 0;

// Keeps a mouse coordinate inside the signed 16-bit range before it is packed with PackPoint, e.g.
// 40000 becomes 32767, -40000 becomes -32768 and -5 stays -5.
int Clamp16(int value) {
    return value < -32768 ? -32768 : value > 32767 ? 32767 : value;
}

// A variable that is unset and one set to an empty string both count as absent.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

// An explicit SDL_VIDEODRIVER decides alone: "dummy" or "offscreen" in any letter case is
// headless, and any other driver counts as visible even without DISPLAY. Without it, an X11 or
// Wayland variable means visible, and neither means there is no display.
DisplayPresence FindDisplay() {
    if (IsSet("SDL_VIDEODRIVER")) {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        return strcasecmp(driver, "dummy") == 0 || strcasecmp(driver, "offscreen") == 0
                   ? DISPLAY_HEADLESS
                   : DISPLAY_VISIBLE;
    }
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") ? DISPLAY_VISIBLE : DISPLAY_NONE;
}

// Bounds are half-open, [left, right) by [top, bottom). WHOLE accepts every point, even one
// outside them.
bool WindowRegion::Contains(int x, int y) const {
    if (kind == WHOLE) return true;
    if (x < left || x >= right || y < top || y >= bottom) return false;
    if (kind == RECTANGLE) return true;
    // Rounded corners: a point in a corner square counts when it lies inside the ellipse
    // quarter of that corner, tested at the pixel's centre.
    const int rx = ellipseWidth / 2;
    const int ry = ellipseHeight / 2;
    // An ellipse under 2 pixels wide or high gives a zero radius, which means square corners.
    if (rx <= 0 || ry <= 0) return true;
    const double px = x + 0.5;
    const double py = y + 0.5;
    double cx;
    double cy;
    // Example: region 0..100 square with a 20x20 ellipse, so rx = ry = 10. Pixel (0,0) tests at
    // (0.5,0.5) against centre (10,10): dx = dy = -0.95, sum 1.805, so it is outside. Pixel (3,3)
    // gives 0.845, so it is inside. Pixel (10,2) lies between the corner columns and returns true.
    if (px < left + rx) {
        cx = left + rx;
    } else if (px > right - rx) {
        cx = right - rx;
    } else {
        return true;
    }
    if (py < top + ry) {
        cy = top + ry;
    } else if (py > bottom - ry) {
        cy = bottom - ry;
    } else {
        return true;
    }
    const double dx = (px - cx) / rx;
    const double dy = (py - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// Create sets m_owner again to the thread that makes the window.
SystemWindow::SystemWindow() : m_owner(std::this_thread::get_id()) {}

// DestroyNative is called here rather than Destroy, so the procedure gets no WM_DESTROY. The
// cursors are freed after the window, and the video library is stopped only when this object
// started it.
SystemWindow::~SystemWindow() {
    if (m_native != nullptr) {
        DestroyNative();
        DisplayLoss::Run([&] {
            if (m_native->arrow != nullptr) SDL_FreeCursor(m_native->arrow);
            if (m_native->hand != nullptr) SDL_FreeCursor(m_native->hand);
        });
        delete m_native;
    }
    if (m_videoStarted) StopVideo();
}

// Returns 0 on success, 1 when the video library could not start and 2 when the window could not
// be made, with m_error telling why. The window starts hidden and is shown only with
// STYLE_VISIBLE.
int SystemWindow::Create(const CreateParams& params) {
    m_owner = std::this_thread::get_id();
    // Started or not, the video library is refused a display that is gone.
    if (!m_videoStarted || DisplayLoss::IsLost()) {
        if (!StartVideo(m_error)) return 1;
        m_videoStarted = true;
    }
    // Registers the wake type now that video is up, before any Post can push one.
    WakeEventType();
    Uint32 flags = SDL_WINDOW_HIDDEN;
    // A popup, or a style without a caption, gets no frame.
    if ((params.style & STYLE_POPUP) != 0 || (params.style & STYLE_CAPTION) == 0)
        flags |= SDL_WINDOW_BORDERLESS;
    int x = SDL_WINDOWPOS_UNDEFINED;
    int y = SDL_WINDOWPOS_UNDEFINED;
    // Centring overrides the undefined position on both axes.
    if (params.centre) x = y = SDL_WINDOWPOS_CENTERED;
    SDL_Window* window = nullptr;
    const char* title = params.title.c_str();
    DisplayLoss::Run(
        [&] { window = SDL_CreateWindow(title, x, y, params.width, params.height, flags); });
    if (window == nullptr) {
        // The lost-display check comes first, because a gone display leaves no SDL error worth
        // showing.
        m_error = DisplayLoss::IsLost() ? "the display is gone" : SDL_GetError();
        return 2;
    }
    // From now on the end of an X display reads as the end of the session.
    DisplayLoss::Guard(X11DisplayOf(window));
    // m_native exists only once a window does, so IsCreated stays false after a failed Create.
    m_native = new NativeWindow;
    m_native->window = window;
    m_windowId = SDL_GetWindowID(window);
    t_threadWindow = m_windowId;
    // On X the window manager (or any client) can destroy the window under us: that is read
    // as a close, where Xlib would end the process at the next call that names the window.
    m_nativeId = 0;
    m_goneNoticed = false;
    m_endNoticed = false;
    NoticeForeignDestroy();
    // System window events are turned on only when an X window id was found. Translate reads them
    // only for the key-release record and destroy notices.
    if (m_nativeId != 0) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // Stays true when the X query cannot run, for example because the display is lost.
    m_repeatsWithoutRelease = true;
    DisplayLoss::Run([&] { m_repeatsWithoutRelease = X11RepeatsWithoutRelease(window); });
    m_displayKeyReleased.reset();
    m_pressAfterRelease = false;
    // Text input stays off until EnableTextInput(true).
    DisplayLoss::Run([] { SDL_StopTextInput(); });
    if ((params.style & STYLE_VISIBLE) != 0) Show();
    // A headless display has no window manager to hand out the focus: such a window owns it.
    const char* driver = SDL_GetCurrentVideoDriver();
    // The focus is read now because a focus gain may already have been missed. Translate keeps it
    // current afterwards.
    m_focused = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0 ||
                (driver != nullptr && std::strcmp(driver, "dummy") == 0);
    return 0;
}

// 0 when this thread has no live window.
uint32_t SystemWindow::ThreadWindowId() {
    return t_threadWindow;
}

bool SystemWindow::IsCreated() const {
    return m_native != nullptr && m_native->window != nullptr;
}

// IsCreated only tells whether a window exists. IsLive also requires the display to be there, and
// most window calls below test this.
bool SystemWindow::IsLive() const {
    return IsCreated() && !DisplayLoss::IsLost();
}

bool SystemWindow::IsVideoLive() const {
    return m_videoStarted && !DisplayLoss::IsLost();
}

// Handles only what a procedure passes on. SC_ values are compared with the low 4 bits masked.
// SC_CLOSE goes back through Send, so a procedure still sees WM_CLOSE and may keep the window.
intptr_t SystemWindow::DefaultProcedure(const WindowMessage& message) {
    switch (message.id) {
        case WM_CLOSE:
            Destroy();
            return 0;
        case WM_SYSCOMMAND:
            if ((message.wparam & 0xFFF0) == SC_MINIMIZE) Minimize();
            if ((message.wparam & 0xFFF0) == SC_RESTORE) Restore();
            if ((message.wparam & 0xFFF0) == SC_CLOSE) Send(WM_CLOSE);
            return 0;
        case WM_NCLBUTTONDOWN:
            // A caption drag starts only while the left button is held. It records the global
            // mouse and window positions; mouse motion in Translate then moves the window by the
            // difference, and a left release ends the drag.
            if (message.wparam == HTCAPTION && IsLive() && m_leftDown) {
                m_dragging = true;
                DisplayLoss::Run([&] { SDL_GetGlobalMouseState(&m_dragStartX, &m_dragStartY); });
                GetPosition(m_dragWindowX, m_dragWindowY);
            }
            return 0;
        case WM_SETCURSOR:
            SetCursor(CURSOR_ARROW);
            // Returns 1 to tell the caller the cursor has been set.
            return 1;
        case WM_COMETOFRONT:
            BringToFront();
            return 0;
        default:
            return 0;
    }
}

// May be called from any thread, since m_posted is guarded by m_postedLock. The wake ends a
// WaitVideoEvent in GetMessage so the message is seen promptly.
void SystemWindow::Post(unsigned id, uintptr_t wparam, intptr_t lparam) {
    {
        std::lock_guard<std::mutex> guard(m_postedLock);
        m_posted.push_back(WindowMessage{this, id, wparam, lparam});
    }
    Wake();
}

void SystemWindow::Wake() {
    // Without live video nothing is pushed, but a posted message still waits in m_posted for the
    // next PeekMessage.
    if (!IsVideoLive()) return;
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = WakeEventType();
    SDL_PushEvent(&event);
}

// Runs the procedure at once on the calling thread, ahead of anything queued.
intptr_t SystemWindow::Send(unsigned id, uintptr_t wparam, intptr_t lparam) {
    return DispatchMessage(WindowMessage{this, id, wparam, lparam});
}

intptr_t SystemWindow::DispatchMessage(const WindowMessage& message) {
    // WM_QUIT never reaches the procedure or the default handling.
    if (message.id == WM_QUIT) return 0;
    if (m_procedure != nullptr) return m_procedure->OnWindowMessage(*this, message);
    return DefaultProcedure(message);
}

void SystemWindow::Queue(unsigned id, uintptr_t wparam, intptr_t lparam) {
    // m_pending has no lock, so Queue and every reader of m_pending belong to the thread that
    // reads messages.
    m_pending.push_back(WindowMessage{this, id, wparam, lparam});
}

// Does nothing before the video library is started. On a lost display it skips polling but can
// still queue the end notice.
void SystemWindow::TranslatePending() {
    if (!m_videoStarted) return;
    if (!DisplayLoss::IsLost()) {
        SDL_Event event;
        while (PollVideoEvent(event)) Translate(&event);
        NoticeForeignDestroy();
    }
    // An end signal or the display's end reads as the end of the session, once, whenever it
    // came.
    if (!m_endNoticed && (IsEndRequested() || DisplayLoss::IsLost())) {
        m_endNoticed = true;
        Queue(WM_QUERYENDSESSION);
    }
}

void SystemWindow::NoticeForeignDestroy() {
    if (!IsLive()) return;
    // The video library makes a new X window for ours when a renderer needs other visuals,
    // destroying the old one itself: only the destruction of the current one is a close.
    FollowX11Window(m_native->window, m_nativeId);
    // m_goneNoticed makes the close come once, even when both the DestroyNotify in Translate and a
    // later poll see the window gone.
    if (m_nativeId == 0 || m_goneNoticed || !ForeignDestroyWatch::IsGone(m_nativeId)) return;
    m_goneNoticed = true;
    Queue(WM_CLOSE);
}

bool SystemWindow::PeekMessage(WindowMessage& message) {
    {
        // Posted messages come before input, as on the desktop systems the engine grew up on.
        std::lock_guard<std::mutex> guard(m_postedLock);
        // Taking from the back and pushing to the front keeps post order: posted [A, B] becomes
        // pending [A, B, ...], ahead of queued input.
        while (!m_posted.empty()) {
            m_pending.push_front(m_posted.back());
            m_posted.pop_back();
        }
    }
    // New events are read only once the queue is empty, so earlier messages are delivered first.
    if (m_pending.empty()) TranslatePending();
    if (!m_pending.empty()) {
        message = m_pending.front();
        m_pending.pop_front();
        return true;
    }
    bool quit = false;
    {
        std::lock_guard<std::mutex> guard(m_postedLock);
        // m_posted is checked again because another thread may have posted since the first lock;
        // such a message comes before the quit.
        if (m_posted.empty() && m_quitPosted) {
            m_quitPosted = false;
            quit = true;
        }
    }
    if (quit) {
        // The exit code travels in wparam. m_quitPosted is cleared, so each PostQuit yields one
        // WM_QUIT.
        message = WindowMessage{this, WM_QUIT, static_cast<uintptr_t>(m_quitCode), 0};
        return true;
    }
    return false;
}

void SystemWindow::CollectEvents() {
    TranslatePending();
}

// Looks only at messages already queued or posted; it reads no new events.
bool SystemWindow::IsEndWaiting() {
    const auto ends = [](const WindowMessage& message) {
        return message.id == WM_CLOSE || message.id == WM_QUERYENDSESSION;
    };
    if (std::any_of(m_pending.begin(), m_pending.end(), ends)) return true;
    std::lock_guard<std::mutex> guard(m_postedLock);
    return std::any_of(m_posted.begin(), m_posted.end(), ends);
}

// Returns 1 for a message, 0 for WM_QUIT, and -1 when nothing is queued and the video is not live.
int SystemWindow::GetMessage(WindowMessage& message) {
    while (!PeekMessage(message)) {
        if (!IsVideoLive()) return -1;
        SDL_Event event;
        // A wait without end would go on for ever once the display is gone.
        if (WaitVideoEvent(event)) Translate(&event);
    }
    return message.id == WM_QUIT ? 0 : 1;
}

// Like Post, callable from any thread. The quit is delivered only after every posted and pending
// message.
void SystemWindow::PostQuit(int exitCode) {
    {
        std::lock_guard<std::mutex> guard(m_postedLock);
        m_quitPosted = true;
        m_quitCode = exitCode;
    }
    Wake();
}

// The procedure sees WM_DESTROY and WM_NCDESTROY while the window still exists; only then is the
// native window destroyed.
void SystemWindow::Destroy() {
    if (!IsCreated()) return;
    Send(WM_DESTROY);
    Send(WM_NCDESTROY);
    DestroyNative();
}

void SystemWindow::DestroyNative() {
    if (!IsCreated()) return;
    // The thread's window is cleared only when it is this one; a later window on the same thread
    // stays.
    if (t_threadWindow == m_windowId) t_threadWindow = 0;
    // The X display is read before destruction, because ForeignDestroyWatch needs it after the
    // window is gone.
    void* x11 = X11DisplayOf(m_native->window);
    SDL_Window* window = m_native->window;
    // Cleared before the destroy is tried, so IsCreated is false even when the display is lost and
    // the window is left standing.
    m_native->window = nullptr;
    // On a display that is gone the window is left to the end of the process: its destruction
    // would wait for an answer from the server for ever.
    if (!DisplayLoss::Run([window] { SDL_DestroyWindow(window); })) return;
    // A window destroyed from outside makes our own destruction fail; Xlib reports that when
    // the answer is read, which must happen while our handler is in place.
    ForeignDestroyWatch::CollectErrors(x11);
}

void SystemWindow::Translate(const void* raw) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    // Wake events only end a wait; the message loop then looks at m_posted.
    if (event.type == WakeEventType()) return;
    switch (event.type) {
        // A quit request or app termination asks to end the session instead of closing the window,
        // so the procedure can answer it.
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            Queue(WM_QUERYENDSESSION);
            return;
        case SDL_APP_LOWMEMORY:
            Queue(WM_COMPACTING);
            return;
        case SDL_SYSWMEVENT: {
            if (event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
            const XEvent& x11 = event.syswm.msg->msg.x11.event;
            // Only key events of our own X window are recorded, and only when the display repeats
            // without releases. These raw events come ahead of the SDL key event they produce.
            if ((x11.type == KeyPress || x11.type == KeyRelease) && x11.xkey.window == m_nativeId &&
                m_repeatsWithoutRelease) {
                // The video library drops a key's release when a press of the same key within
                // 2 ms waits anywhere in the display's queue, whatever lies between, and marks
                // that press a repeat. The display sends no release for a held key's repeats,
                // so a press that follows its key's release is a press of its own.
                const size_t code = x11.xkey.keycode & 0xFF;
                // Example: a release of keycode 38 followed by a press of 38 sets
                // m_pressAfterRelease. The next SDL_KEYDOWN consumes it and counts a press even if
                // SDL marked it a repeat.
                m_pressAfterRelease = x11.type == KeyPress && m_displayKeyReleased[code];
                m_displayKeyReleased[code] = x11.type == KeyRelease;
                return;
            }
            // A DestroyNotify marks any window gone; NoticeForeignDestroy decides whether it was
            // ours.
            if (x11.type == DestroyNotify) {
                ForeignDestroyWatch::MarkGone(x11.xdestroywindow.window);
                NoticeForeignDestroy();
            }
            return;
        }
        default:
            break;
    }
    if (event.type == SDL_WINDOWEVENT) {
        // Window events of other windows are dropped here and never reach this window's queue.
        if (event.window.windowID != m_windowId) return;
        int width = 0;
        int height = 0;
        // The size is read for every window event because the size messages below carry it.
        GetClientSize(width, height);
        switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                Queue(WM_CLOSE);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                Queue(WM_PAINT);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                m_minimized = true;
                Queue(WM_SIZE, SIZE_MINIMIZED, PackPoint(width, height));
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                m_minimized = false;
                Queue(WM_SIZE, SIZE_RESTORED, PackPoint(width, height));
                break;
            case SDL_WINDOWEVENT_MOVED:
                Queue(WM_MOVE, 0, PackPoint(event.window.data1, event.window.data2));
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                m_focused = true;
                Queue(WM_ACTIVATEAPP, 1);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                m_focused = false;
                // Focus loss clears the key and button state, so keys held while the focus left do
                // not stay down.
                ++m_focusLosses;
                ClearInput();
                Queue(WM_ACTIVATEAPP, 0);
                break;
            case SDL_WINDOWEVENT_ENTER:
                m_mouseInside = true;
                break;
            case SDL_WINDOWEVENT_LEAVE:
                m_mouseInside = false;
                break;
            default:
                break;
        }
        return;
    }
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A window id of 0 is accepted as input that belongs to no particular window.
            if (event.key.windowID != 0 && event.key.windowID != m_windowId) return;
            const unsigned dik =
                KeyCodeFromKeyEvent({event.key.keysym.scancode, event.key.keysym.sym});
            const bool pressAfterRelease = m_pressAfterRelease;
            m_pressAfterRelease = false;
            const bool down = event.type == SDL_KEYDOWN;
            bool wasDown = false;
            bool alt = false;
            {
                std::lock_guard<std::mutex> lock(m_keyLock);
                // The state before this event is read first, so a held key's repeat shows as
                // already down.
                wasDown = dik != 0 && m_keys[dik] != 0;
                if (dik != 0) {
                    m_keys[dik] = down ? 0x80 : 0;
                    if (down) {
                        // The table shows a key down once however often it went down; the
                        // presses count each time, the system's repeats of a held key not.
                        if ((!wasDown && event.key.repeat == 0) || pressAfterRelease) {
                            m_pressesSinceTake.Add(dik);
                        }
                        m_keysDownSinceTake[dik] = 0x80;
                        // The next read shows the chord as it was pressed, even when the
                        // modifier is let go before it: Alt+F4 is not F4 alone.
                        for (const unsigned modifier : kModifierKeys) {
                            m_keysDownSinceTake[modifier] |= m_keys[modifier];
                        }
                    }
                }
                alt = m_keys[DIK_LMENU] != 0 || m_keys[DIK_RMENU] != 0 || dik == DIK_LMENU ||
                      dik == DIK_RMENU;
            }
            const unsigned id =
                down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            // Flags follow the desktop layout: repeat count 1, bit 30 for a key already down, bit
            // 31 for a release. A held key's repeat is 1 | 1<<30.
            intptr_t flags = 1;
            if (wasDown) flags |= intptr_t{1} << 30;
            if (!down) flags |= intptr_t{1} << 31;
            Queue(id, dik, flags);
            return;
        }
        case SDL_MOUSEMOTION: {
            if (event.motion.windowID != 0 && event.motion.windowID != m_windowId) return;
            m_mouseX = event.motion.x;
            m_mouseY = event.motion.y;
            // The window follows the global mouse by its movement since the caption press, so the
            // drag does not depend on coordinates inside the moving window.
            if (m_dragging && IsLive()) {
                int gx = 0;
                int gy = 0;
                DisplayLoss::Run([&] { SDL_GetGlobalMouseState(&gx, &gy); });
                SetPosition(m_dragWindowX + gx - m_dragStartX, m_dragWindowY + gy - m_dragStartY);
            }
            // WM_SETCURSOR goes ahead of WM_MOUSEMOVE so the procedure can pick the cursor first;
            // lparam holds HTCLIENT low and WM_MOUSEMOVE high.
            Queue(WM_SETCURSOR, 0, static_cast<intptr_t>(HTCLIENT | (WM_MOUSEMOVE << 16)));
            Queue(WM_MOUSEMOVE, MouseFlags(), PackPoint(Clamp16(m_mouseX), Clamp16(m_mouseY)));
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.windowID != 0 && event.button.windowID != m_windowId) return;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            m_mouseX = event.button.x;
            m_mouseY = event.button.y;
            unsigned id;
            // Only the left and right buttons make messages; any other button is dropped, and only
            // a left release ends a drag.
            if (event.button.button == SDL_BUTTON_LEFT) {
                m_leftDown = down;
                if (!down) m_dragging = false;
                id = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                m_rightDown = down;
                id = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            } else {
                return;
            }
            Queue(id, MouseFlags(), PackPoint(Clamp16(m_mouseX), Clamp16(m_mouseY)));
            return;
        }
        default:
            return;
    }
}

uintptr_t SystemWindow::MouseFlags() const {
    return (m_leftDown ? MK_LBUTTON : 0u) | (m_rightDown ? MK_RBUTTON : 0u);
}

// The caller holds m_keyLock, and the table must hold sizeof m_keys bytes. The OR shows a key that
// went down and up between two takes as down.
void SystemWindow::CopyKeyState(uint8_t* table) const {
    for (size_t i = 0; i < sizeof m_keys; ++i) table[i] = m_keys[i] | m_keysDownSinceTake[i];
}

void SystemWindow::PeekKeyState(uint8_t* table) {
    std::lock_guard<std::mutex> lock(m_keyLock);
    CopyKeyState(table);
}

// Resets the since-take record, so each press is reported by exactly one take.
void SystemWindow::TakeKeyState(uint8_t* table, KeyPresses* presses) {
    std::lock_guard<std::mutex> lock(m_keyLock);
    CopyKeyState(table);
    std::memset(m_keysDownSinceTake, 0, sizeof m_keysDownSinceTake);
    if (presses != nullptr) *presses = m_pressesSinceTake;
    m_pressesSinceTake.Clear();
}

// Clearing the buttons also ends any caption drag.
void SystemWindow::ClearInput() {
    {
        std::lock_guard<std::mutex> lock(m_keyLock);
        std::memset(m_keys, 0, sizeof m_keys);
        std::memset(m_keysDownSinceTake, 0, sizeof m_keysDownSinceTake);
        m_pressesSinceTake.Clear();
    }
    m_leftDown = false;
    m_rightDown = false;
    m_dragging = false;
}

void SystemWindow::Show() {
    if (IsLive()) DisplayLoss::Run([this] { SDL_ShowWindow(m_native->window); });
}

void SystemWindow::Hide() {
    if (IsLive()) DisplayLoss::Run([this] { SDL_HideWindow(m_native->window); });
}

void SystemWindow::Minimize() {
    if (IsLive()) DisplayLoss::Run([this] { SDL_MinimizeWindow(m_native->window); });
}

void SystemWindow::Restore() {
    if (IsLive()) DisplayLoss::Run([this] { SDL_RestoreWindow(m_native->window); });
}

void SystemWindow::BringToFront() {
    if (!IsLive()) return;
    SDL_Window* window = m_native->window;
    DisplayLoss::Run([window] {
        SDL_ShowWindow(window);
        SDL_RestoreWindow(window);
        SDL_RaiseWindow(window);
    });
    // WM_ACTIVATEAPP is queued whether or not the system then hands over the focus.
    Queue(WM_ACTIVATEAPP, 1);
}

bool SystemWindow::IsMinimized() const {
    if (!IsLive()) return false;
    // The flag is checked too, for a minimize whose event has not been translated yet.
    return m_minimized || (SDL_GetWindowFlags(m_native->window) & SDL_WINDOW_MINIMIZED) != 0;
}

void SystemWindow::SetPosition(int x, int y) {
    if (IsLive()) DisplayLoss::Run([&] { SDL_SetWindowPosition(m_native->window, x, y); });
}

// Reports 0,0 when the window is not live.
void SystemWindow::GetPosition(int& x, int& y) const {
    x = y = 0;
    if (IsLive()) SDL_GetWindowPosition(m_native->window, &x, &y);
}

void SystemWindow::SetClientSize(int width, int height) {
    if (IsLive()) DisplayLoss::Run([&] { SDL_SetWindowSize(m_native->window, width, height); });
}

void SystemWindow::GetClientSize(int& width, int& height) const {
    width = height = 0;
    if (IsLive()) SDL_GetWindowSize(m_native->window, &width, &height);
}

void SystemWindow::SetFullScreen(bool fullScreen) {
    if (!IsLive()) return;
    // Full screen takes the desktop's size and changes no display mode.
    const Uint32 flags = fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    DisplayLoss::Run([&] { SDL_SetWindowFullscreen(m_native->window, flags); });
}

void SystemWindow::SetCursor(Cursor cursor) {
    // The choice is kept even without a window. Each shape's cursor is made once, reused, and
    // freed by the destructor.
    m_cursor = cursor;
    if (m_native == nullptr || DisplayLoss::IsLost()) return;
    SDL_Cursor*& slot = cursor == CURSOR_HAND ? m_native->hand : m_native->arrow;
    const SDL_SystemCursor shape =
        cursor == CURSOR_HAND ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW;
    DisplayLoss::Run([&] {
        if (slot == nullptr) slot = SDL_CreateSystemCursor(shape);
        if (slot != nullptr) SDL_SetCursor(slot);
    });
}

void SystemWindow::ShowCursor(bool show) {
    const int toggle = show ? SDL_ENABLE : SDL_DISABLE;
    if (IsVideoLive()) DisplayLoss::Run([toggle] { SDL_ShowCursor(toggle); });
}

void SystemWindow::EnableTextInput(bool enable) {
    if (!IsVideoLive()) return;
    DisplayLoss::Run([enable] {
        if (enable) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    });
}

// Reads the first display's desktop mode, and falls back to 1024x768 when video is not initialised
// or the query fails.
void SystemWindow::GetScreenSize(int& width, int& height) {
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
        return;
    }
    width = 1024;
    height = 768;
}

void SystemWindow::GetMousePosition(int& x, int& y) const {
    x = m_mouseX;
    y = m_mouseY;
}

// Decided from the last known coordinates against the current size, not from the enter and leave
// flag.
bool SystemWindow::IsMouseInside() const {
    int width = 0;
    int height = 0;
    GetClientSize(width, height);
    return m_mouseX >= 0 && m_mouseY >= 0 && m_mouseX < width && m_mouseY < height;
}

void SystemWindow::WarpMouse(int x, int y) {
    // The stored position changes at once, even when the window is not live.
    m_mouseX = x;
    m_mouseY = y;
    if (IsLive()) DisplayLoss::Run([&] { SDL_WarpMouseInWindow(m_native->window, x, y); });
}

void SystemWindow::SimulateKey(unsigned dik, bool down) {
    // Codes above 255 are ignored.
    if (dik > 255) return;
    SimulateKeyEvent(KeyEventForKeyCode(dik), down);
}

// The pushed event is read at the next poll and goes through Translate like real input. Its zeroed
// repeat and timestamp make a simulated press count as a press.
void SystemWindow::SimulateKeyEvent(KeyEventCodes codes, bool down) {
    if (!IsVideoLive()) return;
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = m_windowId;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(codes.scancode);
    event.key.keysym.sym = codes.keycode;
    SDL_PushEvent(&event);
}

void SystemWindow::SimulateMouseMove(int x, int y) {
    if (!IsVideoLive()) return;
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = m_windowId;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void SystemWindow::SimulateMouseButton(bool left, bool down, int x, int y) {
    if (!IsVideoLive()) return;
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = m_windowId;
    event.button.button = left ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

// The kind is one of SDL's window event codes. Since the event carries this window's id, Translate
// does not drop it.
void SystemWindow::PushWindowEvent(int kind) {
    if (!IsVideoLive()) return;
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = m_windowId;
    event.window.event = static_cast<Uint8>(kind);
    SDL_PushEvent(&event);
}

void SystemWindow::SimulateFocus(bool gained) {
    PushWindowEvent(gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void SystemWindow::SimulateCloseButton() {
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
}

void SystemWindow::SimulateMinimize(bool minimized) {
    PushWindowEvent(minimized ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED);
}

// Goes through Translate as SDL_QUIT and reaches the procedure as WM_QUERYENDSESSION.
void SystemWindow::SimulateSessionEnd() {
    if (!IsVideoLive()) return;
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

}  // namespace platform

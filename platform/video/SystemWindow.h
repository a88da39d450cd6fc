#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/video/Keyboard.h"
#include "platform/video/KeyboardTranslation.h"
#include "platform/video/WindowMessage.h"

namespace platform {

// The visible part of a window; the system cannot shape every window, so whatever presents
// pixels draws outside it as black.
struct WindowRegion {
    enum Kind { WHOLE, RECTANGLE, ROUNDED };
    Kind kind = WHOLE;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int ellipseWidth = 0;  // ROUNDED: the size of the ellipse that rounds each corner
    int ellipseHeight = 0;

    // True when client pixel (x, y) shows. An empty rectangle shows nothing.
    bool Contains(int x, int y) const;
    bool operator==(const WindowRegion&) const = default;
};

// Where windows would show. VISIBLE: an X or Wayland display is named in the environment, or
// the user chose a video driver by name (SDL_VIDEODRIVER) that is not an in-memory one.
// HEADLESS: the user chose an in-memory driver, "dummy" or "offscreen" (tests, headless runs).
// NONE: neither, where the video library would fall back to an in-memory display nobody sees.
enum DisplayPresence { DISPLAY_VISIBLE, DISPLAY_HEADLESS, DISPLAY_NONE };
DisplayPresence FindDisplay();

// The program's window with its message queue. Everything but Post runs on the thread that
// called Create (the system's windowing library wants all its calls on one thread). The end of
// the window's display (DisplayLoss) reads as the end of the session; from then on the window
// only hands out its messages and leaves the display alone.
class SystemWindow {
public:
    enum StyleFlag : uint32_t {
        STYLE_CAPTION = 1,  // title bar and frame
        STYLE_POPUP = 2,    // no frame at all
        STYLE_MINIMIZE_BOX = 4,
        STYLE_VISIBLE = 8,  // shown at once
    };
    struct CreateParams {
        std::string title;  // UTF-8
        int width = 640;    // client size
        int height = 480;
        uint32_t style = STYLE_CAPTION | STYLE_MINIMIZE_BOX | STYLE_VISIBLE;
        bool centre = true;
    };
    enum Cursor { CURSOR_ARROW, CURSOR_HAND };

    // Receives every message the window dispatches; its result is the message's result.
    class Procedure {
    public:
        virtual ~Procedure() = default;
        virtual intptr_t OnWindowMessage(SystemWindow& window, const WindowMessage& message) = 0;
    };

    SystemWindow();
    SystemWindow(const SystemWindow&) = delete;
    SystemWindow& operator=(const SystemWindow&) = delete;
    ~SystemWindow();

    // 0 created; 1 the video system could not start; 2 the window could not be made.
    int Create(const CreateParams& params);
    bool IsCreated() const;
    // The system's number for the window (0 before Create): how other parts of this layer
    // find the same window.
    uint32_t SystemId() const { return m_windowId.load(); }
    const std::string& LastError() const { return m_error; }
    // The system's number of the last window made on the calling thread and still there, 0
    // when none: the window a box shown on that thread stands over.
    static uint32_t ThreadWindowId();

    void SetProcedure(Procedure* procedure) { m_procedure = procedure; }
    // The built-in behaviour for a message no procedure handled: a close destroys the window,
    // SC_MINIMIZE minimises, a caption press starts a drag, a set-cursor shows the arrow, a
    // come-to-front request brings the window forward.
    intptr_t DefaultProcedure(const WindowMessage& message);

    // Queue. Post may be called from any thread and wakes a blocked GetMessage.
    void Post(unsigned id, uintptr_t wparam = 0, intptr_t lparam = 0);
    // Runs the procedure at once (owning thread).
    intptr_t Send(unsigned id, uintptr_t wparam = 0, intptr_t lparam = 0);
    // Next message without waiting; false when none.
    bool PeekMessage(WindowMessage& message);
    // Waits for a message: 1, or 0 when it is WM_QUIT; -1 when none can come (no video, or
    // its display is gone).
    int GetMessage(WindowMessage& message);
    intptr_t DispatchMessage(const WindowMessage& message);
    // WM_QUIT is delivered once the queue holds nothing else.
    void PostQuit(int exitCode);
    // For long work on the owning thread between two pumps: takes in what the system has for
    // the window as PeekMessage does (queued as messages in their order, none lost, the input
    // state brought up to date), without handing anything out.
    void CollectEvents();
    // Whether a message that ends the run waits in the queue: a close, or the end of the
    // session (which an end signal and the end of the display read as). Owning thread.
    bool IsEndWaiting();
    // Sends WM_DESTROY and WM_NCDESTROY, then removes the system window.
    void Destroy();

    // Placement and look.
    void Show();
    void Hide();
    void Minimize();
    void Restore();
    void BringToFront();
    bool IsMinimized() const;
    void SetPosition(int x, int y);
    void GetPosition(int& x, int& y) const;
    void SetClientSize(int width, int height);
    void GetClientSize(int& width, int& height) const;
    void SetFullScreen(bool fullScreen);
    void SetRegion(const WindowRegion& region) { m_region = region; }
    const WindowRegion& GetRegion() const { return m_region; }
    void SetCursor(Cursor cursor);
    void ShowCursor(bool show);
    // Text input (the input method) on or off.
    void EnableTextInput(bool enable);
    static void GetScreenSize(int& width, int& height);

    // Input as seen through the messages dispatched so far.
    bool HasFocus() const { return m_focused; }
    // Rises at every loss of the input focus.
    uint32_t FocusLossCount() const { return m_focusLosses; }
    // 256 entries indexed by DIK code, 0x80 while the key is down.
    const uint8_t* KeyTable() const { return m_keys; }
    // Copies the key table, with every key that went down since the last take counted as
    // down, so a press and release between two reads is still seen once; so is a modifier
    // (Alt, Control, Shift) that was held when such a key went down. Presses, when given, gets
    // the keys pressed since the last take, in order.
    void TakeKeyState(uint8_t* table, KeyPresses* presses = nullptr);
    // The table the next TakeKeyState would give, leaving it to be taken.
    void PeekKeyState(uint8_t* table);
    void GetMousePosition(int& x, int& y) const;
    bool IsMouseInside() const;
    bool IsLeftButtonDown() const { return m_leftDown; }
    void WarpMouse(int x, int y);

    // Headless input: feeds the same system events a real keyboard, mouse or window manager
    // would, so they travel the whole translation path. Any thread.
    void SimulateKey(unsigned dik, bool down);
    // A key as a given layout sends it: where it sits and what it types.
    void SimulateKeyEvent(KeyEventCodes codes, bool down);
    void SimulateMouseMove(int x, int y);
    void SimulateMouseButton(bool left, bool down, int x, int y);
    void SimulateFocus(bool gained);
    void SimulateCloseButton();
    void SimulateMinimize(bool minimized);
    void SimulateSessionEnd();

private:
    // The system window, or the video library, may be talked to: made, and its display not
    // gone (DisplayLoss; every call would then wait on a dead connection).
    bool IsLive() const;
    bool IsVideoLive() const;
    // Removes the system window, collecting the display's errors about it; on a display that
    // is gone only forgets it.
    void DestroyNative();
    void TranslatePending();
    // Queues one close when the display destroyed the window from outside.
    void NoticeForeignDestroy();
    void Translate(const void* event);
    void Queue(unsigned id, uintptr_t wparam = 0, intptr_t lparam = 0);
    void ClearInput();
    // The key table with every key that went down since the last take; under the key lock.
    void CopyKeyState(uint8_t* table) const;
    void Wake();
    void PushWindowEvent(int kind);
    uintptr_t MouseFlags() const;

    struct NativeWindow;
    NativeWindow* m_native = nullptr;
    // Read by Post and the simulation calls, which any thread may make.
    std::atomic<uint32_t> m_windowId{0};
    uint64_t m_nativeId = 0;  // the X window, 0 on other displays
    bool m_goneNoticed = false;
    // The end request or the display's end was turned into a WM_QUERYENDSESSION.
    bool m_endNoticed = false;
    std::atomic<bool> m_videoStarted{false};
    std::thread::id m_owner;
    Procedure* m_procedure = nullptr;
    std::string m_error;

    std::deque<WindowMessage> m_pending;
    std::mutex m_postedLock;
    std::deque<WindowMessage> m_posted;
    bool m_quitPosted = false;
    int m_quitCode = 0;

    WindowRegion m_region;
    Cursor m_cursor = CURSOR_ARROW;
    bool m_minimized = false;
    bool m_focused = false;
    uint32_t m_focusLosses = 0;
    std::mutex m_keyLock;  // the pump writes the tables, the game thread takes them
    uint8_t m_keys[256] = {};
    uint8_t m_keysDownSinceTake[256] = {};
    KeyPresses m_pressesSinceTake;
    // The display's own key events for the window, each seen right before the video
    // library's reading of it: the keys whose last one was a release (by the display's key
    // code), and whether the last one pressed a key after its release. Followed only where the
    // display sends no release for a held key's repeats.
    bool m_repeatsWithoutRelease = true;
    std::bitset<256> m_displayKeyReleased;
    bool m_pressAfterRelease = false;
    int m_mouseX = 0;
    int m_mouseY = 0;
    bool m_mouseInside = false;
    bool m_leftDown = false;
    bool m_rightDown = false;
    bool m_dragging = false;
    int m_dragStartX = 0;
    int m_dragStartY = 0;
    int m_dragWindowX = 0;
    int m_dragWindowY = 0;
};

}  // namespace platform

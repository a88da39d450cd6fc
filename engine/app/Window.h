#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/WindowHook.h"
#include "platform/video/SystemWindow.h"

// Window styles, numbered as the desktop system the engine was designed on numbers them.
enum WindowStyle : uint32_t {
    WS_POPUP = 0x80000000u,
    WS_CHILD = 0x40000000u,
    WS_MINIMIZE = 0x20000000u,
    WS_VISIBLE = 0x10000000u,
    WS_MAXIMIZE = 0x01000000u,
    WS_CAPTION = 0x00C00000u,
    WS_SYSMENU = 0x00080000u,
    WS_MINIMIZEBOX = 0x00020000u,
};

// What the application asks of its window before it is made.
struct WindowOptions {
    std::string caption = "TEST Application";  // Shift-JIS
    std::string className = "QUENVAROLDWORKS";
    int width = 640;  // client size
    int height = 480;
    uint32_t style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    std::optional<platform::WindowRegion> region;  // none: the whole window shows
    bool centre = true;
};

// The application's window: owns the platform window, its hook list and its own hook.
// Every call belongs on the thread that created it.
class CWindow : public CWindowHook, private platform::SystemWindow::Procedure {
public:
    CWindow();
    ~CWindow() override;

    // 0 made; 1 the window could not be made (the message says why).
    virtual int Create(const WindowOptions& options);
    virtual HWND GetHWnd() { return m_hwnd; }
    // 0, or 1 when there is no window to move.
    virtual int SetPos(int x, int y);
    virtual void SetWindowRgn(const std::optional<platform::WindowRegion>& region);
    // Takes over the program's full-screen flag when it or the size changed.
    virtual void ApplyDisplayMode();
    virtual int SetClientSize(int width, int height);
    // Stores the client size; a change marks the window for the next ApplyDisplayMode.
    virtual void SetSize(int width, int height);
    virtual void SetCursorHidden(bool hidden);
    virtual void ShowCursor(bool show);
    virtual bool IsCursorShown() { return m_cursorShown; }
    virtual const WindowOptions& GetOptions() { return m_options; }
    virtual bool IsMinimized() { return m_minimized; }
    virtual CHookList* GetHookList() { return &m_hooks; }
    virtual void ClearHooks() { m_hooks.Clear(); }
    virtual void SetDirty() { m_dirty = true; }
    // One flag for the whole program.
    virtual void SetFullScreen(bool fullScreen);
    static bool IsProgramFullScreen();

    // The platform window whose queue the pump empties; it outlives the handle (which is
    // null from WM_NCDESTROY on) until DestroyNative.
    platform::SystemWindow* GetNative() { return m_native.get(); }
    // Removes the system window; runs on the creating thread before the object goes away.
    void DestroyNative();

    // The window's own hook, always the first in its list.
    intptr_t OnMessage(HWND hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam) override;

private:
    intptr_t OnWindowMessage(platform::SystemWindow& window,
                             const platform::WindowMessage& message) override;

    std::unique_ptr<platform::SystemWindow> m_native;
    HWND m_hwnd = nullptr;
    bool m_fullScreenAtCreation = false;
    WindowOptions m_options;
    CHookList m_hooks;
    bool m_cursorShown = true;
    bool m_cursorHidden = false;
    bool m_dirty = false;
    bool m_minimized = false;
};

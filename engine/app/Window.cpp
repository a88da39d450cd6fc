/*
 * Wraps the platform window: builds its creation parameters from WindowOptions, routes its
 * messages through a hook list, and applies the program-wide full-screen flag, client size, region
 * and cursor visibility. Create makes the window, points the platform window's procedure at this
 * object, registers the handle for the input-method switch and activation, and appends the
 * window's own hook. OnWindowMessage passes each message to CHookList::Dispatch. ApplyDisplayMode
 * picks up changes made through SetFullScreen or SetSize. DestroyNative undoes the registrations
 * and is also run by the destructor.
 */
#include "engine/app/Window.h"

#include <atomic>

#include "engine/ErrorOutput.h"
#include "engine/app/IMEControl.h"
#include "engine/app/InstanceActivation.h"
#include "platform/Cp932.h"

namespace {

// Shared by every CWindow. A window reads it at Create and again in ApplyDisplayMode.
std::atomic<bool> programFullScreen{false};
// Window creation is serialised program-wide.
CCriticalSection creationLock;

platform::SystemWindow::CreateParams ParamsFor(const WindowOptions& options, bool fullScreen) {
    platform::SystemWindow::CreateParams params;
    // Captions are Shift-JIS like every text of the program; the system wants UTF-8.
    if (!platform::Cp932ToUtf8(options.caption, params.title)) {
        params.title = options.caption;
    }
    params.width = options.width;
    params.height = options.height;
    params.style = 0;
    // WS_CAPTION is two bits and both must be set for a caption. For example, a style with only
    // 0x00800000 gets a popup window.
    if (fullScreen || (options.style & WS_POPUP) != 0 ||
        (options.style & WS_CAPTION) != WS_CAPTION) {
        params.style |= platform::SystemWindow::STYLE_POPUP;
    } else {
        params.style |= platform::SystemWindow::STYLE_CAPTION;
    }
    if ((options.style & WS_MINIMIZEBOX) != 0)
        params.style |= platform::SystemWindow::STYLE_MINIMIZE_BOX;
    params.centre = false;  // placed by Create itself
    return params;
}

}  // namespace

CWindow::CWindow() = default;

CWindow::~CWindow() {
    DestroyNative();
}

bool CWindow::IsProgramFullScreen() {
    return programFullScreen.load();
}

void CWindow::SetFullScreen(bool fullScreen) {
    programFullScreen.store(fullScreen);
}

int CWindow::Create(const WindowOptions& options) {
    // The lock is held through the whole creation, including the full-screen snapshot and the
    // registrations at the end.
    CCriticalLock guard(creationLock);
    m_options = options;
    m_fullScreenAtCreation = programFullScreen.load();
    auto window = std::make_unique<platform::SystemWindow>();
    // On failure m_native and m_hwnd keep whatever they held before.
    if (window->Create(ParamsFor(m_options, m_fullScreenAtCreation)) != 0) {
        ErrorOut("CWindow::CreateでCreateWindowに失敗。");
        return 1;
    }
    m_native = std::move(window);
    m_hwnd = m_native.get();
    // From here the platform window's messages reach OnWindowMessage and so the hook list.
    m_native->SetProcedure(this);
    if (m_fullScreenAtCreation) {
        m_native->SetFullScreen(true);
    } else if (m_options.region.has_value()) {
        m_native->SetRegion(*m_options.region);
    }
    if (!m_fullScreenAtCreation && m_options.width != 0 && m_options.height != 0 &&
        m_options.centre) {
        int screenWidth = 0;
        int screenHeight = 0;
        platform::SystemWindow::GetScreenSize(screenWidth, screenHeight);
        // The window is centred only when windowed, sized and centre is set. For example, 640 wide
        // on a 1920 screen gives x = (1920 - 640) >> 1 = 640.
        SetPos((screenWidth - m_options.width) >> 1, (screenHeight - m_options.height) >> 1);
    }
    // A zero width or height leaves the window hidden.
    if (m_options.width != 0 && m_options.height != 0) m_native->Show();
    // The input-method switch works on the window registered for this thread.
    CWindowHandleStore::Instance()->SetHWnd(m_hwnd);
    SetActivationWindow(m_hwnd);
    m_hooks.Add(this);
    return 0;
}

void CWindow::DestroyNative() {
    if (m_native == nullptr) return;
    // Detached first, so no message reaches this object while the window is torn down.
    m_native->SetProcedure(nullptr);
    // The thread's handle is cleared only if it still names this window.
    if (CWindowHandleStore::Instance()->GetHWnd() == m_native.get())
        CWindowHandleStore::Instance()->SetHWnd(nullptr);
    ClearActivationWindow(m_native.get());
    m_native.reset();
    m_hwnd = nullptr;
}

intptr_t CWindow::OnWindowMessage(platform::SystemWindow& window,
                                  const platform::WindowMessage& message) {
    return m_hooks.Dispatch(&window, message.id, message.wparam, message.lparam);
}

intptr_t CWindow::OnMessage(HWND hwnd, unsigned msg, uintptr_t wparam, intptr_t) {
    switch (msg) {
        case WM_DESTROY:
            // The window is hidden here; the platform window itself stays in m_native until
            // DestroyNative.
            if (hwnd != nullptr) hwnd->Hide();
            break;
        case WM_SIZE:
            // Other WM_SIZE kinds, such as maximised, leave the flag as it is.
            if (wparam == SIZE_MINIMIZED) m_minimized = true;
            if (wparam == SIZE_RESTORED) m_minimized = false;
            break;
        case WM_ACTIVATEAPP:
            if (wparam != 0) m_minimized = false;
            break;
        case WM_NCDESTROY:
            // From here on GetHWnd returns null and the setters skip the window, while GetNative
            // still returns the platform window.
            m_hwnd = nullptr;
            break;
        default:
            break;
    }
    // Always 0, so later hooks and the default procedure still run.
    return 0;
}

int CWindow::SetPos(int x, int y) {
    // Moving is skipped in full screen.
    if (m_hwnd == nullptr || programFullScreen.load()) return 0;
    m_hwnd->SetPosition(x, y);
    return 0;
}

void CWindow::SetWindowRgn(const std::optional<platform::WindowRegion>& region) {
    m_options.region = region;
    // The region is stored even without a window. An empty optional passes a default-constructed
    // region.
    if (m_hwnd != nullptr) m_hwnd->SetRegion(region.value_or(platform::WindowRegion{}));
}

void CWindow::ApplyDisplayMode() {
    const bool fullScreen = programFullScreen.load();
    // Nothing happens when the mode is unchanged and SetSize or SetDirty marked nothing.
    if (fullScreen == m_fullScreenAtCreation && !m_dirty) return;
    // The new mode is recorded before the window check, so a call made without a window will not
    // act again later for the same change.
    m_fullScreenAtCreation = fullScreen;
    m_dirty = false;
    if (m_hwnd == nullptr) return;
    if (fullScreen) {
        m_hwnd->SetFullScreen(true);
        m_hwnd->Show();
        CIMEControl::Instance()->Disable();
        return;
    }
    m_hwnd->SetFullScreen(false);
    int screenWidth = 0;
    int screenHeight = 0;
    platform::SystemWindow::GetScreenSize(screenWidth, screenHeight);
    // Leaving full screen restores the stored client size and centres the window, the same way
    // Create does.
    m_hwnd->SetClientSize(m_options.width, m_options.height);
    m_hwnd->SetPosition((screenWidth - m_options.width) >> 1,
                        (screenHeight - m_options.height) >> 1);
    m_hwnd->Show();
    CIMEControl::Instance()->Enable();
}

int CWindow::SetClientSize(int width, int height) {
    m_options.width = width;
    m_options.height = height;
    // The size is stored even in full screen, so the next return to windowed mode uses it.
    if (m_hwnd == nullptr || programFullScreen.load()) return 0;
    if (width != 0 && height != 0) m_hwnd->Show();
    m_hwnd->SetClientSize(width, height);
    return 0;
}

void CWindow::SetSize(int width, int height) {
    if (width != m_options.width || height != m_options.height) m_dirty = true;
    m_options.width = width;
    m_options.height = height;
}

void CWindow::SetCursorHidden(bool hidden) {
    if (hidden == m_cursorHidden) return;
    m_cursorHidden = hidden;
    // In full screen, unhiding does not show the cursor; ShowCursor must be called for that.
    if (hidden || !programFullScreen.load()) ShowCursor(!hidden);
}

void CWindow::ShowCursor(bool show) {
    // While hidden through SetCursorHidden, requests to show the cursor are ignored. m_cursorShown
    // prevents repeated calls to the platform window.
    if (show && m_cursorHidden) return;
    if (show == m_cursorShown) return;
    m_cursorShown = show;
    if (m_hwnd != nullptr) m_hwnd->ShowCursor(show);
}

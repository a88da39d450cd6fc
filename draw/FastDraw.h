#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "draw/FastPlane.h"
#include "engine/app/AppDisplay.h"
#include "engine/app/WindowHook.h"
#include "engine/thread/Lock.h"

namespace platform {
class Presenter;
}

// Told on every present: slot 0 gets a drawing context on the back plane, slot 1 the back
// plane itself. A listener whose enabled flag is clear is skipped.
class CDrawListener {
public:
    virtual ~CDrawListener() = default;
    virtual void OnDrawContext(HDC context) = 0;
    virtual void OnDrawPlane(CFastPlane* backPlane) = 0;
    bool enabled = true;
};

class CListenerList {
public:
    virtual ~CListenerList() = default;
    virtual void Add(CDrawListener* listener);
    // Removes every equal entry.
    virtual void Remove(CDrawListener* listener);
    virtual void Clear();
    virtual bool IsEmpty();
    virtual void CallAll0(HDC context);
    virtual void CallAll1(CFastPlane* backPlane);

private:
    std::vector<CDrawListener*> m_listeners;
};

// The screen of one application thread: the display mode, the primary plane standing for
// the visible screen, the back plane every screen draws into, and, on an 8-bit screen, the
// conversion plane. Presents the back plane whole or by rectangles and restores every plane
// after a mode change.
class CFastDraw : public CWindowHook, public CAppDisplay {
public:
    // Presents into the calling thread's application window, or into memory when the thread
    // has none. Records itself as the thread's current display.
    CFastDraw();
    // Presents through the given presenter (tests pick the screen's format this way).
    explicit CFastDraw(std::unique_ptr<platform::Presenter> presenter);
    ~CFastDraw() override;
    CFastDraw(const CFastDraw&) = delete;
    CFastDraw& operator=(const CFastDraw&) = delete;

    intptr_t OnMessage(HWND hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam) override;
    // Copies the back plane (null: whole) to the screen; notify runs the listeners and the
    // brightness fade first.
    virtual void Present(const RECT* rect = nullptr, bool notify = true);
    // The rectangles of one frame, each copied as Present copies it (listeners and fade before
    // each one when notify is set), then made visible together.
    void PresentRects(std::span<const RECT> rects, bool notify = true);

    // A nonzero width or height replaces the stored one; bpp 0 means 16. Always 0: a full
    // screen that cannot be had falls back to windowed.
    int ChangeDisplay(bool fullScreen, int width, int height, int bpp);
    // 1 without a presenter, 2 when no mode could be set, else 0.
    int ChangeDisplayInner(bool fullScreen);
    int BeginChangeDisplay();
    int TestDisplayMode(int width, int height, bool fullScreen, int bpp);
    int EndChangeDisplay();
    void RestoreIfLost();

    void GetDisplayMode(bool& fullScreen, int& width, int& height, int& bpp);
    void GetSize(int& width, int& height);
    bool IsFullScreen() { return m_fullScreen != 0; }

    CFastPlane* GetPrimaryPlane() { return &m_primaryPlane; }
    CFastPlane* GetBackPlane() { return &m_backPlane; }
    CFastPlane* GetConversionPlane() { return &m_conversionPlane; }
    platform::Presenter* GetPresenter() { return m_presenter.get(); }
    bool HasPresenter() const { return m_presenter != nullptr; }

    // Offset of the whole picture on the screen, and a fade of every present (256: none).
    void SetShake(int x, int y);
    void SetBrightness(int brightness) { m_brightness = brightness; }
    CListenerList* GetDrawListenersA() { return &m_drawListenersA; }
    CListenerList* GetDrawListenersB() { return &m_drawListenersB; }
    CListenerList* GetGdiListeners() { return &m_gdiListeners; }

    // The planes restored after a mode change; each at most once.
    void RegisterPlane(CFastPlane* plane);
    void UnregisterPlane(CFastPlane* plane);
    bool IsRegistered(const CFastPlane* plane) const;
    size_t GetPlaneCount() const { return m_planes.size(); }
    // Planes that name this display as their owner, so that they let go of it when it goes.
    void AddOwnedPlane(CFastPlane* plane);
    void RemoveOwnedPlane(CFastPlane* plane);

    CCriticalSection& GetLock() { return m_lock; }

private:
    void Construct();
    // Present without making the copy visible: false when nothing reached the screen, so
    // there is nothing to flush.
    bool PresentWithoutFlush(const RECT* rect, bool notify);
    void PresentRect(const RECT& source, int x, int y);

    std::unique_ptr<platform::Presenter> m_presenter;
    uint8_t m_fullScreen = 0;
    int32_t m_width = 640;
    int32_t m_height = 480;
    int32_t m_bpp = 16;
    uint8_t m_changing = 0;
    uint8_t m_fullScreenInvolved = 0;
    int32_t m_brightness = 256;
    int32_t m_shakeX = 0;
    int32_t m_shakeY = 0;
    HWND m_window = nullptr;
    bool m_hooked = false;
    CListenerList m_drawListenersA;
    CListenerList m_drawListenersB;
    CListenerList m_gdiListeners;
    uint8_t m_restorePending = 0;
    std::vector<CFastPlane*> m_planes;
    std::vector<CFastPlane*> m_ownedPlanes;
    CFastPlane m_primaryPlane;
    CFastPlane m_conversionPlane;
    CFastPlane m_backPlane;
    CCriticalSection m_lock;
};

// What the display's window hook calls: the application's repaint and close callbacks
// (null: none) and the cursor the screens want shown. The application installs them once its
// loop runs and sets the cursor every frame. A close that came while there was no close
// callback is called at once when one is installed.
using WindowCallback = void (*)();
void SetWindowCallbacks(WindowCallback onRepaint, WindowCallback onClose);
enum ScreenCursor : int {
    SCREEN_CURSOR_NONE = 0,  // the standard arrow
    SCREEN_CURSOR_HAND = 1,
};
void SetScreenCursor(ScreenCursor cursor);
ScreenCursor GetScreenCursor();

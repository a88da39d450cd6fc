/*
 * Runs the display of one application thread. CFastDraw owns the presenter and the primary, back
 * and conversion planes. It changes the display mode through a Begin, Test, End sequence under its
 * lock, and presents the back plane after running its listeners and fade. The display records
 * itself as the thread's current one so that planes made without an owner find it, and it keeps
 * the list of planes to restore after a mode change. As a window hook it answers paint,
 * activation, cursor, power and end-of-session messages, using file-level repaint and close
 * callbacks and the cursor the screens asked for.
 */
#include "draw/FastDraw.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "draw/DrawHolder.h"
#include "draw/PlaneEffects.h"
#include "draw/blit/BlendTables.h"
#include "engine/ErrorOutput.h"
#include "engine/app/AppManager.h"
#include "engine/app/AppWindowBase.h"
#include "engine/app/Window.h"
#include "platform/video/MessageBox.h"
#include "platform/video/Presenter.h"

namespace {

WindowCallback onRepaint = nullptr;
WindowCallback onClose = nullptr;
// The thread that installed the callbacks: the window's, the one that may present.
std::atomic<std::thread::id> callbackThread{};
ScreenCursor currentCursor = SCREEN_CURSOR_NONE;
// The cursor set last; -1 so that the first WM_SETCURSOR always sets one.
int lastCursor = -1;
// Set by a WM_PAINT, cleared by every other message: one repaint per burst of paints.
bool painting = false;

// Power-broadcast events that announce a suspend (the query, query-failed, suspend and
// standby notices).
constexpr uintptr_t kLastSuspendEvent = 5;
// Message and command values that OnMessage compares against.
constexpr uintptr_t SC_SCREENSAVE = 0xF140;
constexpr unsigned WM_PALETTECHANGED = 0x0311;
constexpr auto kFullScreenSettle = std::chrono::milliseconds(500);

CWindow* ThreadWindow() {
    return CAppManager::Instance()->GetMyWindow();
}

// A close asked for before the application installed its callbacks (an end signal during
// start-up) waits for them instead of being lost; removing the callbacks forgets it.
bool closePending = false;

// Reached from the hook on end of session, user change, memory compaction and suspend events.
void CallClose() {
    if (onClose != nullptr) {
        onClose();
    } else {
        closePending = true;
    }
}

// A closed box leaves its picture on the window until the window is painted again, and a box
// shown right after it (or a frame that changes nothing there) would not paint it.
void RepaintAfterBox() {
    // The box handler is process-wide and installed once, so only the thread that installed the
    // callbacks repaints through them.
    if (callbackThread.load() != std::this_thread::get_id()) return;
    if (onRepaint != nullptr) onRepaint();
}

}  // namespace

// Calling again replaces both callbacks. The box handler is registered only on the first call,
// whichever thread makes it. A null repaint clears the recorded thread, so RepaintAfterBox then
// repaints on no thread.
void SetWindowCallbacks(WindowCallback repaint, WindowCallback close) {
    onRepaint = repaint;
    onClose = close;
    callbackThread = repaint != nullptr ? std::this_thread::get_id() : std::thread::id();
    static std::once_flag installed;
    std::call_once(installed, [] { platform::SetBoxClosedHandler(RepaintAfterBox); });
    const bool pending = closePending;
    closePending = false;
    if (pending && close != nullptr) close();
}

void SetScreenCursor(ScreenCursor cursor) {
    currentCursor = cursor;
}

ScreenCursor GetScreenCursor() {
    return currentCursor;
}

// ---------------------------------------------------------------------------------------------
// CListenerList

void CListenerList::Add(CDrawListener* listener) {
    m_listeners.push_back(listener);
}

void CListenerList::Remove(CDrawListener* listener) {
    std::erase(m_listeners, listener);
}

void CListenerList::Clear() {
    m_listeners.clear();
}

bool CListenerList::IsEmpty() {
    return m_listeners.empty();
}

// Listeners are visited in the order they were added; a listener added twice is told twice.
void CListenerList::CallAll0(HDC context) {
    for (CDrawListener* listener : m_listeners) {
        if (listener->enabled) listener->OnDrawContext(context);
    }
}

void CListenerList::CallAll1(CFastPlane* backPlane) {
    for (CDrawListener* listener : m_listeners) {
        if (listener->enabled) listener->OnDrawPlane(backPlane);
    }
}

// ---------------------------------------------------------------------------------------------
// CFastDraw

CFastDraw::CFastDraw() : m_primaryPlane(this), m_conversionPlane(this), m_backPlane(this) {
    // Without a window the display keeps its default 640 by 480 size, and that size also sizes the
    // memory presenter.
    CWindow* window = ThreadWindow();
    if (window != nullptr) {
        m_width = window->GetOptions().width;
        m_height = window->GetOptions().height;
    }
    if (window != nullptr && window->GetNative() != nullptr) {
        m_presenter = platform::CreateWindowPresenter(*window->GetNative());
    } else {
        m_presenter = platform::CreateMemoryPresenter(m_width, m_height);
    }
    Construct();
}

// The given presenter is used even when the thread has a window; only the size comes from the
// window.
CFastDraw::CFastDraw(std::unique_ptr<platform::Presenter> presenter)
    : m_presenter(std::move(presenter)),
      m_primaryPlane(this),
      m_conversionPlane(this),
      m_backPlane(this) {
    if (CWindow* window = ThreadWindow()) {
        m_width = window->GetOptions().width;
        m_height = window->GetOptions().height;
    }
    Construct();
}

void CFastDraw::Construct() {
    // Planes made later on this thread without an owner find this display through GetOwner. A
    // second display made on the same thread replaces the first as current.
    CurrentDrawHolder().Set(this);
    m_window = GetAppHWnd();
    // Only a display with an application window joins the application manager and receives
    // messages. m_hooked records this, so the destructor undoes exactly that.
    if (m_window != nullptr) {
        CAppManager::Instance()->Add(this);
        CAppManager::Instance()->AddHook(this);
        m_hooked = true;
    }
    // The back plane keeps its pixels across mode changes, and the blend tables are built for
    // every display made.
    m_primaryPlane.SetSystemMemory(false);
    m_backPlane.SetKeepContents(true);
    BuildBlendTables();
}

CFastDraw::~CFastDraw() {
    if (m_hooked) {
        CAppManager::Instance()->RemoveHook(this);
        CAppManager::Instance()->RemoveDraw(this);
    }
    // The member planes are released while their owner pointer is still valid, so each one
    // unregisters itself from m_planes.
    m_backPlane.Release();
    m_conversionPlane.Release();
    m_primaryPlane.Release();
    // Planes that outlive the display must not reach back into it.
    m_planes.clear();
    // The member planes are not detached. Their destructors run after this body, and before
    // m_ownedPlanes and m_planes (declared earlier) are destroyed, so they can still remove
    // themselves. Other planes live on, but once detached, GetOwner gives them null instead of the
    // thread's display.
    const std::vector<CFastPlane*> owned = m_ownedPlanes;
    for (CFastPlane* plane : owned) {
        if (plane != &m_primaryPlane && plane != &m_conversionPlane && plane != &m_backPlane) {
            plane->DetachOwner();
        }
    }
    CThreadLocal<CFastDraw*>& current = CurrentDrawHolder();
    // Another display may have become the thread's current one since; it is left in place.
    if (!current.IsUnset() && current.Get() == this) {
        current.ClearCurrentThread();
    }
}

void CFastDraw::RegisterPlane(CFastPlane* plane) {
    // Registering a plane that is already listed changes nothing.
    if (!IsRegistered(plane)) {
        m_planes.push_back(plane);
    }
}

void CFastDraw::UnregisterPlane(CFastPlane* plane) {
    auto found = std::find(m_planes.begin(), m_planes.end(), plane);
    if (found != m_planes.end()) {
        m_planes.erase(found);
    }
}

void CFastDraw::AddOwnedPlane(CFastPlane* plane) {
    m_ownedPlanes.push_back(plane);
}

void CFastDraw::RemoveOwnedPlane(CFastPlane* plane) {
    std::erase(m_ownedPlanes, plane);
}

bool CFastDraw::IsRegistered(const CFastPlane* plane) const {
    return std::find(m_planes.begin(), m_planes.end(), plane) != m_planes.end();
}

void CFastDraw::GetDisplayMode(bool& fullScreen, int& width, int& height, int& bpp) {
    fullScreen = m_fullScreen != 0;
    width = m_width;
    height = m_height;
    bpp = m_bpp;
}

void CFastDraw::GetSize(int& width, int& height) {
    width = m_width;
    height = m_height;
}

void CFastDraw::SetShake(int x, int y) {
    m_shakeX = x;
    m_shakeY = y;
}

int CFastDraw::ChangeDisplay(bool fullScreen, int width, int height, int bpp) {
    // A zero width or height keeps the stored one. For example, ChangeDisplay(true, 0, 0, 0) tries
    // full screen at the stored size with 16 bits per pixel.
    if (width != 0) m_width = width;
    if (height != 0) m_height = height;
    m_bpp = bpp == 0 ? 16 : bpp;
    ChangeDisplayInner(fullScreen);
    return 0;
}

int CFastDraw::ChangeDisplayInner(bool fullScreen) {
    if (!m_presenter) {
        return 1;
    }
    // The windowed attempt is a fallback. A successful TestDisplayMode clears m_changing, which
    // makes later calls in the same change return at once, so after a full-screen success the
    // windowed call does nothing. If every attempt fails, m_changing stays set and
    // EndChangeDisplay reports it, giving 2.
    BeginChangeDisplay();
    if (fullScreen) {
        TestDisplayMode(m_width, m_height, true, m_bpp);
    }
    TestDisplayMode(m_width, m_height, false, 0);
    return EndChangeDisplay() != 0 ? 2 : 0;
}

int CFastDraw::BeginChangeDisplay() {
    // The lock entered here is left by EndChangeDisplay on every path, so callers pair the two
    // even when this returns 1.
    m_lock.Enter();
    m_changing = 1;
    m_fullScreenInvolved = 0;
    if (!m_presenter) {
        return 1;
    }
    // The conversion and primary planes are dropped before the mode changes; TestDisplayMode
    // rebuilds the back plane through CreateSecondary.
    m_conversionPlane.Release();
    m_primaryPlane.Release();
    if (m_fullScreen && m_presenter->RestoreDesktopMode() != 0) {
        ErrorOut("CFastDraw::BeginChangeDisplayでRestoreDisplayModeに失敗..");
    }
    return 0;
}

int CFastDraw::TestDisplayMode(int width, int height, bool fullScreen, int bpp) {
    // Outside a Begin and End pair, or after an earlier attempt in the same pair succeeded, this
    // does nothing and reports success.
    if (!m_changing || !m_presenter) {
        return 0;
    }
    // The half-second settle and the window dirtying apply when full screen is entered or left, or
    // when the screen was full already; a windowed-to-windowed change skips them.
    if (fullScreen != (m_fullScreen != 0) || m_fullScreen) {
        m_fullScreenInvolved = 1;
    }
    if (m_fullScreenInvolved) {
        if (CWindow* window = ThreadWindow()) window->SetDirty();
    }
    // The flag is recorded before SetMode, so a failed full-screen attempt leaves m_fullScreen
    // set. The windowed fallback then counts as a change out of full screen.
    m_fullScreen = fullScreen ? 1 : 0;
    if (m_presenter->SetMode(fullScreen, width, height, bpp) != 0) {
        ErrorOut(fullScreen ? "CFastDraw::TestDisplayModeのSetDisplayModeに失敗"
                            : "CFastDraw::TestDisplayModeのSetCooperativeLevelにDDSC_NORMALで失敗");
        return 1;
    }
    if (m_primaryPlane.CreatePrimary(width, height) != 0) {
        ErrorOut("CFastDraw::TestDisplayModeでCreatePrimaryに失敗");
        return 1;
    }
    // An 8-bit screen gets a DIB-style back plane, whose RGB555 rows are rounded to four bytes. It
    // also gets a conversion plane in the screen's own format, through which presents copy.
    if (m_primaryPlane.GetSurfaceType() == Palette8) {
        m_backPlane.SetDibWanted(true);
    }
    if (m_backPlane.CreateSecondary(&m_primaryPlane) != 0) {
        ErrorOut("CFastDraw::TestDisplayModeでCreateSecondaryに失敗");
        return 1;
    }
    if (m_primaryPlane.GetSurfaceType() == Palette8) {
        m_conversionPlane.InnerCreate(width, height, false, true);
    }
    if (CWindow* window = ThreadWindow()) {
        window->SetFullScreen(fullScreen);
        window->ApplyDisplayMode();
    }
    m_width = width;
    m_height = height;
    // Clearing m_changing marks this attempt as the successful one, both for later calls and for
    // EndChangeDisplay.
    m_changing = 0;
    m_bpp = bpp;
    return 0;
}

int CFastDraw::EndChangeDisplay() {
    if (!m_presenter || m_changing) {
        if (m_presenter) ErrorOut("CFastDraw::BeginChangeDisplay～EndChangeDisplayに失敗");
        m_lock.Leave();
        return 1;
    }
    // After a change involving full screen, the display gets half a second to settle before the
    // window and planes are touched.
    if (m_fullScreenInvolved) {
        std::this_thread::sleep_for(kFullScreenSettle);
    }
    if (CWindow* window = ThreadWindow()) {
        window->ShowCursor(!m_fullScreen);
        window->SetSize(m_width, m_height);
        window->SetFullScreen(m_fullScreen != 0);
        window->ApplyDisplayMode();
    }
    // Restoring a plane may add and remove a temporary one: walk a copy, skipping planes that
    // left the list on the way.
    const std::vector<CFastPlane*> planes = m_planes;
    for (CFastPlane* plane : planes) {
        if (IsRegistered(plane)) plane->Restore();
    }
    // The 555-to-palette table is rebuilt for the new screen on every change, as it is on
    // WM_PALETTECHANGED.
    BuildRgb555ToPaletteTable(nullptr, 0);
    m_lock.Leave();
    return 0;
}

void CFastDraw::RestoreIfLost() {
    // Rebuilds the current mode only when the presenter reports its surfaces lost.
    if (m_presenter && m_presenter->IsLost()) {
        ChangeDisplayInner(m_fullScreen != 0);
    }
}

void CFastDraw::Present(const RECT* rect, bool notify) {
    if (PresentWithoutFlush(rect, notify)) {
        m_presenter->Flush();
    }
}

void CFastDraw::PresentRects(std::span<const RECT> rects, bool notify) {
    bool copied = false;
    for (const RECT& rect : rects) {
        // PresentWithoutFlush is evaluated first, so every rectangle is copied even after one has
        // succeeded; a single flush follows if any did.
        copied = PresentWithoutFlush(&rect, notify) || copied;
    }
    if (copied) {
        m_presenter->Flush();
    }
}

bool CFastDraw::PresentWithoutFlush(const RECT* rect, bool notify) {
    // A minimized window gets nothing, and nothing is flushed.
    if (CWindow* window = ThreadWindow(); window != nullptr && window->IsMinimized()) {
        return false;
    }
    // WM_ACTIVATEAPP sets m_restorePending, and the next present restores lost surfaces instead of
    // drawing. While an application exists whose loop is not yet running, the flag stays set and
    // every present is skipped.
    if (m_restorePending) {
        CAppWindowPart* app = CAppManager::Instance()->GetMyApp();
        // Without an application there is no loop to run first.
        if (app == nullptr || app->IsRunning()) {
            RestoreIfLost();
            m_restorePending = 0;
        }
        return false;
    }
    if (!m_presenter || !m_backPlane.GetSurfaceInfo()->IsValid()) {
        return false;
    }
    // On a notified present, plane listeners A run first. Then drawing-context listeners run
    // inside one BeginPaint and EndPaint pair, skipped when the back plane gives no context. Then
    // come plane listeners B, and last the fade, so the fade covers all the listeners drew. A
    // brightness other than 256 is passed as its low byte.
    if (notify) {
        m_drawListenersA.CallAll1(&m_backPlane);
        if (!m_gdiListeners.IsEmpty()) {
            if (HDC context = m_backPlane.BeginPaint()) {
                m_gdiListeners.CallAll0(context);
                m_backPlane.EndPaint();
            }
        }
        m_drawListenersB.CallAll1(&m_backPlane);
        if (m_brightness != 256) {
            m_backPlane.Fade(static_cast<uint8_t>(m_brightness), nullptr);
        }
    }
    CFastPlane* source = &m_backPlane;
    // An 8-bit screen cannot take the back plane directly: the back plane is converted into the
    // conversion plane first, and that plane is presented.
    if (m_primaryPlane.GetSurfaceType() == Palette8) {
        m_conversionPlane.BltPlane(&m_backPlane, 0, 0);
        source = &m_conversionPlane;
    }
    if (!source->GetSurfaceInfo()->IsValid()) {
        return false;
    }
    const RECT whole{0, 0, m_width, m_height};
    const int dx = m_shakeX, dy = m_shakeY;
    if (dx == 0 && dy == 0) {
        const RECT s = rect != nullptr ? *rect : whole;
        PresentRect(s, s.left, s.top);
    } else if (rect == nullptr) {
        RECT s = whole, d = whole;
        if (dx > 0) {
            s.right -= dx;
            d.left += dx;
        } else {
            s.left -= dx;
            d.right += dx;
        }
        if (dy > 0) {
            s.bottom -= dy;
            d.top += dy;
        } else {
            s.top -= dy;
            d.bottom += dy;
        }
        if (m_fullScreen) {
            // The strips the picture leaves uncovered take the fill colour; a window keeps
            // what it showed there.
            const uint32_t fill = source->GetFillColor() & 0xFFFFFF;
            m_presenter->Fill({0, 0, m_width, d.top}, fill);
            m_presenter->Fill({0, d.top, d.left, d.bottom}, fill);
            m_presenter->Fill({d.right, d.top, m_width, d.bottom}, fill);
            m_presenter->Fill({0, d.bottom, m_width, m_height}, fill);
        }
        PresentRect(s, d.left, d.top);
    } else {
        // The screen cuts the moved rectangle to itself, moving the source edges along.
        PresentRect(*rect, rect->left + dx, rect->top + dy);
    }
    return true;
}

void CFastDraw::PresentRect(const RECT& source, int x, int y) {
    // The rectangle within the source plane; the screen clips the rest.
    CSurfaceInfo* info = m_backPlane.GetSurfaceInfo();
    if (m_primaryPlane.GetSurfaceType() == Palette8) {
        info = m_conversionPlane.GetSurfaceInfo();
    }
    RECT s;
    info->ClampRect(&s, &source);
    // When the clamp moves the left or top edge, the destination moves by the same amount. A
    // source {-5, 0, 100, 50} at x -5 that is clamped to start at 0 is drawn at x 0, so each pixel
    // stays where it was.
    x += s.left - source.left;
    y += s.top - source.top;
    // A rectangle wholly outside the plane draws nothing.
    if (s.left >= s.right || s.top >= s.bottom) {
        return;
    }
    m_presenter->Copy(info->GetPixels(), info->GetPitch(), {s.left, s.top, s.right, s.bottom}, x,
                      y);
}

// Every message but WM_PAINT clears painting. A run of paint messages with nothing between them
// therefore repaints and presents once, and the next paint after any other message does it again.
intptr_t CFastDraw::OnMessage(HWND, unsigned msg, uintptr_t wparam, intptr_t) {
    switch (msg) {
        case WM_PAINT:
            if (!painting) {
                painting = true;
                if (onRepaint != nullptr) onRepaint();
                Present(nullptr, true);
            }
            return 0;
        case WM_QUERYENDSESSION:
        // End of session and user change ask the application to close and return 1.
        case WM_USERCHANGED:
            painting = false;
            CallClose();
            return 1;
        case WM_ACTIVATEAPP:
            painting = false;
            // Only activation (nonzero wparam) schedules a restore; deactivation just ends the
            // paint burst.
            if (wparam != 0) m_restorePending = 1;
            return 0;
        case WM_SETCURSOR:
            painting = false;
            // The window cursor is set only when the wanted cursor differs from the last one set.
            // Any cursor other than SCREEN_CURSOR_HAND shows the arrow.
            if (static_cast<int>(currentCursor) != lastCursor) {
                lastCursor = currentCursor;
                if (m_window != nullptr) {
                    m_window->SetCursor(currentCursor == SCREEN_CURSOR_HAND
                                            ? platform::SystemWindow::CURSOR_HAND
                                            : platform::SystemWindow::CURSOR_ARROW);
                }
            }
            return 1;
        // The close is requested before the box is shown, so the close callback runs before the
        // box blocks.
        case WM_COMPACTING:
            painting = false;
            CallClose();
            platform::ShowMessageBox("続行不能",
                                     "メモリが不足しているため、\nゲームを続行できません。\n",
                                     platform::MESSAGE_BOX_PLAIN);
            return 1;
        case WM_SYSCOMMAND:
            painting = false;
            // Returns 1 only for SC_SCREENSAVE, and 0 for every other system command.
            return wparam == SC_SCREENSAVE ? 1 : 0;
        case WM_POWERBROADCAST:
            painting = false;
            // Power events up to kLastSuspendEvent close; later power events only end the paint
            // burst.
            if (wparam <= kLastSuspendEvent) CallClose();
            return 0;
        case WM_PALETTECHANGED:
            painting = false;
            BuildRgb555ToPaletteTable(nullptr, 0);
            return 0;
        default:
            painting = false;
            return 0;
    }
}

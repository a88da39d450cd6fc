/*
 * Tracks the mouse buttons from window messages and reads the cursor through the platform window,
 * and CMouseInput turns those readings into per-frame snapshots. CMouseReader registers itself as
 * a hook for its whole lifetime. CMouseInput::Update saves the previous buttons, then pulls
 * position and buttons through GetInfo. Pushed and released tests compare the two snapshots and
 * are held back by a guard counter for the first updates.
 */
#include "engine/app/MouseInput.h"

#include "engine/app/AppManager.h"
#include "engine/app/KeyInput.h"
#include "platform/video/SystemWindow.h"

CMouseReader::CMouseReader() {
    CAppManager::Instance()->AddHook(this);
}

CMouseReader::~CMouseReader() {
    CAppManager::Instance()->RemoveHook(this);
}

intptr_t CMouseReader::OnMessage(HWND, unsigned msg, uintptr_t wparam, intptr_t) {
    switch (msg) {
        case WM_MOUSEMOVE:
            // Move messages carry the button flags in wparam, so the state resyncs even if an up
            // or down message was missed.
            m_left = (wparam & MK_LBUTTON) != 0;
            m_right = (wparam & MK_RBUTTON) != 0;
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            m_left = msg == WM_LBUTTONDOWN;
            // The latch only turns on here; only GetInfo or GetPos with the cursor outside turns
            // it off.
            m_leftDownSinceRead = m_leftDownSinceRead || m_left;
            StampInputActivity();
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            m_right = msg == WM_RBUTTONDOWN;
            m_rightDownSinceRead = m_rightDownSinceRead || m_right;
            StampInputActivity();
            break;
        default:
            break;
    }
    // Always 0, so the window's other hooks and the default procedure still see every mouse
    // message.
    return 0;
}

int CMouseReader::GetPos(int& x, int& y) {
    HWND hwnd = CAppManager::Instance()->GetHWnd();
    if (hwnd == nullptr) {
        return 1;
    }
    hwnd->GetMousePosition(x, y);
    // In windowed mode a cursor outside the client area drops both the held state and the latches,
    // unless SetAllowOutside(true) was called.
    if (!CAppManager::Instance()->IsFullScreen() && !m_allowOutside && !hwnd->IsMouseInside()) {
        m_left = false;
        m_right = false;
        m_leftDownSinceRead = false;
        m_rightDownSinceRead = false;
    }
    return 0;
}

int CMouseReader::GetInfo(int& x, int& y, int& buttons) {
    if (GetPos(x, y) != 0) {
        return 1;
    }
    // A button counts when held now or latched since the last read. For example, left latched and
    // right held gives 2 + 1 = 3.
    buttons = (m_right || m_rightDownSinceRead ? 1 : 0) + (m_left || m_leftDownSinceRead ? 2 : 0);
    m_leftDownSinceRead = false;
    m_rightDownSinceRead = false;
    return 0;
}

bool CMouseReader::GetPushed(bool& left, bool& right) {
    left = m_left && !m_previousLeft;
    right = m_right && !m_previousRight;
    // This updates the previous state, so a second call in the same frame reports no push.
    m_previousLeft = m_left;
    m_previousRight = m_right;
    return left;
}

void CMouseReader::ResetPushed() {
    m_previousLeft = false;
    m_previousRight = false;
}

void CMouseReader::SetCursorPos(int x, int y) {
    if (HWND hwnd = CAppManager::Instance()->GetHWnd()) {
        hwnd->WarpMouse(x, y);
    }
}

CMouseInput::CMouseInput() = default;

int CMouseInput::GetPos(int& x, int& y) {
    x = m_x;
    y = m_y;
    return 0;
}

int CMouseInput::GetInfo(int& x, int& y, int& buttons) {
    x = m_x;
    y = m_y;
    buttons = m_buttons;
    return 0;
}

bool CMouseInput::GetPushed(bool& left, bool& right) {
    // Unlike IsLeftPushed, this does not consult m_guard. It also leaves the previous state alone,
    // so repeated calls agree until the next Update.
    left = m_left && !m_previousLeft;
    right = m_right && !m_previousRight;
    return left;
}

bool CMouseInput::GetReleased(bool& left, bool& right) {
    left = m_previousLeft && !m_left;
    right = m_previousRight && !m_right;
    return left;
}

void CMouseInput::Reset() {
    m_left = m_right = false;
    m_previousLeft = m_previousRight = false;
}

void CMouseInput::SetPos(int x, int y) {
    // Stored at once, so GetPos returns the new point before the next Update reads the real
    // cursor.
    m_x = x;
    m_y = y;
    m_reader.SetCursorPos(x, y);
}

int CMouseInput::Update() {
    // m_guard starts at 2: the first Update leaves 1, the second leaves 0. Push and release tests
    // work only after that, and a button held from the start never reads pushed, because by then
    // its previous state is down too.
    if (m_guard > 0) {
        --m_guard;
    }
    // The previous state must be saved before reading. A failed read sets both buttons up, so a
    // button held before it reads as released.
    m_previousRight = m_right;
    m_previousLeft = m_left;
    if (m_reader.GetInfo(m_x, m_y, m_buttons) != 0) {
        m_right = m_left = false;
        return 1;
    }
    m_right = (m_buttons & 1) != 0;
    m_left = (m_buttons & 2) != 0;
    return 0;
}

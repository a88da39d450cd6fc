/*
 * Keeps a per-thread window handle and a process-wide input-method state. Enable and Disable act
 * only on a real change of state, then switch text input on the calling thread's registered
 * window, if there is one.
 */
#include "engine/app/IMEControl.h"

#include "engine/Singleton.h"
#include "platform/video/SystemWindow.h"

CWindowHandleStore* CWindowHandleStore::Instance() {
    return CSingleton<CWindowHandleStore>::Instance();
}

void CWindowHandleStore::Destroy() {
    CSingleton<CWindowHandleStore>::Destroy();
}

CIMEControl* CIMEControl::Instance() {
    return CSingleton<CIMEControl>::Instance();
}

void CIMEControl::Destroy() {
    CSingleton<CIMEControl>::Destroy();
}

HWND CWindowHandleStore::GetHWnd() {
    return m_handles.Get();
}

void CWindowHandleStore::SetHWnd(HWND hwnd) {
    m_handles.Set(hwnd);
}

void CIMEControl::Enable() {
    if (m_state == IME_ENABLED) return;
    m_state = IME_ENABLED;
    // The state changes even when the thread has no window, so a repeat of the call returns early
    // and never reaches a window registered later.
    if (HWND hwnd = CWindowHandleStore::Instance()->GetHWnd()) hwnd->EnableTextInput(true);
}

int CIMEControl::Disable() {
    if (m_state == IME_DISABLED) return IME_DISABLED;
    m_state = IME_DISABLED;
    if (HWND hwnd = CWindowHandleStore::Instance()->GetHWnd()) hwnd->EnableTextInput(false);
    return 0;
}

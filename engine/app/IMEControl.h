#pragma once

#include "engine/app/WindowHook.h"
#include "engine/thread/Lock.h"
#include "engine/thread/ThreadLocal.h"

// The window registered for each thread, for the input-method switch.
class CWindowHandleStore {
public:
    static CWindowHandleStore* Instance();
    static void Destroy();
    virtual ~CWindowHandleStore() = default;

    virtual HWND GetHWnd();
    virtual void SetHWnd(HWND hwnd);

private:
    CThreadLocal<HWND> m_handles;
};

// Turns the input method of the thread's window on (windowed play) or off (full screen).
class CIMEControl {
public:
    static CIMEControl* Instance();
    static void Destroy();
    virtual ~CIMEControl() = default;

    enum State { IME_UNSET = 0, IME_ENABLED = 1, IME_DISABLED = 2 };

    virtual void Enable();
    // 2 when already disabled, else 0.
    virtual int Disable();
    int GetState() const { return m_state; }

private:
    int m_state = IME_UNSET;
};

#pragma once

#include <cstdint>

#include "engine/app/WindowHook.h"

// The mouse as the window's messages and the cursor position show it.
class CMouseInterface {
public:
    virtual int GetPos(int& x, int& y) = 0;
    virtual bool IsRight() = 0;
    virtual bool IsLeft() = 0;
    virtual int GetInfo(int& x, int& y, int& buttons) = 0;
    virtual bool GetPushed(bool& left, bool& right) = 0;
    virtual void ResetPushed() = 0;
    virtual void SetCursorPos(int x, int y) = 0;
    virtual void SetAllowOutside(bool allow) = 0;
    virtual ~CMouseInterface() = default;
};

// Follows the buttons through the window's messages (a hook on the calling thread's window)
// and reads the cursor position.
class CMouseReader : public CWindowHook, public CMouseInterface {
public:
    CMouseReader();
    ~CMouseReader() override;

    intptr_t OnMessage(HWND hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam) override;

    // Client coordinates (screen coordinates in full screen). Windowed, a cursor outside the
    // client area releases both buttons unless outside positions are allowed. 1 without a window.
    int GetPos(int& x, int& y) override;
    bool IsRight() override { return m_right; }
    bool IsLeft() override { return m_left; }
    // buttons: 1 right, 2 left, added.
    int GetInfo(int& x, int& y, int& buttons) override;
    bool GetPushed(bool& left, bool& right) override;
    void ResetPushed() override;
    void SetCursorPos(int x, int y) override;
    void SetAllowOutside(bool allow) override { m_allowOutside = allow; }

private:
    bool m_right = false;
    bool m_left = false;
    bool m_previousRight = false;
    bool m_previousLeft = false;
    // A button that went down since the last GetInfo reads as down once, so a click shorter
    // than a frame (a touchpad tap) is not lost.
    bool m_rightDownSinceRead = false;
    bool m_leftDownSinceRead = false;
    bool m_allowOutside = false;
};

// The mouse of the calling thread's window, read once per frame. Clicks are ignored for the
// first two frames, so the click that started the program does not press a button.
class CMouseInput {
public:
    CMouseInput();
    virtual ~CMouseInput() = default;

    virtual int GetPos(int& x, int& y);
    virtual bool IsRight() { return m_right; }
    virtual bool IsLeft() { return m_left; }
    virtual int GetInfo(int& x, int& y, int& buttons);
    // Each: down now and not at the last update. Returns the left value.
    virtual bool GetPushed(bool& left, bool& right);
    virtual void Reset();
    virtual void SetPos(int x, int y);
    virtual void SetAllowOutside(bool allow) { m_reader.SetAllowOutside(allow); }
    // 0, or 1 when the position could not be read (both buttons then read up).
    virtual int Update();
    virtual bool IsRightPushed() { return m_right && !m_previousRight && m_guard == 0; }
    virtual bool IsLeftPushed() { return m_left && !m_previousLeft && m_guard == 0; }
    // Each: down at the last update and up now. Returns the left value.
    virtual bool GetReleased(bool& left, bool& right);
    virtual bool IsRightReleased() { return m_previousRight && !m_right && m_guard == 0; }
    virtual bool IsLeftReleased() { return m_previousLeft && !m_left && m_guard == 0; }
    virtual bool IsGuarded() { return m_guard != 0; }

private:
    bool m_right = false;
    bool m_left = false;
    int m_buttons = 0;
    int m_x = 0;
    int m_y = 0;
    int m_guard = 2;
    bool m_previousRight = false;
    bool m_previousLeft = false;
    CMouseReader m_reader;
};

#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <span>

#include "engine/app/WindowHook.h"
#include "platform/video/KeyCodes.h"
#include "platform/video/Keyboard.h"

// Two snapshots of the keyboard, one per frame, so that comparing them tells which keys
// went down since the last frame. Keys are indexed by DIK code.
class CKeyStateBuffer {
public:
    virtual int Update() = 0;
    virtual bool IsPressed(int key);
    // Down in this frame's table and not in the previous one.
    virtual bool IsPushed(int key);
    virtual const uint8_t* GetKeyTable() { return m_tables[m_current]; }
    virtual ~CKeyStateBuffer() = default;
    // Both tables up; 0.
    virtual int ClearKeys();

protected:
    int m_current = 0;
    uint8_t m_tables[2][256] = {};
};

// Stamps the activity time on every keyboard message and hides the keyboard messages from
// every later hook and from the window's built-in behaviour.
class CKeyMessageHook : public CWindowHook {
public:
    intptr_t OnMessage(HWND hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam) override;
};

// The keyboard of the calling thread's window, read once per frame.
class CKeyInput : public CKeyStateBuffer {
public:
    // Statuses: 0 ready; 8 the thread has no window to read the keyboard of.
    enum Status { KEY_INPUT_READY = 0, KEY_INPUT_NO_WINDOW = 8 };

    // background: read the keyboard also while the window is not in front.
    explicit CKeyInput(bool background);
    ~CKeyInput() override;

    // 0 read; 1 no device or the device could not be acquired; -1 the focus was lost and
    // could not be regained. On failure this frame's keys all read up.
    int Update() override;
    // Bit 7 of the key's byte.
    bool IsPressed(int key) override;
    bool IsPushed(int key) override;
    // Every key pressed since the last frame's read, in order, each press once however short
    // (the table shows a key tapped twice in a frame once); a held key's repeats are not
    // presses. Codes as pressed: keypad Enter stays keypad Enter here.
    std::span<const uint8_t> GetPresses() const { return {m_presses.codes, m_presses.count}; }
    int GetStatus() const { return m_status; }

private:
    void ClearCurrent();

    CKeyMessageHook m_hook;
    std::unique_ptr<platform::KeyboardDevice> m_device;
    platform::KeyPresses m_presses;
    int m_status = KEY_INPUT_READY;
};

// Where keyboard and mouse-button messages stamp the time of the last user input (seconds
// since 1970); null (the default) stamps nothing. Written on the application thread.
void SetInputActivityTime(int32_t* target);
void StampInputActivity();

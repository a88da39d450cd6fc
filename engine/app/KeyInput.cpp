/*
 * Reads the keyboard once per frame into one of two 256-byte tables, alternating between them so
 * the other table holds the previous frame and a key can be tested as held or as newly pushed. A
 * window hook stamps the time of keyboard activity into the counter given to SetInputActivityTime
 * and stops those messages from going further.
 */
#include "engine/app/KeyInput.h"

#include <atomic>
#include <cstring>

#include "engine/ErrorOutput.h"
#include "engine/app/AppManager.h"

namespace {

// Null until SetInputActivityTime is called. It is atomic so storing and loading the pointer need
// no lock.
std::atomic<int32_t*> activityTime{nullptr};

}  // namespace

void SetInputActivityTime(int32_t* target) {
    activityTime.store(target);
}

void StampInputActivity() {
    if (int32_t* target = activityTime.load()) {
        *target = static_cast<int32_t>(std::time(nullptr));
    }
}

bool CKeyStateBuffer::IsPressed(int key) {
    // Only the low byte selects the entry, so key 0x11C reads entry 0x1C.
    return m_tables[m_current][key & 0xFF] != 0;
}

bool CKeyStateBuffer::IsPushed(int key) {
    return m_tables[m_current][key & 0xFF] != 0 && m_tables[m_current ^ 1][key & 0xFF] == 0;
}

int CKeyStateBuffer::ClearKeys() {
    std::memset(m_tables, 0, sizeof m_tables);
    return 0;
}

intptr_t CKeyMessageHook::OnMessage(HWND, unsigned msg, uintptr_t, intptr_t) {
    // Messages from WM_KEYDOWN through 0x0108 are stamped and answered with 1. That ends Dispatch,
    // so later hooks and the default procedure never see them.
    if (msg < WM_KEYDOWN || msg > 0x0108) {
        return 0;
    }
    StampInputActivity();
    return 1;
}

CKeyInput::CKeyInput(bool background) {
    HWND hwnd = CAppManager::Instance()->GetHWnd();
    // Without a window no device or hook is made, so Update returns 1 and the destructor skips
    // RemoveHook.
    if (hwnd == nullptr) {
        ErrorOut("CKeyInput::CKeyInputでDirectInputの初期化SetCooperativeLevelに失敗");
        m_status = KEY_INPUT_NO_WINDOW;
        return;
    }
    m_device = std::make_unique<platform::KeyboardDevice>(hwnd, background);
    CAppManager::Instance()->AddHook(&m_hook);
}

CKeyInput::~CKeyInput() {
    if (m_status == KEY_INPUT_READY) {
        CAppManager::Instance()->RemoveHook(&m_hook);
    }
}

bool CKeyInput::IsPressed(int key) {
    return (m_tables[m_current][key & 0xFF] & 0x80) != 0;
}

bool CKeyInput::IsPushed(int key) {
    return (m_tables[m_current][key & 0xFF] & 0x80) != 0 &&
           (m_tables[m_current ^ 1][key & 0xFF] & 0x80) == 0;
}

void CKeyInput::ClearCurrent() {
    std::memset(m_tables[m_current], 0, 256);
    m_presses.Clear();
}

int CKeyInput::Update() {
    if (m_device == nullptr) {
        return 1;
    }
    // Flipping first turns last frame's table into the previous one. Every failure path then
    // clears the new current table, so all keys read up and none reads pushed.
    m_current ^= 1;
    if (!m_device->IsAcquired() && m_device->Acquire() != platform::KeyboardDevice::KEYBOARD_OK) {
        ClearCurrent();
        return 1;
    }
    int result = m_device->GetState(m_tables[m_current], &m_presses);
    // After a lost focus there is one reacquire and one more read. If the reacquire fails it
    // returns -1; if the second read fails it falls to the error path below.
    if (result == platform::KeyboardDevice::KEYBOARD_INPUT_LOST) {
        if (m_device->Acquire() != platform::KeyboardDevice::KEYBOARD_OK) {
            ClearCurrent();
            return -1;
        }
        result = m_device->GetState(m_tables[m_current], &m_presses);
    }
    if (result != platform::KeyboardDevice::KEYBOARD_OK) {
        ClearCurrent();
        m_device->Unacquire();
        return 1;
    }
    // Keypad Enter counts as Enter.
    m_tables[m_current][DIK_RETURN] |= m_tables[m_current][DIK_NUMPADENTER];
    return 0;
}

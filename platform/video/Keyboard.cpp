/*
 * Ties a keyboard device to its window's focus: Acquire notes the window's count of focus losses,
 * and GetState checks that count before each read.
 */
#include "platform/video/Keyboard.h"

#include "platform/video/SystemWindow.h"

namespace platform {

int KeyboardDevice::Acquire() {
    if (m_window == nullptr || (!m_background && !m_window->HasFocus()))
        return KEYBOARD_NOT_ACQUIRED;
    m_acquired = true;
    m_focusLosses = m_window->FocusLossCount();
    return KEYBOARD_OK;
}

int KeyboardDevice::GetState(uint8_t* table, KeyPresses* presses) {
    if (presses != nullptr) presses->Clear();
    if (!m_acquired) return KEYBOARD_NOT_ACQUIRED;
    // A changed count catches a focus that was lost and regained between two reads, which HasFocus
    // alone would miss.
    if (!m_background && (m_window->FocusLossCount() != m_focusLosses || !m_window->HasFocus())) {
        m_acquired = false;
        return KEYBOARD_INPUT_LOST;
    }
    m_window->TakeKeyState(table, presses);
    return KEYBOARD_OK;
}

}  // namespace platform

#include "platform/video/Keyboard.h"

#include <cstring>

#include "platform/video/Window.h"

namespace platform {

int KeyboardDevice::Acquire() {
  if (window_ == nullptr || (!background_ && !window_->HasFocus())) return KEYBOARD_NOT_ACQUIRED;
  acquired_ = true;
  focusLosses_ = window_->FocusLossCount();
  return KEYBOARD_OK;
}

int KeyboardDevice::GetState(uint8_t* table) {
  if (!acquired_) return KEYBOARD_NOT_ACQUIRED;
  if (!background_ && (window_->FocusLossCount() != focusLosses_ || !window_->HasFocus())) {
    acquired_ = false;
    return KEYBOARD_INPUT_LOST;
  }
  std::memcpy(table, window_->KeyTable(), 256);
  return KEYBOARD_OK;
}

}  // namespace platform

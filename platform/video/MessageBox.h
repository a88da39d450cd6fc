#pragma once

#include <functional>
#include <string>

namespace platform {

enum MessageBoxIcon { MESSAGE_BOX_PLAIN, MESSAGE_BOX_ERROR, MESSAGE_BOX_WARNING };

// A modal message box with one OK button; caption and text are UTF-8. Without a display
// (headless runs) the message is written to standard error instead. 0 shown, 1 written to stderr.
int ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxIcon icon);

// Answers every box in place of the system while installed (tests script their boxes with
// it); an empty function removes it. Its result is ShowMessageBox's. Any thread.
using MessageBoxHandler =
    std::function<int(const std::string& caption, const std::string& text, MessageBoxIcon icon)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform

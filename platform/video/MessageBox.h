#pragma once

#include <functional>
#include <string>

namespace platform {

enum MessageBoxIcon { MESSAGE_BOX_PLAIN, MESSAGE_BOX_ERROR, MESSAGE_BOX_WARNING };

// The system's boxes draw their text through the locale the environment names; without one
// (LANG unset), or with one that is not installed or not UTF-8, they drop every Japanese
// character. When the environment's locale is not a usable UTF-8 one, LC_ALL is set to
// "C.UTF-8" (built into the C library). True when it changed the environment. Call it at the
// start of the program, before any thread runs (it changes the environment).
bool UseReadableTextLocale();

// A modal message box with one OK button; caption and text are UTF-8. Without a display
// (headless runs) the message is written to standard error instead. 0 shown, 1 written to stderr.
int ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxIcon icon);

// Answers every box in place of the system while installed (tests script their boxes with
// it); an empty function removes it. Its result is ShowMessageBox's. Any thread.
using MessageBoxHandler =
    std::function<int(const std::string& caption, const std::string& text, MessageBoxIcon icon)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

// A modal question with Yes and No buttons (UTF-8 texts): true for Yes. Without a display the
// question is written to standard error and answered No, so nothing is done unasked.
bool AskYesNo(const std::string& caption, const std::string& text);

// Answers every question in place of the system while installed; an empty function removes
// it. Any thread.
using QuestionBoxHandler = std::function<bool(const std::string& caption, const std::string& text)>;
void SetQuestionBoxHandler(QuestionBoxHandler handler);

// Runs after every box and question has closed (shown by the system or answered by a handler
// above), on the thread that showed it: the window under the box repaints the area the box
// covered, before anything else is shown over it. An empty function removes it. Any thread.
using BoxClosedHandler = std::function<void()>;
void SetBoxClosedHandler(BoxClosedHandler handler);

}  // namespace platform

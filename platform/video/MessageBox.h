#pragma once

#include <functional>
#include <string>

namespace platform {

enum MessageBoxIcon { MESSAGE_BOX_PLAIN, MESSAGE_BOX_ERROR, MESSAGE_BOX_WARNING };

// A modal message box with one OK button; caption and text are UTF-8. The box is a window of
// the program's own whose text the text rasteriser draws, so it reads the same on any display
// (MessageBoxWindow). Without a display (headless runs, or its end came), or when no box can be
// made there, the message is written to standard error instead. 0 shown, 1 written to stderr.
int ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxIcon icon);

// Answers every box in place of the system while installed (tests script their boxes with
// it); an empty function removes it. Its result is ShowMessageBox's. Any thread.
using MessageBoxHandler =
    std::function<int(const std::string& caption, const std::string& text, MessageBoxIcon icon)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

// A modal question with the buttons はい (the default) and いいえ (UTF-8 texts): true for はい.
// Escape, a close of the box and an end signal answer いいえ. Without a display the question is
// written to standard error and answered No, so nothing is done unasked.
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

/*
 * Shows message boxes and yes/no questions, each by the first route that works: an installed
 * handler, then the program's own box window when a display is up, and otherwise a line on
 * standard error. The three handlers sit in globals under one mutex. Each caller copies the
 * handler out under the lock and calls it after the lock is released, so a handler may install or
 * remove handlers without locking the same non-recursive mutex twice. The closed-box handler runs
 * after every answer given by a handler or a window, and never after the standard-error route.
 */
#include "platform/video/MessageBox.h"

#include <cstdio>
#include <mutex>

#include "platform/video/DisplayLoss.h"
#include "platform/video/MessageBoxWindow.h"
#include "platform/video/SystemWindow.h"

namespace platform {

namespace {

// A display that is gone shows nothing any more.
bool HasDisplay() {
    // Both must hold: a display that is found and shown, and no recorded loss of it.
    return FindDisplay() == DISPLAY_VISIBLE && !DisplayLoss::IsLost();
}

// Guards all three handlers below; it is held only while one is copied or replaced.
std::mutex g_handlerLock;
MessageBoxHandler g_handler;
QuestionBoxHandler g_questionHandler;
BoxClosedHandler g_closedHandler;

// Runs the closed-box handler, if one is installed, on the calling thread and outside the lock.
void BoxClosed() {
    BoxClosedHandler closed;
    {
        std::lock_guard<std::mutex> guard(g_handlerLock);
        closed = g_closedHandler;
    }
    if (closed) closed();
}

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> guard(g_handlerLock);
    g_handler = std::move(handler);
}

int ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxIcon icon) {
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_handlerLock);
        handler = g_handler;
    }
    if (handler) {
        // The handler's result is returned as it stands, after the closed-box handler has run.
        const int shown = handler(caption, text, icon);
        BoxClosed();
        return shown;
    }
    // A negative result from the window means no box could be run, so the message falls through to
    // standard error.
    if (HasDisplay() &&
        RunMessageBoxWindow(caption, text, icon, MessageBoxPicture::BUTTONS_OK) >= 0) {
        BoxClosed();
        return 0;
    }
    // 1 reports that the message went to standard error and was not shown.
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return 1;
}

void SetQuestionBoxHandler(QuestionBoxHandler handler) {
    std::lock_guard<std::mutex> guard(g_handlerLock);
    g_questionHandler = std::move(handler);
}

bool AskYesNo(const std::string& caption, const std::string& text) {
    QuestionBoxHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_handlerLock);
        handler = g_questionHandler;
    }
    if (handler) {
        const bool yes = handler(caption, text);
        BoxClosed();
        return yes;
    }
    // The question is warning-styled; a negative result, or no display, leads to the printed "No"
    // below.
    if (HasDisplay()) {
        // はい first: the default; いいえ last: the cancel button.
        const int chosen = RunMessageBoxWindow(caption, text, MESSAGE_BOX_WARNING,
                                               MessageBoxPicture::BUTTONS_YES_NO);
        if (chosen >= 0) {
            BoxClosed();
            // Button 0 is はい, the first of the two, so only it answers yes; いいえ, Escape and a
            // close all give another index.
            return chosen == 0;
        }
    }
    std::fprintf(stderr, "[%s] %s (answered No)\n", caption.c_str(), text.c_str());
    return false;
}

void SetBoxClosedHandler(BoxClosedHandler handler) {
    std::lock_guard<std::mutex> guard(g_handlerLock);
    g_closedHandler = std::move(handler);
}

}  // namespace platform

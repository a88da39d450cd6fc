#include "platform/video/MessageBox.h"

#include <SDL.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/video/SystemWindow.h"

namespace platform {

namespace {

bool HasDisplay() {
    return FindDisplay() == DISPLAY_VISIBLE;
}

// True when setlocale(LC_ALL, "") would succeed with a UTF-8 character set.
bool EnvironmentLocaleIsUtf8() {
    const locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return false;
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    freelocale(locale);
    return utf8;
}

constexpr char kReadableLocale[] = "C.UTF-8";

std::mutex g_handlerLock;
MessageBoxHandler g_handler;
QuestionBoxHandler g_questionHandler;
BoxClosedHandler g_closedHandler;

void BoxClosed() {
    BoxClosedHandler closed;
    {
        std::lock_guard<std::mutex> guard(g_handlerLock);
        closed = g_closedHandler;
    }
    if (closed) closed();
}

}  // namespace

bool UseReadableTextLocale() {
    if (EnvironmentLocaleIsUtf8()) return false;
    return setenv("LC_ALL", kReadableLocale, 1) == 0;
}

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
        const int shown = handler(caption, text, icon);
        BoxClosed();
        return shown;
    }
    if (HasDisplay()) {
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        if (icon == MESSAGE_BOX_ERROR) flags = SDL_MESSAGEBOX_ERROR;
        if (icon == MESSAGE_BOX_WARNING) flags = SDL_MESSAGEBOX_WARNING;
        if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0) {
            BoxClosed();
            return 0;
        }
    }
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
    if (HasDisplay()) {
        enum { kNo = 0, kYes = 1 };
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNo, "いいえ"},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYes, "はい"},
        };
        const SDL_MessageBoxData box = {
            SDL_MESSAGEBOX_WARNING, nullptr, caption.c_str(), text.c_str(), 2, buttons, nullptr};
        int chosen = kNo;
        if (SDL_ShowMessageBox(&box, &chosen) == 0) {
            BoxClosed();
            return chosen == kYes;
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

#include "platform/video/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool HasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && std::strcmp(driver, "dummy") == 0) return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

}  // namespace

int ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxIcon icon) {
    if (HasDisplay()) {
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        if (icon == MESSAGE_BOX_ERROR) flags = SDL_MESSAGEBOX_ERROR;
        if (icon == MESSAGE_BOX_WARNING) flags = SDL_MESSAGEBOX_WARNING;
        if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0) return 0;
    }
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return 1;
}

}  // namespace platform

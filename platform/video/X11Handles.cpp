/*
 * Reads a video-library window's X11 handles from its window-manager info and builds on them: the
 * X window and display, whether XKB's detectable auto-repeat is on, and tracking of the X window
 * so each new one gets watched. Each function falls back to 0, null or true when the window is
 * null or not on X11.
 */
#include "platform/video/X11Handles.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>

#include "platform/video/ForeignDestroyWatch.h"

namespace platform {

namespace {

// The window's X handles; false on other displays.
bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    // The version must be filled in before SDL_GetWindowWMInfo, which checks it against the
    // library's own.
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
           info.subsystem == SDL_SYSWM_X11;
}

}  // namespace

std::uint64_t X11WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    return X11Info(window, info) ? static_cast<std::uint64_t>(info.info.x11.window) : 0;
}

void* X11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    return X11Info(window, info) ? info.info.x11.display : nullptr;
}

bool X11RepeatsWithoutRelease(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Info(window, info)) return true;
    Bool supported = False;
    return XkbGetDetectableAutoRepeat(info.info.x11.display, &supported) == True &&
           supported == True;
}

void FollowX11Window(SDL_Window* window, std::uint64_t& current) {
    const std::uint64_t now = X11WindowOf(window);
    // An unchanged value, including 0 staying 0, registers nothing again; a change to 0 is only
    // recorded, not watched.
    if (now == current) return;
    current = now;
    if (now != 0) ForeignDestroyWatch::Watch(now);
}

}  // namespace platform

#pragma once

#include <cstdint>

struct SDL_Window;

namespace platform {

// The X window behind a window of the video library; 0 on other displays.
std::uint64_t X11WindowOf(SDL_Window* window);
// The X display (an Xlib Display*) a window of the video library is on; null on other displays.
void* X11DisplayOf(SDL_Window* window);
// Whether the window's display sends no release for the repeats of a held key (XKB's
// detectable auto-repeat, which the video library asks for): then a press of a key that follows
// its release is a press of its own. True on other displays, which hand out no key events of
// their own.
bool X11RepeatsWithoutRelease(SDL_Window* window);
// Keeps `current` on the window's X window, watched for a destruction from outside
// (ForeignDestroyWatch): the video library replaces the X window of its own at times.
void FollowX11Window(SDL_Window* window, std::uint64_t& current);

}  // namespace platform

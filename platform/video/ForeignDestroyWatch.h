#pragma once

#include <cstdint>

namespace platform {

// The program's windows on an X display, which another client (the window manager, xdotool,
// xkill -id) can destroy under it. Xlib's default answer to the first request that then names
// the window is to end the process with exit code 1; the watch takes such errors instead, and
// the window reads the destruction as a close. Any thread (Xlib calls the error handler on
// the thread whose request failed).
class ForeignDestroyWatch {
public:
    // The X error codes of requests about a window that is gone.
    static constexpr unsigned char kBadWindow = 3;
    static constexpr unsigned char kBadDrawable = 9;
    // A drawing context the video library made for a window that was already gone was never
    // made: freeing it fails with this.
    static constexpr unsigned char kBadGC = 13;
    // Windows remembered at once; the oldest is forgotten first.
    static constexpr int kWatchedWindows = 16;

    // Puts the error handler on top of whatever is there (never on top of itself). Before the
    // video library starts, so the handler it keeps aside and puts back when it shuts down is
    // this one, and no window exists without it.
    static void InstallFilter();
    // Starts watching a window of an X display, and puts the error handler in place (again
    // after the video library put its own back).
    static void Watch(std::uint64_t window);
    // Waits until the X display (an Xlib Display*) has answered every request sent so far,
    // with the handler in place: the errors about a window the program has just destroyed
    // arrive now, not while the video library shuts down with its own handler put back.
    static void CollectErrors(void* display);
    // The video library hides a window it still takes for shown before destroying it, and waits
    // for the window's unmap; one destroyed from outside sends none that it reads as such, and
    // the wait would never end. Puts that unmap at the head of the X display's (an Xlib
    // Display*) queue for a window that is gone.
    static void EndUnmapWait(void* display, std::uint64_t window);
    // Marks a watched window as destroyed from outside (its DestroyNotify arrived).
    static void MarkGone(std::uint64_t window);
    static bool IsGone(std::uint64_t window);
    // An X error: true (and the window marked gone) when it is a watched window's BadWindow
    // or BadDrawable, to be absorbed; true for a BadGC once a watched window is gone; false for
    // every other error, which goes on to the handler that was there before.
    static bool AbsorbError(unsigned char errorCode, std::uint64_t resource);
};

}  // namespace platform

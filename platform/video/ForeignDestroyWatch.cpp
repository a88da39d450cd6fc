#include "platform/video/ForeignDestroyWatch.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

#include "platform/video/DisplayLoss.h"

namespace platform {

namespace {

struct WatchedWindow {
    std::atomic<std::uint64_t> id{0};
    std::atomic<bool> gone{false};
};

// Errors about a window can arrive after it was destroyed and even after the program let go of
// it (Xlib reports them when the reply comes): windows stay remembered until pushed out.
WatchedWindow g_windows[ForeignDestroyWatch::kWatchedWindows];
std::atomic<int> g_next{0};

std::mutex g_installLock;
XErrorHandler g_previous = nullptr;

// Set while the handler below hands an error on, so a chain of handlers that leads back to it
// (a library that kept ours aside as its own previous one) ends instead of going round.
thread_local bool g_handingOn = false;

int FilterError(Display* display, XErrorEvent* error) {
    // What fails on a connection that broke tells nothing more; the handler before would end
    // the process.
    if (DisplayLoss::IsLost()) return 0;
    if (ForeignDestroyWatch::AbsorbError(error->error_code, error->resourceid)) return 0;
    if (g_previous == nullptr || g_handingOn) return 0;
    g_handingOn = true;
    const int result = g_previous(display, error);
    g_handingOn = false;
    return result;
}

WatchedWindow* Find(std::uint64_t window) {
    if (window == 0) return nullptr;
    for (WatchedWindow& watched : g_windows) {
        if (watched.id.load() == window) return &watched;
    }
    return nullptr;
}

}  // namespace

void ForeignDestroyWatch::InstallFilter() {
    // The video library puts its own handler back when it shuts down and sets it again at
    // the next start: ours goes on top of whatever is there, never on top of itself.
    std::lock_guard<std::mutex> guard(g_installLock);
    XErrorHandler current = XSetErrorHandler(FilterError);
    if (current != FilterError) g_previous = current;
}

void ForeignDestroyWatch::CollectErrors(void* display) {
    if (display == nullptr) return;
    InstallFilter();
    XSync(static_cast<Display*>(display), False);
}

void ForeignDestroyWatch::Watch(std::uint64_t window) {
    InstallFilter();
    // The display may hand out the id of a window it destroyed again: a new window is whole.
    if (WatchedWindow* watched = Find(window)) {
        watched->gone.store(false);
        return;
    }
    WatchedWindow& slot = g_windows[g_next.fetch_add(1) % kWatchedWindows];
    slot.gone.store(false);
    slot.id.store(window);
}

void ForeignDestroyWatch::EndUnmapWait(void* display, std::uint64_t window) {
    if (display == nullptr || window == 0) return;
    XEvent unmap{};
    unmap.xunmap.type = UnmapNotify;
    unmap.xunmap.display = static_cast<Display*>(display);
    unmap.xunmap.event = static_cast<Window>(window);
    unmap.xunmap.window = static_cast<Window>(window);
    XPutBackEvent(static_cast<Display*>(display), &unmap);
}

void ForeignDestroyWatch::MarkGone(std::uint64_t window) {
    if (WatchedWindow* watched = Find(window)) watched->gone.store(true);
}

bool ForeignDestroyWatch::IsGone(std::uint64_t window) {
    const WatchedWindow* watched = Find(window);
    return watched != nullptr && watched->gone.load();
}

bool ForeignDestroyWatch::AbsorbError(unsigned char errorCode, std::uint64_t resource) {
    if (errorCode == kBadGC) {
        for (const WatchedWindow& watched : g_windows) {
            if (watched.id.load() != 0 && watched.gone.load()) return true;
        }
        return false;
    }
    if (errorCode != kBadWindow && errorCode != kBadDrawable) return false;
    WatchedWindow* watched = Find(resource);
    if (watched == nullptr) return false;
    watched->gone.store(true);
    return true;
}

}  // namespace platform

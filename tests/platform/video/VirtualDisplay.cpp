/*
 * Starts a private Xvfb server for tests, learns its display number through a pipe, and keeps one
 * Xlib connection to it for inspecting and driving windows. Window lookups walk the root window's
 * direct children, filtering them by window-manager properties through WithProperty and
 * FirstTopWindow while IgnoredErrors suppresses X errors. Synthetic input goes through XTest and
 * is followed by XSync, so the server has handled it before the call returns. ForkOnto points
 * child processes at this server. BreakAfterRequests cuts a separate connection after a count of
 * requests, and because that count lives in file globals, only one connection can be counted at a
 * time.
 */
#include "tests/platform/video/VirtualDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/platform/ChildWait.h"

// Passed to posix_spawnp so that Xvfb inherits this process's environment.
extern char** environ;

namespace {

Display* Native(void* display) {
    return static_cast<Display*>(display);
}

// Returning 0 makes Xlib drop the error instead of passing it to its default handler.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// While it lives, errors of this display's requests are ignored: a window listed a moment ago
// may be gone by the time it is asked about (Xlib's default ends the process).
class IgnoredErrors {
public:
    // Syncing first lets errors from earlier requests still reach the previous handler.
    // XSetErrorHandler is process-wide, so errors on other connections are ignored too while this
    // guard lives.
    explicit IgnoredErrors(Display* display) : m_display(display) {
        XSync(m_display, False);
        m_previous = XSetErrorHandler(IgnoreError);
    }
    ~IgnoredErrors() {
        // Syncing again makes errors from the guarded requests arrive while IgnoreError is still
        // installed.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    IgnoredErrors(const IgnoredErrors&) = delete;
    IgnoredErrors& operator=(const IgnoredErrors&) = delete;

private:
    Display* m_display;
    XErrorHandler m_previous = nullptr;
};

// Calls `matches(value, items)` with a window's property when it has the type and format asked.
template <typename Matches>
bool WithProperty(Display* display, Window window, Atom name, Atom type, int format, long length,
                  Matches matches) {
    // Here length counts 32-bit units, so 1 asks for one item and 1024 asks for up to 4096 bytes.
    // Format-32 items come back as an array of long.
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* value = nullptr;
    const bool matched =
        XGetWindowProperty(display, window, name, 0, length, False, type, &actualType,
                           &actualFormat, &items, &left, &value) == Success &&
        value != nullptr && actualFormat == format && matches(value, items);
    if (value != nullptr) XFree(value);
    return matched;
}

// The first top-level window `matches` takes, counting only the viewable ones when asked.
template <typename Matches>
Window FirstTopWindow(Display* display, bool viewableOnly, Matches matches) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // XQueryTree lists the children bottom-most first, so "first" means the lowest match in the
    // stacking order.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return 0;
    Window found = 0;
    // matches runs before the attribute query, so windows it rejects cost no extra round trip.
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        if (matches(children[i]) &&
            (!viewableOnly || (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                               attributes.map_state == IsViewable))) {
            found = children[i];
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

// The connection BreakAfterRequests breaks: the requests it may still make.
int g_requestsBeforeBreak = 0;
// Set by any break and never cleared here, so IsBroken stays true afterwards.
bool g_broken = false;

void Break(Display* display) {
    // Unhooks the counter first so that the broken connection counts nothing more. shutdown leaves
    // the descriptor open, so Xlib keeps a valid fd whose I/O now fails.
    XSetAfterFunction(display, nullptr);
    shutdown(ConnectionNumber(display), SHUT_RDWR);
    g_broken = true;
}

// Xlib calls it after each request of the connection.
int CountTowardsBreak(Display* display) {
    // With a count of 3, the third request brings it to 0 and the connection is shut down.
    if (--g_requestsBeforeBreak <= 0) Break(display);
    return 0;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
    int numberPipe[2];
    // On failure m_name stays empty and m_display stays null.
    if (pipe(numberPipe) != 0) return;
    // The write end is inherited by Xvfb, which is told its number through -displayfd.
    const std::string fd = std::to_string(numberPipe[1]);
    char* argv[] = {const_cast<char*>("Xvfb"),
                    const_cast<char*>("-displayfd"),
                    const_cast<char*>(fd.c_str()),
                    const_cast<char*>("-screen"),
                    const_cast<char*>("0"),
                    const_cast<char*>("1024x768x24"),
                    const_cast<char*>("-nolisten"),
                    const_cast<char*>("tcp"),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the parent reads. Because the parent also closes its write end after the spawn, an Xvfb
    // that dies before writing gives EOF rather than a hang.
    posix_spawn_file_actions_addclose(&actions, numberPipe[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // m_server of 0 means no server, which skips the read loop and the kill in EndServer.
    if (posix_spawnp(&m_server, "Xvfb", &actions, nullptr, argv, environ) != 0) m_server = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(numberPipe[1]);
    // The server writes its number once it accepts clients; ten seconds is plenty.
    std::string number;
    pollfd wait = {numberPipe[0], POLLIN, 0};
    char byte = 0;
    // Reading stops at a newline, EOF, an error, ten silent seconds or eight characters. For
    // example, "99\n" gives the name ":99".
    while (m_server != 0 && number.size() < 8 && poll(&wait, 1, 10000) == 1 &&
           read(numberPipe[0], &byte, 1) == 1 && byte != '\n') {
        number += byte;
    }
    close(numberPipe[0]);
    if (!number.empty()) m_name = ":" + number;
    // If the server never reported a number, no connection is opened.
    if (!m_name.empty()) m_display = XOpenDisplay(m_name.c_str());
}

VirtualDisplay::~VirtualDisplay() {
    EndServer(SIGTERM);
}

// Returns whether the server exited within ten seconds, or true when there was none.
bool VirtualDisplay::EndServer(int signal) {
    // Our own connection first: Xlib would end this process at its next call on a server that
    // is gone.
    if (m_display != nullptr) XCloseDisplay(Native(m_display));
    m_display = nullptr;
    if (m_server == 0) return true;
    kill(m_server, signal);
    int status = 0;
    const bool ended = WaitForChild(m_server, status, std::chrono::seconds(10));
    // Cleared even after a timeout, so a second call sends no further signal.
    m_server = 0;
    return ended;
}

// SHOWN requires the window to be viewable; any other state accepts unmapped windows too. The PID
// is read from _NET_WM_PID, which clients set themselves. Returns 0 when nothing matches.
std::uint64_t VirtualDisplay::WindowOf(pid_t process, WindowState state) {
    Display* display = Native(m_display);
    IgnoredErrors ignored(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    return FirstTopWindow(display, state == SHOWN, [&](Window window) {
        return WithProperty(
            display, window, pidAtom, XA_CARDINAL, 32, 1,
            [&](const unsigned char* value, unsigned long items) {
                // Each format-32 item is an unsigned long here, narrowed to pid_t before
                // comparing.
                return items == 1 && static_cast<pid_t>(
                                         *reinterpret_cast<const unsigned long*>(value)) == process;
            });
    });
}

// Matches only viewable windows whose UTF-8 name equals title exactly. At most 4096 bytes of a
// name are read.
std::uint64_t VirtualDisplay::WindowNamed(const std::string& title) {
    Display* display = Native(m_display);
    IgnoredErrors ignored(display);
    const Atom nameAtom = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    return FirstTopWindow(display, true, [&](Window window) {
        return WithProperty(display, window, nameAtom, utf8, 8, 1024,
                            [&](const unsigned char* value, unsigned long items) {
                                return std::string(reinterpret_cast<const char*>(value), items) ==
                                       title;
                            });
    });
}

// Sends WM_DELETE_WINDOW through WM_PROTOCOLS, which leaves the decision to close to the client.
// XSync waits only until the server has delivered the message.
void VirtualDisplay::AskToClose(std::uint64_t window) {
    Display* display = Native(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, static_cast<Window>(window), False, NoEventMask, &event);
    XSync(display, False);
}

// x and y are the window's origin translated into root coordinates; width and height come from its
// attributes.
bool VirtualDisplay::GetGeometry(std::uint64_t window, Geometry& geometry) {
    Display* display = Native(m_display);
    IgnoredErrors ignored(display);
    XWindowAttributes attributes;
    Window child = 0;
    if (XGetWindowAttributes(display, static_cast<Window>(window), &attributes) == 0 ||
        XTranslateCoordinates(display, static_cast<Window>(window), DefaultRootWindow(display), 0,
                              0, &geometry.x, &geometry.y, &child) == 0) {
        return false;
    }
    geometry.width = attributes.width;
    geometry.height = attributes.height;
    return true;
}

// The rectangle must lie inside the window; otherwise XGetImage fails and an empty vector is
// returned.
std::vector<std::uint32_t> VirtualDisplay::ReadPixels(std::uint64_t window, int width, int height) {
    std::vector<std::uint32_t> pixels;
    IgnoredErrors ignored(Native(m_display));
    XImage* image =
        XGetImage(Native(m_display), static_cast<Window>(window), 0, 0,
                  static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    // A channel of the pixel value by its mask, as 8 bits.
    const auto channel = [](unsigned long value, unsigned long mask) {
        if (mask == 0) return 0u;
        const int shift = __builtin_ctzl(mask);
        const unsigned long bits = (value & mask) >> shift;
        const int width = 64 - __builtin_clzl(mask >> shift);
        return static_cast<unsigned>(width >= 8 ? bits >> (width - 8) : bits << (8 - width));
    };
    pixels.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long value = XGetPixel(image, x, y);
            // Pixels are packed as 0xRRGGBB, row by row from the top.
            pixels.push_back(channel(value, image->red_mask) << 16 |
                             channel(value, image->green_mask) << 8 |
                             channel(value, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return pixels;
}

std::uint64_t VirtualDisplay::TransientFor(std::uint64_t window) {
    Window owner = 0;
    IgnoredErrors ignored(Native(m_display));
    // A window without the hint, or one already gone, yields 0.
    if (XGetTransientForHint(Native(m_display), static_cast<Window>(window), &owner) == 0) return 0;
    return owner;
}

bool VirtualDisplay::AsksToStayAbove(std::uint64_t window) {
    Display* display = Native(m_display);
    IgnoredErrors ignored(display);
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    // Reads up to 64 atoms of _NET_WM_STATE and looks for _NET_WM_STATE_ABOVE among them.
    return WithProperty(display, static_cast<Window>(window), state, XA_ATOM, 32, 64,
                        [&](const unsigned char* value, unsigned long items) {
                            const Atom* atoms = reinterpret_cast<const Atom*>(value);
                            return std::find(atoms, atoms + items, above) != atoms + items;
                        });
}

pid_t VirtualDisplay::ForkOnto() const {
    // Flushing first keeps buffered stdio output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = fork();
    // The parent gets the child's PID, or -1 if fork failed.
    if (child != 0) return child;
    // The child is killed when its parent dies, so a test cannot leave clients behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("DISPLAY", m_name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return 0;
}

void* VirtualDisplay::Connect() const {
    // A separate connection that the caller owns; it is null if the server cannot be reached.
    return XOpenDisplay(m_name.c_str());
}

void VirtualDisplay::RoundTrip(void* connection) {
    XSync(Native(connection), False);
}

void VirtualDisplay::BreakAfterRequests(void* connection, int requests) {
    g_requestsBeforeBreak = requests;
    // A count of zero or less breaks the connection at once, without waiting for a request.
    if (requests <= 0) {
        Break(Native(connection));
    } else {
        XSetAfterFunction(Native(connection), CountTowardsBreak);
    }
}

bool VirtualDisplay::IsBroken() {
    return g_broken;
}

void VirtualDisplay::PressKey(const char* keySymbol, bool shift) {
    // Shift is pressed before the key and released after it, so the key event is seen as shifted.
    if (shift) SendKey("Shift_L", true);
    SendKey(keySymbol, true);
    SendKey(keySymbol, false);
    if (shift) SendKey("Shift_L", false);
}

void VirtualDisplay::SendKey(const char* keySymbol, bool down) {
    Display* display = Native(m_display);
    // A name that is not a known keysym, or has no keycode mapped, yields keycode 0.
    const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(keySymbol));
    XTestFakeKeyEvent(display, key, down ? True : False, CurrentTime);
    XSync(display, False);
}

void VirtualDisplay::TouchProperty(std::uint64_t window) {
    Display* display = Native(m_display);
    IgnoredErrors ignored(display);
    // Replacing _NET_WM_USER_TIME with 1 causes a PropertyNotify on the window. IgnoredErrors'
    // closing XSync flushes the change.
    const unsigned long value = 1;
    XChangeProperty(display, static_cast<Window>(window),
                    XInternAtom(display, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
}

void VirtualDisplay::Click(int x, int y) {
    Display* display = Native(m_display);
    // A screen of -1 means the current screen. Button 1 is then pressed and released at that
    // point.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

void VirtualDisplay::DestroyWindow(std::uint64_t window) {
    // Destroys the window from this connection rather than from the client that owns it. XSync
    // waits until the server has done so.
    XDestroyWindow(Native(m_display), static_cast<Window>(window));
    XSync(Native(m_display), False);
}

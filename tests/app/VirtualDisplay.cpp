/*
 * Starts a private Xvfb server, learns its display number through a pipe, and opens an Xlib
 * connection to it; the destructor closes that connection, then stops and reaps the server.
 * WindowOf looks among the root window's direct children for one whose _NET_WM_PID equals a
 * process id, and DestroyWindow removes a window. If any step of construction fails, Name stays
 * empty and IsOpen is false. WindowOf and DestroyWindow expect IsOpen to be true.
 */
#include "tests/app/VirtualDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/ChildWait.h"

extern char** environ;

namespace {

Display* Native(void* display) {
    return static_cast<Display*>(display);
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
    int numberPipe[2];
    // On failure m_server stays 0 and m_name stays empty, so IsOpen reports false.
    if (pipe(numberPipe) != 0) return;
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
    posix_spawn_file_actions_addclose(&actions, numberPipe[0]);
    // The server's standard error goes to /dev/null.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&m_server, "Xvfb", &actions, nullptr, argv, environ) != 0) m_server = 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so that a server exiting without writing gives end of file,
    // ending the loop at once.
    close(numberPipe[1]);
    // The server writes its number once it accepts clients; ten seconds is plenty.
    std::string number;
    pollfd wait = {numberPipe[0], POLLIN, 0};
    char byte = 0;
    // Reading stops at a newline, eight bytes, ten idle seconds, end of file or an error; "1\n"
    // gives the name ":1".
    while (m_server != 0 && number.size() < 8 && poll(&wait, 1, 10000) == 1 &&
           read(numberPipe[0], &byte, 1) == 1 && byte != '\n') {
        number += byte;
    }
    close(numberPipe[0]);
    if (!number.empty()) m_name = ":" + number;
    if (!m_name.empty()) m_display = XOpenDisplay(m_name.c_str());
}

VirtualDisplay::~VirtualDisplay() {
    if (m_display != nullptr) XCloseDisplay(Native(m_display));
    if (m_server != 0) {
        kill(m_server, SIGTERM);
        int status = 0;
        // SIGTERM is sent first, then the child is reaped, waiting at most ten seconds.
        WaitForChild(m_server, status, std::chrono::seconds(10));
    }
}

std::uint64_t VirtualDisplay::WindowOf(pid_t process, WindowState state) {
    Display* display = Native(m_display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return 0;
    std::uint64_t found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long left = 0;
        unsigned char* value = nullptr;
        // One 32-bit item is asked for; Xlib hands format-32 data back as longs. A window without
        // the property fails the checks and is skipped.
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &left, &value) == Success &&
            value != nullptr && format == 32 && items == 1 &&
            static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == process) {
            XWindowAttributes attributes;
            // MADE takes any matching window, while SHOWN also needs it viewable. The loop stops
            // at the first match.
            if (state == MADE || (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                                  attributes.map_state == IsViewable)) {
                found = children[i];
            }
        }
        if (value != nullptr) XFree(value);
    }
    if (children != nullptr) XFree(children);
    return found;
}

void VirtualDisplay::DestroyWindow(std::uint64_t window) {
    XDestroyWindow(Native(m_display), static_cast<Window>(window));
    // XSync waits until the server has handled the destroy request, so the change is done when
    // this returns.
    XSync(Native(m_display), False);
}

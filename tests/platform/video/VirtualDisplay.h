#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// A virtual X display of the test's own (the server picks a free number), or none when the
// server is not installed. Window ids are the display's own.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool IsOpen() const { return m_display != nullptr; }
    // ":<number>", for DISPLAY.
    const std::string& Name() const { return m_name; }

    // A top-level window of a process, 0 until it has one: only a shown one, or any it made.
    enum WindowState { SHOWN, MADE };
    std::uint64_t WindowOf(pid_t process, WindowState state);
    std::uint64_t ShownWindowOf(pid_t process) { return WindowOf(process, SHOWN); }

    // A shown top-level window whose title (UTF-8) is `title`; 0 when there is none.
    std::uint64_t WindowNamed(const std::string& title);

    // Ends the server with the signal (as when the desktop session ends, or the server dies)
    // and waits for it to go; the display is closed from then on. True when it went in time.
    bool EndServer(int signal);

    // What a window manager or "xdotool windowclose" does: the window is destroyed under its
    // program.
    void DestroyWindow(std::uint64_t window);
    // What a window manager's close button does: the window is asked to close.
    void AskToClose(std::uint64_t window);

    struct Geometry {
        int x = 0;  // on the screen
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // False when the window is gone.
    bool GetGeometry(std::uint64_t window, Geometry& geometry);
    // The window's pixels as 0x00RRGGBB, row after row; empty when they cannot be read.
    std::vector<std::uint32_t> ReadPixels(std::uint64_t window, int width, int height);
    // The window the given one stands over for its window manager (0: none).
    std::uint64_t TransientFor(std::uint64_t window);
    // True when the window asks to be kept above others.
    bool AsksToStayAbove(std::uint64_t window);

    // Forks a child process whose windows go to this display (through the video library's X11
    // driver) and that ends with the test, so a test that fails on the way leaves no window
    // behind. As fork: 0 in the child, its id in the test, -1 when none was made.
    pid_t ForkOnto() const;

    // A connection of the caller's own to the display (an Xlib Display*; null when none could be
    // made), never closed, and one round trip on such a connection.
    void* Connect() const;
    static void RoundTrip(void* connection);
    // Breaks a connection from the client's side, as the end of the server does, once it has
    // made `requests` more requests (0: at once); its calls after that fail. One connection of
    // the process at a time; IsBroken tells whether it broke yet.
    static void BreakAfterRequests(void* connection, int requests);
    static bool IsBroken();

    // Input as a person gives it, through the display's test extension: a key by its key
    // symbol name ("Return", "Escape", "Tab"), with Shift held when asked; a left click at a
    // point of the screen. Both reach whichever window has the keyboard or lies there.
    void PressKey(const char* keySymbol, bool shift = false);
    // One stroke of a key: down or up.
    void SendKey(const char* keySymbol, bool down);
    // Another client changes a property of the window: its program gets the display's notice
    // of it among its input.
    void TouchProperty(std::uint64_t window);
    void Click(int x, int y);

private:
    pid_t m_server = 0;
    std::string m_name;
    void* m_display = nullptr;  // Display*
};

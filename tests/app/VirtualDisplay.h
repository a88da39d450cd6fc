#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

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

    // What a window manager or "xdotool windowclose" does: the window is destroyed under its
    // program.
    void DestroyWindow(std::uint64_t window);

private:
    pid_t m_server = 0;
    std::string m_name;
    void* m_display = nullptr;  // Display*
};

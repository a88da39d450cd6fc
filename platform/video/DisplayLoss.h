#pragma once

namespace platform {

// The end of the X display the program's windows are on: its server went away (the desktop
// session ended, or the server died). Xlib's own answer is to end the process with exit code 1
// on whichever thread noticed, running every static destructor there while the other threads
// go on. Here the connection instead stays broken and the loss is told: the windows read it as
// the end of the session, and nothing talks to the connection any more (its calls would wait
// for answers that never come).
class DisplayLoss {
public:
    // Xlib's handler of a broken connection, and SIGPIPE caught (unless someone else handles
    // it), so that a write to a server that is gone fails instead of ending the process.
    // Before the video library starts; again is harmless.
    static void InstallHandler();
    // Lets the connection of an X display (an Xlib Display*) the program's windows are on break
    // without ending the process: its calls then return. A connection that breaks unguarded
    // (the video library's second one, used only to wake a wait; its first before a window made
    // it known) still leaves Xlib's handler only by ending the process: it ends at once, the
    // socket files of its locks removed (the locks go with it), with DISPLAY_LOST_EXIT_CODE,
    // and no destructor runs on the wrong thread.
    static void Guard(void* display);
    // Before the video library closes its connections: one round trip on the guarded one, so
    // that a server gone unnoticed is noticed there and not in the closing of another; then
    // forgets it. True when the display is gone (the connections must then not be closed).
    static bool CheckAndForget();
    // True once a connection to the display broke; it stays so for the process.
    static bool IsLost();
};

// The run ends as for the end of the session, with the code of a normal end.
inline constexpr int DISPLAY_LOST_EXIT_CODE = 0;

}  // namespace platform

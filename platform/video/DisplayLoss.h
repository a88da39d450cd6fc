#pragma once

#include <type_traits>

namespace platform {

// The end of the X display the program's windows are on: its server went away (the desktop
// session ended, or the server died). Xlib's own answer is to end the process with exit code 1
// on whichever thread noticed, running every static destructor there while the other threads
// go on. Here the connection instead stays broken and the loss is told: the windows read it as
// the end of the session, and nothing talks to the connection any more (its calls would wait
// for answers that never come). A call into the video library that notices the loss is left
// there and then (Run).
class DisplayLoss {
public:
    // Xlib's handler of a broken connection, and SIGPIPE caught (unless someone else handles
    // it), so that a write to a server that is gone fails instead of ending the process.
    // Before the video library starts; again is harmless.
    static void InstallHandler();
    // Lets the connection of an X display (an Xlib Display*) the program's windows are on break
    // without ending the process: its calls then return. A connection that breaks unguarded
    // outside Run (the video library's second one, used by another thread only to wake a wait)
    // still leaves Xlib's handler only by ending the process: it ends at once, the socket files
    // of its locks removed (the locks go with it), with DISPLAY_LOST_EXIT_CODE, and no
    // destructor runs on the wrong thread.
    static void Guard(void* display);
    // Makes a call into the video library that may talk to the display. A connection that
    // breaks inside it, guarded or not, leaves the call there and then, back to here, instead of
    // returning into the library: the library would go on with the answers that never came (it
    // reads some unchecked) or wait for ever for an event. So the call may be left half way and
    // must make nothing that needs destroying. True when it ran to its end; false when the
    // display was gone before (it is not made) or went during it.
    template <typename Call>
    static bool Run(Call call) {
        static_assert(std::is_trivially_destructible_v<Call>,
                      "a call that may be left half way holds nothing to destroy");
        return RunLeavable([](void* context) { (*static_cast<Call*>(context))(); }, &call);
    }
    // Before the video library closes its connections: one round trip on the guarded one, so
    // that a server gone unnoticed is noticed there and not in the closing of another; then
    // forgets it. True when the display is gone (the connections must then not be closed).
    static bool CheckAndForget();
    // True once a connection to the display broke; it stays so for the process.
    static bool IsLost();

private:
    static bool RunLeavable(void (*call)(void*), void* context);
};

// The run ends as for the end of the session, with the code of a normal end.
inline constexpr int DISPLAY_LOST_EXIT_CODE = 0;

}  // namespace platform

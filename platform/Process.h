#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Child processes, started with an argument vector and never through a shell, so no
// character of an argument has a meaning beyond itself. Process ids are the system's.

enum ProgramLookup {
    PROGRAM_AT_PATH = 0,    // `program` is the file to run, as given
    PROGRAM_ON_SEARCH = 1,  // a bare name is looked up in $PATH
};

// Starts `program` with `arguments` (arguments[0] is the name the child sees) and this
// process's environment; no descriptor of ours is inherited (ours are all close-on-exec).
// The child's id, or 0 when it could not be started.
int StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                 ProgramLookup lookup);

// Waits until the child has ended and collects it, or until `timeoutMs` have passed on the
// installed clock (the wait sleeps in short real slices). True when it has ended.
bool WaitProcess(int id, uint32_t timeoutMs);

// Starts arguments[0] (looked up in $PATH) with the arguments and lets it run on its own: its
// exit is collected in the background and nothing waits for it. 0 started, 1 the vector or
// its program name is empty, 2 the program could not be started.
int StartDetached(const std::vector<std::string>& arguments);

// True for a link the desktop may open: "http://" or "https://" (any letter case) followed
// by at least one character, no control characters or blanks, at most kMaxLinkLength bytes.
inline constexpr std::size_t kMaxLinkLength = 2048;
bool IsOpenableLink(std::string_view link);

// Hands a link to the desktop's opener ("xdg-open <link>"). 0 started, 1 refused by
// IsOpenableLink, 2 the opener could not be started.
int OpenLink(std::string_view link);

// Ends the child at once (SIGKILL) and collects it.
void KillProcess(int id);

// Collects the child if it has ended, without waiting; true when it has (or is not ours).
bool ReapProcess(int id);

// True while a process of that id, ours or not, exists and has not ended; one that ended but
// was not collected yet (a zombie) has ended.
bool IsProcessRunning(int id);

// When the process of that id started, in clock ticks after boot: the same value for as long
// as it lives, and another for a later process given the same id. 0 when there is none.
uint64_t ProcessStartTicks(int id);

// How long ago the process of that id started, in ms of real time (time asleep included),
// never less than it truly is: its start is known to a clock tick. 0 when there is none.
uint32_t ProcessAgeMs(int id);

}  // namespace platform

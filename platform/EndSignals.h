#pragma once

#include <functional>

namespace platform {

// The signals that ask the program to end (SIGTERM, SIGINT, SIGHUP): once CatchEndSignals has
// run they no longer end the process on the spot but raise a request that stays raised, so that
// the program ends the way it does when its window is closed, at whatever point of its start it
// was. Called first thing in the program, before any thread starts; the video library then
// leaves these signals alone.
void CatchEndSignals();

// True once an end signal arrived (or RequestEnd was called).
bool IsEndRequested();

// Raises the request as the signals do, and takes it back (a process that runs the program
// more than once, as the tests do, starts each run without one).
void RequestEnd();
void ClearEndRequest();

// Whether the work the calling thread is doing is to give up: the run was asked to end
// (IsEndRequested), or the thread's own end check (an EndCheckScope in place on it) found an
// end on its way, such as a close waiting for the window's thread or a stop asked of a worker.
// Long work (a large file read, a sound or a picture decoded) asks between its pieces and,
// called off, gives up without a word: an end the player asked for is no error. Once a check
// found an end, the thread's work stays called off for the rest of that check's scope.
bool IsWorkCalledOff();

// Puts an end check of the calling thread's own in place for the scope's lifetime; one that
// was in place before comes back after it. The check runs on this thread, inside whatever work
// asks IsWorkCalledOff, each time it asks until it answers true: a check that costs more than a
// glance keeps its own pace.
class EndCheckScope {
public:
    explicit EndCheckScope(std::function<bool()> check);
    ~EndCheckScope();
    EndCheckScope(const EndCheckScope&) = delete;
    EndCheckScope& operator=(const EndCheckScope&) = delete;

    // The check's answer; true from its first true on.
    bool IsEndOnItsWay();

private:
    std::function<bool()> m_check;
    bool m_endFound = false;
    EndCheckScope* m_outer;
};

}  // namespace platform

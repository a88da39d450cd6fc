#pragma once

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

}  // namespace platform

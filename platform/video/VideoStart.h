#pragma once

#include <string>

union SDL_Event;

namespace platform {

// The video library, started and stopped in pairs by whatever needs it (a window, a box).
// Starting sets what the program wants of it (end signals and the last window's close stay
// the program's own) and refuses a display that is named but out of reach, where the library
// would fall back to an in-memory driver nobody sees, or one that is gone (DisplayLoss). False
// and `error` set when it did not start; each true is matched by one StopVideo.
bool StartVideo(std::string& error);
void StopVideo();

// How often a wait for the library's events looks at the end request (EndSignals) and the
// display's end (DisplayLoss): neither wakes it.
inline constexpr unsigned EVENT_WAIT_CHECK_MS = 50;

// The library's next event, made as a call that is left once the display is found gone
// (DisplayLoss): true when one came. PollVideoEvent does not wait; WaitVideoEvent waits at
// most EVENT_WAIT_CHECK_MS.
bool PollVideoEvent(SDL_Event& event);
bool WaitVideoEvent(SDL_Event& event);

// True when the video library is running for a thread other than the calling one: its events
// can only be read on the thread that started it.
bool IsVideoOnOtherThread();

}  // namespace platform

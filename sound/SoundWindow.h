#pragma once

#include "engine/WindowHook.h"

// The window of the calling thread's application, as the sound objects see it: where MIDI
// end notifications are posted, and the hook list their window hooks join. The application
// sets it for its thread once its window exists; without one, the hooks are not attached and
// notifications are not sent.
void SetSoundWindow(HWND window, CHookList* hooks);
HWND GetSoundWindow();
void AddSoundHook(CWindowHook* hook);
void RemoveSoundHook(CWindowHook* hook);

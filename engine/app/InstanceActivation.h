#pragma once

#include <string>

#include "engine/app/WindowHook.h"

// Asks the running instance that holds the single-instance lock `instanceName` to bring its
// window to the front. 1 when it did, 0 when nobody answered or it has no window to show (it
// is starting or shows a box).
int ActivateRunningInstance(const std::string& instanceName);

// The window that such a request brings forward when it reaches the single-instance lock this
// process holds; CWindow registers the application window when it is made. Clearing forgets
// the window only while it is the registered one.
void SetActivationWindow(HWND hwnd);
void ClearActivationWindow(HWND hwnd);

// Shows, restores and raises a window of this process.
void BringWindowToFront(HWND hwnd);

// File-name comparison that folds ASCII letters but compares both bytes of a Shift-JIS
// double-byte character exactly.
bool SameFileName(const std::string& a, const std::string& b);

#pragma once

#include <string>

#include "engine/app/WindowHook.h"

// Asks the running instance that holds the single-instance lock `instanceName` to bring its
// window to the front. 1 when the request was delivered, 0 when nobody received it.
int ActivateRunningInstance(const std::string& instanceName);

// Shows, restores and raises a window of this process.
void BringWindowToFront(HWND hwnd);

// File-name comparison that folds ASCII letters but compares both bytes of a Shift-JIS
// double-byte character exactly.
bool SameFileName(const std::string& a, const std::string& b);

#pragma once

#include <string>

#include "platform/CrashGuard.h"

// Crash reports, appended to "exception.txt" in the user's state folder for the program
// ("$XDG_STATE_HOME/scoredrill", else "~/.local/state/scoredrill"), owner-only and through no
// link; each report lands whole or not at all (a full disk leaves no torn one).

// Fixes the report file's path (the folder is made now) and reads the time zone's offsets
// (platform::PrepareLocalTime); the entry calls it before any thread starts, so that a fault
// handler only has to open the file.
void PrepareCrashReports();
// Keeps the time zone's readings that a fault's report reads ahead of the running time
// (platform::KeepLocalTimeAhead); the frame loop calls it, outside any signal handler.
void KeepCrashReportClockAhead();
// The report file's native path; empty when no state folder could be made (no report is
// then written, the box still follows).
const std::string& CrashReportPath();

// Out of memory in the frame loop: sets the exit-page flag and the fatal-error flag (the run
// ends with EXIT_FATAL_ERROR), appends the management-memory report with the exception's
// description and shows the box.
void ReportOutOfMemory(const char* description);
// Any other exception that leaves the frame loop: the same flags, the drawing-memory report
// with the exception's text, and its box.
void ReportException(const char* description);
// A fatal signal (through the crash guard): the drawing-memory report with the signal as
// the code, its si_code as the flags and the fault address. Called from a signal handler:
// async-signal-safe calls only (the text built by hand, the local time from the offsets
// PrepareCrashReports read), and the box text goes to standard error; the crash guard then
// ends the process with its CRASH_EXIT_CODE, which is EXIT_FATAL_ERROR.
void ReportFault(const platform::FaultInfo& fault);

// The box texts ("続行不能"), by kind, for the current record-file flag.
std::string OutOfMemoryBoxText();
std::string FaultBoxText();

#pragma once

#include <string>

class CFrameObserver;

// What a run of the trainer is given. The program fills it from where it was started; the
// test harness gives a scratch folder, a lock name of its own and an observer of the frames.
struct TrainerSettings {
    // The folder holding "audio.qzd", "image.qzd", "param.qzd" and "qzs.dat" and the saves
    // (program spelling); it becomes the base directory.
    std::string programFolder;
    // The single-instance lock: one running trainer per name (per user).
    std::string instanceName = "TOBIREK_SCORE";
    // Reports fatal signals through the crash report (the program does; tests leave them to
    // their sanitizers). Exceptions leaving the frame loop are reported either way.
    bool crashGuard = true;
    CFrameObserver* observer = nullptr;
};

// Exit codes of a run.
enum TrainerExit : int {
    EXIT_NORMAL = 0,           // closed, ended by a signal, or its display ended
    EXIT_ALREADY_RUNNING = 1,  // another trainer runs; it was asked to come to the front
    EXIT_DATA_MISSING = 2,     // a data file is missing or unreadable beside the program
    EXIT_DATA_BROKEN = 3,      // an archive is damaged, cut short or holds content that
                               // cannot be used, or the problem file is too large or holds
                               // too few usable records
    EXIT_NO_DISPLAY = 4,       // no display to show the window on (none named, or the one
                               // named cannot be reached), and no headless run asked
    EXIT_FATAL_ERROR = 5,      // the run was ended by a fatal error ("続行不能": out of memory,
                               // an exception or a fatal signal), after its crash report
};

// The data files the trainer cannot start without, in the order they are checked.
inline constexpr const char* REQUIRED_DATA_FILES[] = {"audio.qzd", "image.qzd", "param.qzd",
                                                      "qzs.dat"};

// The whole run on the calling thread: the display check, the single-instance check, the data-file
// check, the game data, the application thread with its window and frame loop, the wait for it to
// end, the clean-up and the thanks link. Returns the exit code.
int RunTrainer(const TrainerSettings& settings);

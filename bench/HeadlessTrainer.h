#pragma once

#include <sched.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Readies a process to run the trainer as a benchmark: pinned to one core (the threads it
// starts inherit it), headless drivers unless some are chosen, links never opened, and the
// state folder a folder of its own under the temporary directory.
inline void PrepareHeadlessTrainer(const char* stateFolderName) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof one, &one);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SCOREDRILL_OPEN_LINKS", "0", 1);
    const std::string stateFolder =
        (std::filesystem::temp_directory_path() / stateFolderName).string();
    setenv("XDG_STATE_HOME", stateFolder.c_str(), 1);
}

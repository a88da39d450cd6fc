#pragma once

#include <sched.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Readies a process to run the trainer as a benchmark: links never opened, audio to SDL's dummy
// driver unless one is chosen, and the state folder and the single-instance lock in a new
// owner-only folder of its own under the temporary directory, so that two runs at once neither
// share logs nor meet each other's instance lock. The caller's choice of cores stands. Returns
// that folder, for the caller to remove when its runs are done ("" when it could not be made;
// the state then stays where it was).
inline std::string PrepareTrainerBench(const char* stateFolderName) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SCOREDRILL_OPEN_LINKS", "0", 1);
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(stateFolderName) + "-XXXXXX"))
            .string();
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (mkdtemp(path.data()) == nullptr) return {};
    setenv("XDG_STATE_HOME", path.data(), 1);
    setenv("XDG_RUNTIME_DIR", path.data(), 1);
    return path.data();
}

// As PrepareTrainerBench, headless (SDL's dummy video unless a driver is chosen) and pinned to
// one core of those it may run on (the threads it starts inherit it; a caller that chose cores
// with taskset keeps its choice).
inline std::string PrepareHeadlessTrainer(const char* stateFolderName) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                sched_setaffinity(0, sizeof one, &one);
                break;
            }
        }
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    return PrepareTrainerBench(stateFolderName);
}

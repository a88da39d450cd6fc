#pragma once

#include <sched.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Readies a process to run the trainer as a benchmark: pinned to one core of those it may run
// on (the threads it starts inherit it; a caller that chose cores with taskset keeps its
// choice), headless drivers unless some are chosen, links never opened, and the state folder a
// new owner-only folder of its own under the temporary directory, so that two runs at once
// neither share logs nor meet each other's instance lock. Returns that folder ("" when it could
// not be made; the state then stays where it was).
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
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SCOREDRILL_OPEN_LINKS", "0", 1);
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(stateFolderName) + "-XXXXXX"))
            .string();
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (mkdtemp(path.data()) == nullptr) return {};
    setenv("XDG_STATE_HOME", path.data(), 1);
    return path.data();
}

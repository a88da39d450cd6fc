#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A folder of this process's own under the temporary directory, removed when the process ends.
class CBenchStateFolder {
public:
    explicit CBenchStateFolder(const char* prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~CBenchStateFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Readies a process to run the trainer as a benchmark: links never opened, and the state folder
// and the single-instance lock in a new folder of its own, so that runs at the same time keep
// apart. The caller's choice of cores stands. Audio goes to SDL's dummy driver unless chosen.
inline void PrepareTrainerBench(const char* stateFolderPrefix) {
    static CBenchStateFolder folder(stateFolderPrefix);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SCOREDRILL_OPEN_LINKS", "0", 1);
    setenv("XDG_STATE_HOME", folder.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
}

// As PrepareTrainerBench, with the headless video driver unless one is chosen.
inline void PrepareHeadlessTrainer(const char* stateFolderPrefix) {
    PrepareTrainerBench(stateFolderPrefix);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
}

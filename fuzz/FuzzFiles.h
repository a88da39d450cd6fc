#pragma once

// For harnesses whose reader takes a file: one scratch folder per fuzz process (in memory
// where /dev/shm exists, so that an input costs no disk write), removed at exit.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ErrorOutput.h"
#include "platform/Files.h"

inline const std::string& FuzzScratchFolder() {
    // Never destroyed: the exit handler that removes the folder still needs its name.
    static const std::string* folder = [] {
        auto* pattern = new std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        *pattern += "/mjfuzzXXXXXX";
        if (mkdtemp(pattern->data()) == nullptr) {
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FuzzScratchFolder(), ignored);
        });
        return pattern;
    }();
    return *folder;
}

// The native path of `name` in the scratch folder.
inline std::string FuzzFilePath(const std::string& name) {
    return FuzzScratchFolder() + "/" + name;
}

// Writes the input as the file `name` and returns its path in the program's spelling.
inline std::string PutFuzzFile(const std::string& name, const std::uint8_t* data,
                               std::size_t size) {
    std::ofstream(FuzzFilePath(name), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return platform::FromNativePath(FuzzFilePath(name));
}

// Refused inputs are reported through the error output; thousands a second would drown the
// fuzzer's own report.
inline void SilenceErrorOutput() {
    static const bool silenced = [] {
        CErrorOutput::Instance().SetStream(
            COwningPtr<CErrorOutputStream>(new CNullOutputStream, true));
        return true;
    }();
    (void)silenced;
}

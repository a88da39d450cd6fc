#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// The bytes this process has read so far, from files, pipes and sockets alike, as the system
// counts them ("rchar" of /proc/self/io): taken before and after a call, it bounds what the
// call read whatever reader did the reading. -1 when the system does not count.
inline std::int64_t ProcessBytesRead() {
    std::ifstream io("/proc/self/io");
    for (std::string key; io >> key;) {
        std::int64_t value = 0;
        if (!(io >> value)) break;
        if (key == "rchar:") return value;
    }
    return -1;
}

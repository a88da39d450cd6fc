#pragma once

#include <sndfile.h>

#include <cstdint>
#include <vector>

// A sound file in memory that libsndfile reads and writes through its virtual calls, as the
// program hands it the bytes of an archive entry.
struct MemorySoundFile {
    std::vector<std::uint8_t> bytes;
    sf_count_t position = 0;
};

// libsndfile's handle on the file (null when it takes none), to sf_close when done.
SNDFILE* OpenMemorySoundFile(MemorySoundFile& file, int mode, SF_INFO& info);

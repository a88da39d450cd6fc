/*
 * Gives libsndfile a growable byte vector as its file. Five callbacks read and move the one
 * position kept in MemorySoundFile, and OpenMemorySoundFile hands them to sf_open_virtual with
 * that struct as the user pointer.
 */
#include "bench/sound/MemorySoundFile.h"

#include <algorithm>
#include <cstring>

namespace {

sf_count_t Length(void* user) {
    return static_cast<sf_count_t>(static_cast<MemorySoundFile*>(user)->bytes.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemorySoundFile*>(user);
    // SEEK_SET and any other whence count from 0. A seek past the end is allowed, and a later
    // write fills the gap with zeros by resizing.
    const sf_count_t base = whence == SEEK_CUR   ? file->position
                            : whence == SEEK_END ? static_cast<sf_count_t>(file->bytes.size())
                                                 : 0;
    if (base + offset < 0) return -1;
    file->position = base + offset;
    return file->position;
}

sf_count_t Read(void* to, sf_count_t count, void* user) {
    auto* file = static_cast<MemorySoundFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    // Copies what is left, at most count. With 10 bytes, position 7 and count 8, n is 3; a
    // position at or past the end gives 0.
    const sf_count_t n = std::clamp<sf_count_t>(size - file->position, 0, count);
    std::memcpy(to, file->bytes.data() + file->position, static_cast<std::size_t>(n));
    file->position += n;
    return n;
}

sf_count_t Write(const void* from, sf_count_t count, void* user) {
    auto* file = static_cast<MemorySoundFile*>(user);
    const auto end = static_cast<std::size_t>(file->position + count);
    if (file->bytes.size() < end) file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->position, from, static_cast<std::size_t>(count));
    file->position += count;
    return count;
}

sf_count_t Tell(void* user) {
    return static_cast<MemorySoundFile*>(user)->position;
}

}  // namespace

SNDFILE* OpenMemorySoundFile(MemorySoundFile& file, int mode, SF_INFO& info) {
    // One table serves every handle, because the callbacks keep no state of their own; all of it
    // lives in the MemorySoundFile passed as user.
    static SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    return sf_open_virtual(&io, mode, &info, &file);
}

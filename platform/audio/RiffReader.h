#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// A chunk as found: its contents start at dataOffset and, cut to what the file holds, run for
// size bytes. RIFF and LIST chunks also carry their form type.
struct RiffChunk {
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t form = 0;
    uint64_t dataOffset = 0;
};

enum RiffResult {
    RIFF_OK = 0,
    RIFF_NOT_OPEN = 1,
    RIFF_NOT_FOUND = 2,  // no such chunk, or not a RIFF file of that form
    RIFF_CANNOT_OPEN = 3,
};

// Walks the chunks of a RIFF file held in memory or read from a file. Every chunk is clipped
// to its parent and to the end of the data, so no read leaves the data it was given.
class RiffReader {
public:
    RiffReader() = default;
    ~RiffReader() { Close(); }
    RiffReader(const RiffReader&) = delete;
    RiffReader& operator=(const RiffReader&) = delete;

    // The memory must outlive the reader.
    int OpenMemory(const uint8_t* data, uint64_t size);
    int OpenFile(const std::string& path);
    // An open file the caller keeps and closes; read from where it starts.
    int OpenStream(std::FILE* stream);
    void Close();
    bool IsOpen() const { return m_memory != nullptr || m_file != nullptr; }

    // The RIFF chunk of the form at the start of the data.
    int DescendRiff(uint32_t form, RiffChunk& chunk);
    // The first chunk of the id from the current position to the end of the parent.
    int DescendChunk(uint32_t id, const RiffChunk& parent, RiffChunk& chunk);
    // To the end of the chunk and its pad byte.
    int Ascend(const RiffChunk& chunk);

    // Bytes copied, fewer at the end of the data.
    uint64_t Read(void* destination, uint64_t bytes);
    int Seek(uint64_t offset);

private:
    bool ReadHeader(uint64_t at, uint32_t& id, uint32_t& size);

    const uint8_t* m_memory = nullptr;
    std::FILE* m_file = nullptr;
    bool m_ownsFile = false;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
};

}  // namespace platform

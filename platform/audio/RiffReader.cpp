/*
 * Implements RiffReader as a cursor over RIFF data that is either caller memory or a stdio file.
 * m_position is the read point in both modes, and Seek and Read keep the file's own offset in step
 * with it. DescendRiff checks the 12-byte RIFF header at offset 0. DescendChunk scans sibling
 * chunks from the current position inside a parent. Ascend steps past a chunk and its pad byte, so
 * the next DescendChunk continues after it.
 */
#include "platform/audio/RiffReader.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr uint32_t kRiffId = MakeFourCC('R', 'I', 'F', 'F');
constexpr uint32_t kListId = MakeFourCC('L', 'I', 'S', 'T');

uint32_t Little32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

int RiffReader::OpenMemory(const uint8_t* data, uint64_t size) {
    Close();
    // A null pointer still opens, as zero bytes at a static byte, so IsOpen is true and every Read
    // returns 0.
    static const uint8_t empty = 0;
    m_memory = data ? data : &empty;
    m_size = data ? size : 0;
    m_position = 0;
    return RIFF_OK;
}

int RiffReader::OpenFile(const std::string& path) {
    Close();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return RIFF_CANNOT_OPEN;
    }
    int result = OpenStream(file);
    // OpenStream clears m_file on each of its failures, so the reader owns the file only on
    // success; otherwise it is closed here.
    m_ownsFile = m_file != nullptr;
    if (!m_ownsFile) {
        std::fclose(file);
    }
    return result;
}

int RiffReader::OpenStream(std::FILE* stream) {
    Close();
    m_file = stream;
    if (!m_file) {
        return RIFF_CANNOT_OPEN;
    }
    if (std::fseek(m_file, 0, SEEK_END) != 0) {
        Close();
        return RIFF_CANNOT_OPEN;
    }
    long end = std::ftell(m_file);
    if (end < 0 || std::fseek(m_file, 0, SEEK_SET) != 0) {
        Close();
        return RIFF_CANNOT_OPEN;
    }
    m_size = static_cast<uint64_t>(end);
    m_position = 0;
    return RIFF_OK;
}

void RiffReader::Close() {
    if (m_file && m_ownsFile) {
        std::fclose(m_file);
    }
    m_file = nullptr;
    m_ownsFile = false;
    m_memory = nullptr;
    m_size = 0;
    m_position = 0;
}

bool RiffReader::ReadHeader(uint64_t at, uint32_t& id, uint32_t& size) {
    uint8_t header[8];
    // at is checked against m_size first so that m_size - at cannot wrap.
    if (at > m_size || m_size - at < 8 || Seek(at) != RIFF_OK || Read(header, 8) != 8) {
        return false;
    }
    id = Little32(header);
    size = Little32(header + 4);
    return true;
}

int RiffReader::DescendRiff(uint32_t form, RiffChunk& chunk) {
    if (!IsOpen()) {
        return RIFF_NOT_OPEN;
    }
    uint32_t id = 0;
    uint32_t size = 0;
    uint8_t formBytes[4];
    if (!ReadHeader(0, id, size) || id != kRiffId || size < 4 || Read(formBytes, 4) != 4 ||
        Little32(formBytes) != form) {
        return RIFF_NOT_FOUND;
    }
    chunk.id = id;
    chunk.form = form;
    chunk.dataOffset = 12;
    // size >= 4 and a successful 12-byte read keep both subtractions from wrapping. A header
    // claiming 1000 bytes in a 100-byte file gives min(996, 88) = 88.
    chunk.size = static_cast<uint32_t>(std::min<uint64_t>(size - 4, m_size - 12));
    return RIFF_OK;
}

int RiffReader::DescendChunk(uint32_t id, const RiffChunk& parent, RiffChunk& chunk) {
    if (!IsOpen()) {
        return RIFF_NOT_OPEN;
    }
    uint64_t end = std::min<uint64_t>(parent.dataOffset + parent.size, m_size);
    // Starting at the current position lets repeated calls, each after an Ascend, find later
    // chunks of the same id.
    uint64_t at = std::max<uint64_t>(m_position, parent.dataOffset);
    while (at + 8 <= end) {
        uint32_t foundId = 0;
        uint32_t size = 0;
        if (!ReadHeader(at, foundId, size)) {
            return RIFF_NOT_FOUND;
        }
        uint64_t contents = at + 8;
        // The next header still uses the declared size, padded to even. A 5-byte chunk whose
        // header is at 12 puts the next header at 12 + 8 + 5 + 1 = 26.
        uint64_t available = std::min<uint64_t>(size, end - contents);
        if (foundId == id) {
            chunk.id = foundId;
            chunk.dataOffset = contents;
            chunk.size = static_cast<uint32_t>(available);
            chunk.form = 0;
            if ((foundId == kListId || foundId == kRiffId) && available >= 4) {
                uint8_t formBytes[4];
                Read(formBytes, 4);
                chunk.form = Little32(formBytes);
            }
            // The position is left at the contents, before the form type even when it was read.
            return Seek(contents);
        }
        at = contents + size + (size & 1u);
    }
    // On a miss the position stays where the scan stopped, at most the parent's end, so another
    // search in that parent finds nothing without a Seek back.
    Seek(std::min(at, end));
    return RIFF_NOT_FOUND;
}

int RiffReader::Ascend(const RiffChunk& chunk) {
    uint64_t next = chunk.dataOffset + chunk.size + (chunk.size & 1u);
    return Seek(std::min(next, m_size));
}

uint64_t RiffReader::Read(void* destination, uint64_t bytes) {
    if (!IsOpen() || m_position >= m_size) {
        return 0;
    }
    uint64_t count = std::min(bytes, m_size - m_position);
    if (m_memory) {
        std::memcpy(destination, m_memory + m_position, count);
    } else {
        // fread may copy fewer bytes; only the count copied advances m_position.
        count = std::fread(destination, 1, count, m_file);
    }
    m_position += count;
    return count;
}

int RiffReader::Seek(uint64_t offset) {
    if (!IsOpen()) {
        return RIFF_NOT_OPEN;
    }
    if (offset > m_size) {
        return RIFF_NOT_FOUND;
    }
    if (m_file && std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0) {
        return RIFF_NOT_FOUND;
    }
    m_position = offset;
    return RIFF_OK;
}

}  // namespace platform

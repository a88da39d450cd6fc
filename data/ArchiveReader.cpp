/*
 * Reads the packed archives: a CArchiveSource gives sized, positioned reads over a file or a
 * memory block, ReadArchiveIndex turns the keyed header and the two scrambled tables into a
 * name-to-entry map, and ReadArchiveEntry pulls one entry out, unscrambles its head and inflates
 * compressed text. Archive files stay open in a short most-recently-used list behind one mutex,
 * and WithKeptArchive runs a caller's code on such a file under that lock. FindArchiveIndex caches
 * each index by path, so CheckArchiveFile at start-up and the reads after it share one open and
 * one table read. Table and entry offsets are checked against the archive's size before they are
 * read.
 */
#include "data/ArchiveReader.h"

#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "data/ArchiveFormat.h"
#include "data/CompressedBuffer.h"
#include "data/DataFile.h"
#include "data/LittleEndian.h"
#include "engine/ErrorOutput.h"
#include "platform/Files.h"

namespace af = archive_format;

namespace {

// True when `size` bytes at `offset` lie within `total` bytes.
bool Fits(std::uint64_t offset, std::uint64_t size, std::uint64_t total) {
    // Comparing size with total - offset, not offset + size with total, cannot overflow, and
    // testing offset <= total first keeps the subtraction from wrapping. E.g. offset 10, size 5,
    // total 12 fails, since 5 > 2.
    return offset <= total && size <= total - offset;
}

// Unscrambles the table whole, passing its size for both counts as BuildArchive scrambled it;
// false when the table lies beyond `total` or the read is short.
bool ReadTable(CArchiveSource& source, std::uint32_t offset, std::uint32_t size,
               std::uint64_t total, std::vector<std::uint8_t>& table) {
    if (!Fits(offset, size, total)) {
        return false;
    }
    // One byte more than the table, 0, as the name scan expects a terminated text.
    table.assign(static_cast<std::size_t>(size) + 1, 0);
    if (!source.ReadAt(offset, table.data(), size)) {
        return false;
    }
    af::UnscrambleRunning(table.data(), size, size);
    return true;
}

}  // namespace

bool CFileArchiveSource::Size(std::uint64_t& size) {
    return m_file.Size(size);
}

bool CFileArchiveSource::ReadAt(std::uint64_t offset, void* destination, std::size_t count) {
    return m_file.Seek(offset) && m_file.Read(destination, count);
}

bool CMemoryArchiveSource::Size(std::uint64_t& size) {
    size = m_size;
    return true;
}

bool CMemoryArchiveSource::ReadAt(std::uint64_t offset, void* destination, std::size_t count) {
    if (!Fits(offset, count, m_size)) {
        return false;
    }
    // memcpy is not reached with a zero count, so an empty read never hands it either pointer.
    if (count > 0) {
        std::memcpy(destination, m_bytes + offset, count);
    }
    return true;
}

bool ReadArchiveIndex(CArchiveSource& source, ArchiveIndex& index) {
    std::uint64_t total = 0;
    std::uint8_t header[af::kHeaderSize];
    if (!source.Size(total) || total > kLargestArchive ||
        !source.ReadAt(0, header, sizeof(header))) {
        return false;
    }
    af::ApplyHeaderKey(header);
    const std::uint32_t namesOffset = ReadLittle32(header + af::kNameTableOffset);
    const std::uint32_t namesSize = ReadLittle32(header + af::kNameTableSize);
    const std::uint32_t rowsOffset = ReadLittle32(header + af::kIndexTableOffset);
    const std::uint32_t rowsSize = ReadLittle32(header + af::kIndexTableSize);
    // Checked before either table is read, so a row table of the wrong shape or too many rows is
    // refused before anything is allocated for it.
    if (rowsSize % af::kIndexRowSize != 0 || rowsSize / af::kIndexRowSize > kMostArchiveEntries) {
        return false;
    }
    std::vector<std::uint8_t> names;
    std::vector<std::uint8_t> rows;
    if (!ReadTable(source, namesOffset, namesSize, total, names) ||
        !ReadTable(source, rowsOffset, rowsSize, total, rows)) {
        return false;
    }
    // Cleared only once both tables are in hand, so a failure above leaves `index` as it was; a
    // failure in the scan below leaves the names read so far.
    index.clear();
    const std::uint32_t rowCount = rowsSize / af::kIndexRowSize;
    std::uint32_t row = 0;
    std::size_t at = 0;
    // Each name is the bytes up to the next kNameEnd and takes the next row; a kTableEnd byte
    // where a name would start ends the table. E.g. names 'ab' kNameEnd 'c' kNameEnd kTableEnd (6
    // bytes): 'ab' takes row 0, 'c' row 1, and at position 5 the scan returns true. Running past
    // namesSize without the end byte fails.
    for (;;) {
        if (at >= namesSize) {
            return false;
        }
        if (names[at] == static_cast<std::uint8_t>(af::kTableEnd)) {
            return true;
        }
        const void* tab = std::memchr(names.data() + at, af::kNameEnd, namesSize - at);
        if (tab == nullptr || row >= rowCount) {
            return false;
        }
        const std::size_t end = static_cast<const std::uint8_t*>(tab) - names.data();
        if (end - at > af::kLongestName) {
            return false;
        }
        const std::uint8_t* cells = rows.data() + static_cast<std::size_t>(row) * af::kIndexRowSize;
        // operator[] keeps one entry per name, so a name listed twice ends with the later row's
        // offset and size.
        ArchiveEntry& entry =
            index[std::string(reinterpret_cast<const char*>(names.data()) + at, end - at)];
        entry.offset = ReadLittle32(cells);
        entry.size = ReadLittle32(cells + 4);
        ++row;
        at = end + 1;
    }
}

ArchiveCheck CheckArchiveFile(const std::string& path, std::uint64_t* size) {
    // Through the kept file and the index cache: the reads that follow use both, so start-up
    // opens each archive and reads its tables once.
    ArchiveCheck result = ARCHIVE_UNREADABLE;
    WithKeptArchive(path, [&](CArchiveSource& source) {
        std::uint64_t total = 0;
        if (!source.Size(total)) {
            return;
        }
        if (size != nullptr) *size = total;
        // Tested before FindArchiveIndex, which would also fail on this size but be reported as
        // ARCHIVE_BAD_INDEX.
        if (total > kLargestArchive) {
            result = ARCHIVE_TOO_LARGE;
            return;
        }
        const ArchiveIndex* index = FindArchiveIndex(path, source);
        if (index == nullptr || index->empty()) {
            result = ARCHIVE_BAD_INDEX;
            return;
        }
        result = ARCHIVE_WHOLE;
        for (const auto& [name, entry] : *index) {
            if (!Fits(entry.offset, entry.size, total)) {
                result = ARCHIVE_CUT_SHORT;
                return;
            }
        }
    });
    return result;
}

std::map<std::string, ArchiveIndex>& ArchiveIndexCache() {
    static std::map<std::string, ArchiveIndex> cache;
    return cache;
}

const ArchiveIndex* FindArchiveIndex(const std::string& path, CArchiveSource& source) {
    auto& cache = ArchiveIndexCache();
    // Only successes are cached, so each call for a damaged archive reads its tables again. The
    // returned pointer stays valid, since std::map elements do not move when others are inserted.
    auto found = cache.find(path);
    if (found != cache.end()) {
        return &found->second;
    }
    ArchiveIndex index;
    if (!ReadArchiveIndex(source, index)) {
        // Told once per archive: otherwise it looks just like a missing entry.
        static std::set<std::string> reported;
        if (reported.insert(path).second) {
            ErrorOut("FindArchiveIndex 索引が壊れている(%s)",
                     platform::PathForPeople(path).c_str());
        }
        return nullptr;
    }
    return &cache.emplace(path, std::move(index)).first->second;
}

namespace {

struct KeptArchive {
    std::string path;
    std::unique_ptr<platform::CInputFile> file;
};

struct ArchiveKeeper {
    std::mutex lock;
    std::list<KeptArchive> open;  // the one used last first
};

ArchiveKeeper& Keeper() {
    static ArchiveKeeper* keeper = new ArchiveKeeper;  // outlives every static reader
    return *keeper;
}

}  // namespace

bool WithKeptArchive(const std::string& path, const std::function<void(CArchiveSource&)>& use) {
    ArchiveKeeper& keeper = Keeper();
    std::lock_guard<std::mutex> guard(keeper.lock);
    auto found = keeper.open.begin();
    while (found != keeper.open.end() && found->path != path) ++found;
    if (found != keeper.open.end()) {
        keeper.open.splice(keeper.open.begin(), keeper.open, found);
    } else {
        auto file = std::make_unique<platform::CInputFile>();
        if (!file->Open(path)) return false;
        if (keeper.open.size() >= kKeptArchives) keeper.open.pop_back();
        keeper.open.push_front(KeptArchive{path, std::move(file)});
    }
    // The source refers to the kept file and is valid only while `use` runs. The lock is held
    // through `use` and std::mutex is not recursive, so `use` must not call WithKeptArchive or
    // CloseKeptArchives.
    CFileArchiveSource source(*keeper.open.front().file);
    use(source);
    return true;
}

void CloseKeptArchives() {
    ArchiveKeeper& keeper = Keeper();
    std::lock_guard<std::mutex> guard(keeper.lock);
    keeper.open.clear();
}

std::uint8_t* AllocateDataBuffer(std::uint32_t size) {
    auto* buffer = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(size) + 1));
    if (buffer != nullptr) {
        buffer[size] = 0;
    }
    return buffer;
}

bool IsCompressibleEntryName(const std::string& name) {
    // '.' is never the second byte of a double-byte character.
    const std::size_t dot = name.rfind('.');
    // Compares from the last '.', so 'a.b.txt' matches while 'a.TXT', 'a.txt.bak' and 'txt' do
    // not.
    return dot != std::string::npos && name.compare(dot, std::string::npos, ".txt") == 0;
}

int ReadArchiveEntry(CArchiveSource& source, const std::string& name, const ArchiveEntry& entry,
                     std::uint8_t*& data, std::uint32_t& size) {
    data = nullptr;
    size = entry.size;
    std::uint64_t total = 0;
    if (!source.Size(total) || !Fits(entry.offset, entry.size, total)) {
        return READ_FAILED;
    }
    std::uint8_t* buffer = AllocateDataBuffer(size);
    if (buffer == nullptr) {
        return READ_NO_MEMORY;
    }
    if (!source.ReadAt(entry.offset, buffer, size)) {
        std::free(buffer);
        return READ_FAILED;
    }
    // Only the head is unscrambled, with the entry's full size as the running size; this has to
    // come before the flag test below, which reads the first byte.
    af::UnscrambleRunning(buffer, size < af::kScrambledHead ? size : af::kScrambledHead, size);
    // A compressed text is inflated, the packed buffer freed, and the result copied into a buffer
    // from AllocateDataBuffer, so what is returned is always malloc'd with its trailing 0
    // whichever path it took.
    if (size > 0 && buffer[0] == kCompressedBufferFlag && IsCompressibleEntryName(name)) {
        std::uint32_t expanded = 0;
        std::unique_ptr<std::uint8_t[]> text(
            DecompressBuffer(expanded, buffer, size, kLongestExpandedText));
        std::free(buffer);
        if (!text) {
            return READ_BAD_COMPRESSED;
        }
        buffer = AllocateDataBuffer(expanded);
        if (buffer == nullptr) {
            return READ_NO_MEMORY;
        }
        std::memcpy(buffer, text.get(), expanded);
        size = expanded;
    }
    data = buffer;
    return READ_OK;
}

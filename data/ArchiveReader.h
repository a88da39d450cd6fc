#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace platform {
class CInputFile;
}

// Where an entry's data lies in its archive file.
struct ArchiveEntry {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// Entry names (paths below the archive's folder, '\' between folders, compared byte-wise).
using ArchiveIndex = std::map<std::string, ArchiveEntry>;

// The bytes of one archive: a file, or a block of memory.
class CArchiveSource {
public:
    virtual ~CArchiveSource() = default;
    virtual bool Size(std::uint64_t& size) = 0;
    // Reads exactly `count` bytes at `offset`; false when they are not all there.
    virtual bool ReadAt(std::uint64_t offset, void* destination, std::size_t count) = 0;
};

class CFileArchiveSource : public CArchiveSource {
public:
    explicit CFileArchiveSource(platform::CInputFile& file) : m_file(file) {}
    bool Size(std::uint64_t& size) override;
    bool ReadAt(std::uint64_t offset, void* destination, std::size_t count) override;

private:
    platform::CInputFile& m_file;
};

class CMemoryArchiveSource : public CArchiveSource {
public:
    CMemoryArchiveSource(const std::uint8_t* bytes, std::size_t size)
        : m_bytes(bytes), m_size(size) {}
    bool Size(std::uint64_t& size) override;
    bool ReadAt(std::uint64_t offset, void* destination, std::size_t count) override;

private:
    const std::uint8_t* m_bytes;
    std::size_t m_size;
};

// The largest archive the program reads: eight times the shipped image archive. What an
// archive's tables and the entries the program reads cost is bounded by its size.
inline constexpr std::uint64_t kLargestArchive = std::uint64_t{64} << 20;
// The most entries an archive may list (the shipped ones list at most 348), so that its index
// stays small whatever names it packs.
inline constexpr std::uint32_t kMostArchiveEntries = 16384;

// Reads the header, name table and index table. False, with `index` unspecified, when any of
// them is short, lies beyond the end of the archive or is malformed (a name without its TAB,
// longer than 1023 bytes, or without an index row; no LF after the last name), or when the
// archive is larger than kLargestArchive or lists more than kMostArchiveEntries entries.
bool ReadArchiveIndex(CArchiveSource& source, ArchiveIndex& index);

// What CheckArchiveFile finds.
enum ArchiveCheck {
    ARCHIVE_WHOLE = 0,
    ARCHIVE_UNREADABLE = 1,  // the file does not open or cannot be read
    ARCHIVE_BAD_INDEX = 2,   // its tables cannot be read, or list no entry
    ARCHIVE_CUT_SHORT = 3,   // an entry lies beyond the end of the file
    ARCHIVE_TOO_LARGE = 4,   // larger than kLargestArchive
};

// Checks an archive file before the program relies on it: its size, its tables read cleanly
// and every entry lies within the file, so an archive cut short is told at start-up rather
// than found missing piece by piece later. Reads the tables only; `size` receives the file's
// size when it could be taken.
ArchiveCheck CheckArchiveFile(const std::string& path, std::uint64_t* size = nullptr);

// The process-wide cache of archive indexes, keyed by the archive's path. An index enters it
// once, when its tables were read cleanly, and stays until the process ends. Not locked.
std::map<std::string, ArchiveIndex>& ArchiveIndexCache();

// The cached index of the archive at `path`, read from `source` the first time; null when its
// tables cannot be read (nothing is cached then, and the damage is reported through the error
// output the first time only).
const ArchiveIndex* FindArchiveIndex(const std::string& path, CArchiveSource& source);

// The archive files the process keeps open: an archive is opened at its first read and stays
// open, so the hundreds of entries read at start-up cost one open each archive. At most
// kKeptArchives stay open; one more closes the one used longest ago. The file stays the one
// its cached index was read from, even when the path is replaced meanwhile.
inline constexpr std::size_t kKeptArchives = 4;
// Runs `use` with the archive at `path` (opened now if it is not open yet) under the keeper's
// lock, which also guards the index cache; false, without running it, when the file cannot be
// opened.
bool WithKeptArchive(const std::string& path, const std::function<void(CArchiveSource&)>& use);
// Closes every kept archive (tests that rebuild an archive at the same path call it).
void CloseKeptArchives();

// A buffer as CDataFile holds one: std::malloc'd, `size` bytes and one 0 byte after them;
// null when memory runs out.
std::uint8_t* AllocateDataBuffer(std::uint32_t size);

// Reads one entry into a new buffer (std::malloc, one 0 byte after the data) and unscrambles
// its head; a ".txt" entry whose first byte is 1 is inflated, up to kLongestExpandedText. `size` is
// set before the allocation. Results: READ_OK, READ_NO_MEMORY, READ_FAILED (short read, or data
// beyond the end of the archive), READ_BAD_COMPRESSED. On failure `data` is null.
int ReadArchiveEntry(CArchiveSource& source, const std::string& name, const ArchiveEntry& entry,
                     std::uint8_t*& data, std::uint32_t& size);

// True for the names whose entries may hold a compressed text: extension exactly "txt".
bool IsCompressibleEntryName(const std::string& name);

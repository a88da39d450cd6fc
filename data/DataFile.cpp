/*
 * Loads the whole of a data file into one byte buffer, then hands it out through a cursor as
 * lines, quoted strings or blocks. The bytes come from a "!address,size" memory-block name, from a
 * loose file on disk (the search directories are tried after the resolved name), or from an entry
 * of a ".qzd" archive found by splitting the path. A loose file that starts with the loose tag has
 * its remaining bytes transformed in place. The tag then stays in the buffer but is hidden from
 * GetData, GetSize and Rewind. Separately, Open keeps a stdio stream; write modes go through a
 * temporary that Close commits. Read must succeed before the cursor reads, which otherwise report
 * no data. Close and CloseAll free only buffers this object allocated.
 */
#include "data/DataFile.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "data/ArchiveFormat.h"
#include "data/ArchiveReader.h"
#include "data/FilePath.h"
#include "engine/ErrorOutput.h"
#include "platform/EndSignals.h"
#include "platform/Files.h"

namespace af = archive_format;

namespace {

// A loose file is read this much at a time, and the end of the program is looked for between
// the pieces: a large file never holds up an end asked for meanwhile.
constexpr std::uint32_t kLooseReadPiece = 1u << 20;

// The length test comes first, so data shorter than the tag is never compared past its end.
bool HasTag(const std::uint8_t* bytes, std::size_t available) {
    return available >= sizeof(af::kLooseTag) &&
           std::memcmp(bytes, af::kLooseTag, sizeof(af::kLooseTag)) == 0;
}

// A line ends at CR LF or at the end of the data; a lone CR or LF belongs to the line.
bool IsLineEnd(const std::uint8_t* at, const std::uint8_t* end) {
    // `at >= end` is tested before any byte is read, and `at + 1 < end` before `at[1]`. For
    // example, in "a\rb\r\n" the lone CR stays inside the line "a\rb".
    return at >= end || (at[0] == '\r' && at + 1 < end && at[1] == '\n');
}

// Where the line after one that ends at `at` starts.
const std::uint8_t* NextLineStart(const std::uint8_t* at, const std::uint8_t* end) {
    // Steps over the CR LF pair. At the end of the data this yields `end`, so a file ending in CR
    // LF gives no extra empty line.
    return end - at > 2 ? at + 2 : end;
}

}  // namespace

// CloseAll is needed here because a single Close stops after an open stream and would leave the
// buffer allocated.
CDataFile::~CDataFile() {
    CloseAll();
}

// Builds the name that ReadFileOrArchive parses back with "!%jx,%jx". This lets a buffer already
// in memory be read through Read like a file. 48 characters hold "!", 16 hex digits, a comma and 8
// hex digits.
std::string CDataFile::MemoryBlockName(const void* address, std::uint32_t size) {
    char name[48];
    std::snprintf(name, sizeof(name), "!%" PRIxPTR ",%" PRIx32,
                  reinterpret_cast<std::uintptr_t>(address), size);
    return name;
}

// The temporary path is cleared first, so a read mode or a failed write open leaves it empty and
// Close then uses a plain fclose. Only modes starting with 'w' get a temporary, which Close
// commits over `path`.
std::FILE* CDataFile::OpenStream(const std::string& path, const char* mode) {
    m_streamTemporary.clear();
    if (mode[0] != 'w') {
        return platform::OpenStream(path, mode);
    }
    std::FILE* stream = platform::OpenReplacingStream(path, mode, m_streamTemporary);
    if (stream == nullptr) {
        m_streamTemporary.clear();
    }
    return stream;
}

// Close drops any earlier stream or buffer first. The unresolved `name` is what gets joined to
// each search directory. Returns 0 when a stream is open and 1 when every place failed.
int CDataFile::Open(const std::string& name, const char* mode) {
    Close();
    const std::string path = ResolvePath(name);
    m_stream = OpenStream(path, mode);
    if (m_stream != nullptr) {
        m_name = path;
        return 0;
    }
    COwningPtr<SearchPathList> list = GetSearchPathList();
    if (!list.IsNull()) {
        for (const std::string& directory : *list) {
            const std::string joined = directory + "/" + name;
            m_stream = OpenStream(joined, mode);
            if (m_stream != nullptr) {
                m_name = joined;
                return 0;
            }
        }
    }
    return 1;
}

int CDataFile::Write(const std::string& name, const void* data, std::uint32_t size) {
    return platform::ReplaceFile(ResolvePath(name), data, size);
}

// Returns -1 when no stream is open and 1 when fprintf fails. "%s" keeps percent signs in `text`
// from being read as a format.
int CDataFile::WriteString(const char* text) {
    if (m_stream == nullptr) {
        return -1;
    }
    return std::fprintf(m_stream, "%s", text) < 0 ? 1 : 0;
}

// A memory block's address came from its name and is not owned, so it is never freed. The flag is
// reset so that the next buffer is freed.
void CDataFile::ReleaseBuffer() {
    if (!m_memoryBlock) {
        std::free(m_data);
    }
    m_data = nullptr;
    m_size = 0;
    m_cursor = nullptr;
    m_memoryBlock = false;
    m_plainOnDisk = false;
}

// Close handles either the stream or the buffer, returning early after a stream. For example, with
// both open, the first call commits the stream and the second frees the buffer and clears the
// name.
void CDataFile::CloseAll() {
    if (m_stream != nullptr) {
        Close();
    }
    Close();
}

// Closing a stream returns without touching the buffer or the name. The name must still be set,
// because CommitStream uses m_name.
int CDataFile::Close() {
    if (m_stream != nullptr) {
        std::FILE* stream = m_stream;
        m_stream = nullptr;
        if (m_streamTemporary.empty()) {
            return std::fclose(stream);
        }
        const std::string temporary = std::move(m_streamTemporary);
        // A moved-from string is left in an unspecified state, so it is cleared to keep Close's
        // empty-temporary test correct.
        m_streamTemporary.clear();
        return platform::CommitStream(stream, temporary, m_name);
    }
    ReleaseBuffer();
    if (m_deleteOnClose) {
        m_deleteOnClose = false;
        // Delete needs m_name, so it runs before the name is cleared. The flag is dropped first so
        // that a repeated Close deletes nothing.
        Delete(m_name);
    }
    m_name.clear();
    return 0;
}

int CDataFile::Read(const std::string& name) {
    return Read(name, NameOrigin::PROGRAM);
}

int CDataFile::Read(const std::string& name, NameOrigin origin) {
    if (name.empty()) {
        return READ_EMPTY_NAME;
    }
    // Only names that came from a data file must pass IsContainedName. On refusal the name is kept
    // in m_name while the buffer stays empty.
    if (origin == NameOrigin::DATA_FILE && !IsContainedName(name)) {
        CloseAll();
        m_name = name;
        return READ_BAD_NAME;
    }
    // Each attempt starts with CloseAll, so a failed attempt leaves nothing open. After the search
    // directories, the result of the last one tried is returned.
    int result = ReadFileOrArchive(name);
    if (result == READ_OK) {
        return result;
    }
    COwningPtr<SearchPathList> list = GetSearchPathList();
    if (!list.IsNull()) {
        for (const std::string& directory : *list) {
            result = ReadFileOrArchive(directory + "/" + name);
            if (result == READ_OK) {
                return result;
            }
        }
    }
    return result;
}

int CDataFile::ReadFileOrArchive(const std::string& name) {
    if (name.empty()) {
        return READ_EMPTY_NAME;
    }
    CloseAll();
    m_name = name;
    // Both hex fields are required, and a size above UINT32_MAX is refused. The block is marked as
    // a memory block so that ReleaseBuffer never frees it.
    if (name[0] == '!') {
        std::uintmax_t address = 0;
        std::uintmax_t size = 0;
        if (std::sscanf(name.c_str(), "!%jx,%jx", &address, &size) < 2 || size > UINT32_MAX) {
            return READ_BAD_NAME;
        }
        m_data = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address));
        m_size = static_cast<std::uint32_t>(size);
        m_cursor = m_data;
        m_memoryBlock = true;
        m_tagHidden = false;
        return READ_OK;
    }
    const std::string path = ResolvePath(name);
    // A name that is not Shift-JIS, or that holds a ':' past its drive, is refused, never
    // changed into some other name.
    if (platform::ToNativePath(path).empty()) {
        ErrorOut("CDataFile::Read このシステムでは開けない名前(%s)",
                 platform::PathForPeople(path).c_str());
        return READ_BAD_NAME;
    }
    // Only a loose file that is missing falls back to the archives. A loose file that exists but
    // fails to read returns its error, and the archived copy is not used.
    const int result = ReadLooseFile(path);
    return result == READ_NOT_FOUND ? ReadFromArchives(path) : result;
}

int CDataFile::ReadLooseFile(const std::string& path) {
    platform::CInputFile file;
    if (!file.Open(path)) {
        return READ_NOT_FOUND;
    }
    std::uint64_t size = 0;
    if (!file.Size(size)) {
        // m_size is reset here because no buffer was allocated. Otherwise the size would describe
        // nothing.
        m_size = 0;
        return READ_SIZE_UNKNOWN;
    }
    // It stands for an archive entry, which lies within an archive: held to the same bound.
    if (size > kLargestArchive) {
        m_size = 0;
        return READ_TOO_LARGE;
    }
    m_size = static_cast<std::uint32_t>(size);
    m_data = AllocateDataBuffer(m_size);
    if (m_data == nullptr) {
        return READ_NO_MEMORY;
    }
    // For example, a 2.5 MB file is read as 1 MB, 1 MB and 0.5 MB. The end of the program is
    // checked before the second and third pieces.
    for (std::uint32_t done = 0; done < m_size;) {
        const std::uint32_t piece = std::min(m_size - done, kLooseReadPiece);
        // A file of one piece is always read whole.
        if ((done > 0 && platform::IsWorkCalledOff()) || !file.Read(m_data + done, piece)) {
            // No stream is open here, so Close frees the partly filled buffer and clears the name.
            Close();
            return READ_FAILED;
        }
        done += piece;
    }
    if (!file.Close()) {
        Close();
        return READ_CLOSE_FAILED;
    }
    // The tag stays at the front of the buffer, and only the bytes after it are transformed.
    // m_plainOnDisk records that the disk file already holds the bytes as read, which
    // CreateTemporary uses to skip making a copy.
    if (HasTag(m_data, m_size)) {
        m_tagHidden = true;
        for (std::uint32_t i = sizeof(af::kLooseTag); i < m_size; ++i) {
            m_data[i] = af::TransformLooseByte(m_data[i]);
        }
        m_cursor = m_data + sizeof(af::kLooseTag);
        m_plainOnDisk = false;
    } else {
        m_tagHidden = false;
        m_cursor = m_data;
        m_plainOnDisk = true;
    }
    return READ_OK;
}

namespace {

using ArchivedEntryUse =
    std::function<void(CArchiveSource& source, const std::string& archivePath,
                       const std::string& entryName, const ArchiveEntry& entry)>;

// Runs `use` on the entry that stands for the file at `path` (resolved) in the first archive
// that lists it, under the archive keeper's lock: READ_OK; READ_NOT_FOUND when none does;
// READ_BAD_NAME for a name with "..".
int WithArchivedEntry(const std::string& path, const ArchivedEntryUse& use) {
    // Archives are looked for only inside the base folder: whoever can write a folder above it
    // (a shared temporary folder) must not be able to supply the program's data.
    // The base folder as ResolvePath spells it (a base set with '/' reads with '\\').
    const std::string base = ResolvePath(std::string());
    // The path must start with the base and extend beyond it. Otherwise no archive is searched.
    if (path.size() <= base.size() || path.compare(0, base.size(), base) != 0) {
        return READ_NOT_FOUND;
    }
    const std::vector<std::string> parts = PathParts(path.substr(base.size()));
    if (std::find(parts.begin(), parts.end(), "..") != parts.end()) {
        ErrorOut("CDataFile::Read \"..\"を含む名前はアーカイブから読めない(%s)",
                 platform::PathForPeople(path).c_str());
        return READ_BAD_NAME;
    }
    // From the deepest folder up: "a\b\c.txt" is the entry "c.txt" of "a\b.qzd", then
    // "b\c.txt" of "a.qzd".
    for (std::size_t split = parts.size(); split-- > 1;) {
        std::string archivePath = base;
        std::string entryName;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            std::string& into = i < split ? archivePath : entryName;
            if (i != 0 && i != split) {
                into += '\\';
            }
            into += parts[i];
        }
        archivePath += ".qzd";

        // `listed` becomes true only when the archive's index holds the entry. `use` runs inside
        // the keeper's lock.
        bool listed = false;
        WithKeptArchive(archivePath, [&](CArchiveSource& source) {
            const ArchiveIndex* index = FindArchiveIndex(archivePath, source);
            if (index == nullptr) return;
            auto found = index->find(entryName);
            if (found == index->end()) return;
            listed = true;
            use(source, archivePath, entryName, found->second);
        });
        // The first archive that lists the entry ends the search, even if `use` then failed. That
        // failure travels in the caller's own result.
        if (listed) {
            return READ_OK;
        }
    }
    return READ_NOT_FOUND;
}

}  // namespace

// `found` only says that an archive listed the entry. Whether its bytes were read comes back
// through `result`, set inside the lambda.
int CDataFile::ReadFromArchives(const std::string& path) {
    int result = READ_OK;
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    const int found =
        WithArchivedEntry(path, [&](CArchiveSource& source, const std::string&,
                                    const std::string& entryName, const ArchiveEntry& entry) {
            result = ReadArchiveEntry(source, entryName, entry, data, size);
        });
    if (found != READ_OK) {
        return found;
    }
    m_size = size;
    if (result == READ_NO_MEMORY) {
        return result;
    }
    if (result != READ_OK) {
        Close();
        return result;
    }
    // Archive bytes are never treated as plain on disk, so CreateTemporary always writes them to a
    // temporary file.
    m_data = data;
    m_cursor = m_data;
    m_tagHidden = false;
    m_deleteOnClose = false;
    m_memoryBlock = false;
    m_plainOnDisk = false;
    return READ_OK;
}

// Returns where the bytes of `name` lie, without reading them. The place is reset first, so any
// failure leaves it empty. "!" names are refused because a memory block has no place on disk.
int CDataFile::FindPlace(const std::string& name, NameOrigin origin, DataPlace& place) {
    place = DataPlace();
    if (name.empty()) {
        return READ_EMPTY_NAME;
    }
    if (name[0] == '!' || (origin == NameOrigin::DATA_FILE && !IsContainedName(name))) {
        return READ_BAD_NAME;
    }
    const std::string path = ResolvePath(name);
    if (platform::ToNativePath(path).empty()) {
        return READ_BAD_NAME;
    }
    // A loose file stands in for an archive entry of its name.
    platform::CInputFile loose;
    // The loose file is opened only to test that it exists. It comes before the archives, in the
    // same order that Read uses.
    if (loose.Open(path)) {
        place.file = path;
        return READ_OK;
    }
    return WithArchivedEntry(path, [&place](CArchiveSource&, const std::string& archivePath,
                                            const std::string&, const ArchiveEntry& entry) {
        place = {archivePath, entry.offset, entry.size};
    });
}

std::string CDataFile::GetFileName() {
    return ::GetFileName(m_name);
}

std::string CDataFile::GetExtension() {
    return ::GetExtension(m_name);
}

const std::uint8_t* CDataFile::GetData() {
    return m_tagHidden && m_data != nullptr ? m_data + sizeof(af::kLooseTag) : m_data;
}

std::uint32_t CDataFile::GetSize() {
    // The size test keeps the subtraction from wrapping below zero.
    return m_tagHidden && m_size >= sizeof(af::kLooseTag) ? m_size - sizeof(af::kLooseTag) : m_size;
}

// Returns 3 with no data, 1 at the end and 0 with a line. For example, "ab\r\ncd" gives "ab", then
// "cd", then 1.
int CDataFile::ReadLine(std::string& line) {
    if (m_data == nullptr) {
        return 3;
    }
    const std::uint8_t* end = m_data + m_size;
    if (m_cursor >= end) {
        return 1;
    }
    const std::uint8_t* stop = m_cursor;
    while (!IsLineEnd(stop, end)) {
        ++stop;
    }
    line.assign(reinterpret_cast<const char*>(m_cursor), stop - m_cursor);
    m_cursor = NextLineStart(stop, end);
    return 0;
}

// `capacity` includes the terminator. A longer line returns 2 with the cursor left mid-line, so
// the next call continues it. For example, capacity 4 and "abcdef" gives "abc", then "def". A line
// of exactly 3 also returns 2, and the next call then yields an empty line.
int CDataFile::ReadLine(char* buffer, std::uint32_t capacity) {
    if (m_data == nullptr) {
        return 3;
    }
    const std::uint8_t* end = m_data + m_size;
    if (m_cursor >= end) {
        return 1;
    }
    if (capacity <= 1) {
        if (capacity == 1) {
            buffer[0] = 0;
        }
        return 2;
    }
    std::uint32_t copied = 0;
    for (;;) {
        const std::uint8_t* at = m_cursor + copied;
        if (IsLineEnd(at, end)) {
            buffer[copied] = 0;
            m_cursor = NextLineStart(at, end);
            return 0;
        }
        buffer[copied] = static_cast<char>(*at);
        ++copied;
        if (copied == capacity - 1) {
            buffer[copied] = 0;
            m_cursor += copied;
            return 2;
        }
    }
}

// Lines are read 256 bytes at a time whatever the capacity. A line that is exactly "\"END\"" ends
// the list and returns 1. The first character of the first line is dropped as the opening quote
// without being checked. Text that does not fit in the buffer is cut silently. For example, the
// lines `"ab` and `cd"` give "ab\ncd".
int CDataFile::ReadQuotedString(char* buffer, std::uint32_t capacity) {
    if (capacity == 0) {
        return 1;
    }
    buffer[0] = 0;
    std::vector<char> line(capacity > 256 ? capacity : 256);
    auto readLine = [&]() {
        const int result = ReadLine(line.data(), 256);
        // A return of 2 is accepted, so the rest of an over-long line arrives as the next line.
        return result == 0 || result == 2;
    };
    if (!readLine()) {
        return 1;
    }
    if (std::strcmp(line.data(), "\"END\"") == 0) {
        return 1;
    }
    std::size_t length = 0;
    auto append = [&](const char* text) {
        const std::size_t room = capacity - 1 - length;
        std::size_t count = std::strlen(text);
        if (count > room) {
            count = room;
        }
        std::memcpy(buffer + length, text, count);
        length += count;
        buffer[length] = 0;
    };
    // The closing quote is judged on the text read, not on what fitted into the buffer.
    const char* first = line[0] != 0 ? line.data() + 1 : line.data();
    append(first);
    std::size_t firstLength = std::strlen(first);
    bool closed = firstLength > 0 && first[firstLength - 1] == '"';
    while (!closed) {
        if (!readLine()) {
            return 1;
        }
        append("\n");
        append(line.data());
        const std::size_t lineLength = std::strlen(line.data());
        closed = lineLength > 0 && line[lineLength - 1] == '"';
    }
    // The closing quote is removed only if it fitted into the buffer.
    if (length > 0 && buffer[length - 1] == '"') {
        buffer[length - 1] = 0;
    }
    return 0;
}

const std::uint8_t* CDataFile::Rewind() {
    m_cursor = GetData();
    return m_cursor;
}

// Returns 2 with no data and 1 when fewer than `length` bytes remain, leaving the cursor where it
// was.
int CDataFile::ReadBlock(void* destination, std::uint32_t length) {
    if (m_data == nullptr) {
        return 2;
    }
    const std::uint8_t* end = m_data + m_size;
    if (m_cursor >= end || static_cast<std::size_t>(end - m_cursor) < length) {
        return 1;
    }
    std::memcpy(destination, m_cursor, length);
    m_cursor += length;
    return 0;
}

// With the tag hidden, GetData and GetSize exclude it, so the transformed bytes are saved without
// their tag.
int CDataFile::Save(const std::string& name) {
    return Write(name, GetData(), GetSize());
}

// Refuses data that is already tagged, whether the tag is hidden or lies at the cursor. Otherwise
// it builds a new buffer of the tag followed by every byte transformed, from index 0. Close then
// frees the old buffer and clears the name. Because m_tagHidden is false, Save writes the tagged
// form.
int CDataFile::Scramble() {
    if (m_data == nullptr || m_tagHidden) {
        return 1;
    }
    const std::uint8_t* end = m_data + m_size;
    if (m_cursor != nullptr && m_cursor <= end &&
        HasTag(m_cursor, static_cast<std::size_t>(end - m_cursor))) {
        return 1;
    }
    // Keeps the size plus the tag, plus one, within 32 bits.
    if (m_size > UINT32_MAX - 1 - sizeof(af::kLooseTag)) {
        return 1;
    }
    const std::uint32_t size = m_size + sizeof(af::kLooseTag);
    std::uint8_t* scrambled = AllocateDataBuffer(size);
    if (scrambled == nullptr) {
        return 1;
    }
    std::memcpy(scrambled, af::kLooseTag, sizeof(af::kLooseTag));
    for (std::uint32_t i = 0; i < m_size; ++i) {
        scrambled[sizeof(af::kLooseTag) + i] = af::TransformLooseByte(m_data[i]);
    }
    Close();
    m_data = scrambled;
    m_cursor = scrambled;
    m_size = size;
    m_tagHidden = false;
    return 0;
}

// Returns -1 for an empty name, 0 when removed and 1 otherwise.
int CDataFile::Delete(const std::string& name) {
    if (name.empty()) {
        return -1;
    }
    return platform::RemoveFile(ResolvePath(name)) ? 0 : 1;
}

// Makes the bytes available as a file named by m_name. A plain loose file keeps its own name
// without a copy. Other data is saved to a temporary file that Close deletes. Returns 1 without
// data unless `force` is set, and 2 when the temporary cannot be named or written.
int CDataFile::CreateTemporary(bool force) {
    if (m_data == nullptr && !force) {
        return 1;
    }
    if (m_plainOnDisk && !force) {
        const std::string name = m_name;
        Close();
        m_name = name;
        return 0;
    }
    std::string temporary;
    if (MakeTempFileName(temporary) != 0) {
        return 2;
    }
    if (Save(temporary) != 0) {
        platform::RemoveFile(temporary);
        return 2;
    }
    Close();
    m_deleteOnClose = true;
    m_name = temporary;
    return 0;
}

// The vector is cleared on failure. On success it gets the visible bytes, without any tag, and the
// file stays loaded.
int CDataFile::ReadToVector(const std::string& name, std::vector<std::uint8_t>& bytes) {
    const int result = Read(name);
    if (result != READ_OK) {
        bytes.clear();
        return result;
    }
    const std::uint8_t* data = GetData();
    bytes.assign(data, data + GetSize());
    return result;
}

// Lines are joined with nothing between them, so each must carry its own line end. Unlike Write,
// `name` is used as given, not passed through ResolvePath.
int CDataFile::WriteLines(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
    }
    switch (platform::ReplaceFile(name, text.data(), text.size())) {
        case platform::REPLACE_OK:
            return 0;
        case platform::REPLACE_NOT_CREATED:
            return 1;
        default:
            return 2;
    }
}

int CDataFile::WriteVector(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    return Write(name, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

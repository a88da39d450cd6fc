#pragma once

#include <compare>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Where a name handed to CDataFile::Read comes from. Names read out of data files (list
// files, parameter tables) may neither name a memory block nor leave the base directory.
enum class NameOrigin { PROGRAM, DATA_FILE };

// Results of CDataFile::Read and ReadToVector.
enum ReadResult {
    READ_EMPTY_NAME = -1,
    READ_OK = 0,
    READ_NOT_FOUND = 1,
    READ_SIZE_UNKNOWN = 2,
    READ_NO_MEMORY = 3,
    READ_FAILED = 4,  // also: an archive entry that lies beyond the end of its archive, and a
                      // loose file whose read was given up because the program is to end
    READ_CLOSE_FAILED = 5,
    READ_BAD_NAME = 6,        // a malformed memory-block name, a refused data-file name, a
                              // name the system cannot spell or one with ".." for an archive
    READ_BAD_COMPRESSED = 7,  // a compressed text entry whose zlib stream is damaged
    READ_TOO_LARGE = 8,       // a loose file larger than kLargestArchive: no entry it could
                              // stand for is that large, and it is refused before it is read
};

// Where the bytes of a name come from: a loose file, or the data of an entry in an archive.
// Names whose bytes are one body of data have equal places.
struct DataPlace {
    std::string file;  // the loose file, or the archive (resolved paths)
    std::uint32_t offset = 0;
    std::uint32_t size = 0;  // of an entry's data; 0 for a loose file
    auto operator<=>(const DataPlace&) const = default;
};

// The operations of the file object, in their fixed order.
class CDataFileInterface {
public:
    virtual ~CDataFileInterface() = default;

    virtual int Open(const std::string& name, const char* mode) = 0;
    virtual int Write(const std::string& name, const void* data, std::uint32_t size) = 0;
    virtual int WriteString(const char* text) = 0;
    virtual int Close() = 0;
    virtual std::FILE* GetFilePointer() = 0;
    virtual int Read(const std::string& name) = 0;
    virtual std::string GetName() = 0;
    virtual std::string GetFileName() = 0;
    virtual std::string GetExtension() = 0;
    virtual const std::uint8_t* GetData() = 0;
    virtual std::uint32_t GetSize() = 0;
    virtual int ReadLine(std::string& line) = 0;
    virtual int ReadLine(char* buffer, std::uint32_t capacity) = 0;
    virtual int ReadQuotedString(char* buffer, std::uint32_t capacity) = 0;
    virtual const std::uint8_t* Rewind() = 0;
    virtual int ReadBlock(void* destination, std::uint32_t length) = 0;
    virtual int Save(const std::string& name) = 0;
    virtual int Scramble() = 0;
    virtual int Delete(const std::string& name) = 0;
    virtual int CreateTemporary(bool force) = 0;
    virtual int ReadToVector(const std::string& name, std::vector<std::uint8_t>& bytes) = 0;
    virtual int WriteLines(const std::string& name, const std::vector<std::string>& lines) = 0;
    virtual int WriteVector(const std::string& name, const std::vector<std::uint8_t>& bytes) = 0;
};

// One whole file in memory: a loose file (plain or "KPK1"-scrambled), an entry of a ".qzd"
// archive found by walking up the folders of the resolved name as far as the base folder (the
// archives inside it only; a name with ".." is refused there), or a memory block named
// "!address,size" in hexadecimal. Owned buffers carry one 0 byte after the data. Used by one
// thread at a time; the archive index cache behind it is not locked either.
class CDataFile : public CDataFileInterface {
public:
    CDataFile() = default;
    ~CDataFile() override;
    CDataFile(const CDataFile&) = delete;
    CDataFile& operator=(const CDataFile&) = delete;

    // 0 opened; 1 not (the search-path list is tried after the resolved name). A mode that
    // starts with 'w' writes to a temporary file that Close renames over the name, so a
    // failed write never leaves half a file.
    int Open(const std::string& name, const char* mode) override;
    // Replaces the file through a temporary file and a rename: 0; 1 cannot be created;
    // 2 write failed; 3 close failed. The object's own buffer and name are untouched.
    int Write(const std::string& name, const void* data, std::uint32_t size) override;
    // 0; 1 write failed; -1 no open stream.
    int WriteString(const char* text) override;
    // Closes an open stream (and returns fclose's result at once, EOF when a replacing
    // stream could not take the file's place); otherwise releases the
    // buffer, deletes a temporary file of its own and empties the name: 0.
    int Close() override;
    std::FILE* GetFilePointer() override { return m_stream; }
    // The name as the program gave it: memory blocks allowed. See ReadResult.
    int Read(const std::string& name) override;
    // As Read; a name of NameOrigin::DATA_FILE that names a memory block, is absolute or
    // climbs above the base directory gives READ_BAD_NAME.
    int Read(const std::string& name, NameOrigin origin);
    std::string GetName() override { return m_name; }
    std::string GetFileName() override;
    std::string GetExtension() override;
    // The content, after the 4-byte tag of a scrambled loose file.
    const std::uint8_t* GetData() override;
    std::uint32_t GetSize() override;
    // The next line, up to CR LF (a lone LF belongs to the line): 0; 1 at the end; 3 no buffer.
    int ReadLine(std::string& line) override;
    // As above into capacity - 1 bytes and a 0: 2 when the buffer filled (the rest of the
    // line comes with the next call).
    int ReadLine(char* buffer, std::uint32_t capacity) override;
    // The next string of a list of double-quoted strings that may span lines (joined by LF),
    // ended by the line "END" in quotes: 0; 1 at the end. Text beyond capacity is dropped.
    int ReadQuotedString(char* buffer, std::uint32_t capacity) override;
    const std::uint8_t* Rewind() override;
    // Copies `length` bytes at the cursor: 0; 1 when fewer remain (nothing copied); 2 no buffer.
    int ReadBlock(void* destination, std::uint32_t length) override;
    int Save(const std::string& name) override;
    // Turns the buffer into the stored image of a scrambled loose file: 0; 1 when it already
    // is one or there is no buffer.
    int Scramble() override;
    // 0; 1 failed; -1 empty name.
    int Delete(const std::string& name) override;
    // Makes sure the content exists as a file under GetName: a plain loose file keeps its
    // name (the buffer is freed); anything else (archive entry, unpacked text, scrambled file,
    // memory block, or force) is written to a temporary file that Close deletes.
    // 0; 1 nothing to write; 2 temporary file not made or not written.
    int CreateTemporary(bool force) override;
    // Read, then the content copied into `bytes` (emptied on failure).
    int ReadToVector(const std::string& name, std::vector<std::uint8_t>& bytes) override;
    // Writes the strings as they stand to the name as given (not resolved), through a
    // temporary file and a rename: 0; 1 cannot be created; 2 write failed.
    int WriteLines(const std::string& name, const std::vector<std::string>& lines) override;
    int WriteVector(const std::string& name, const std::vector<std::uint8_t>& bytes) override;

    // The read road for one name, without the search-path retries.
    int ReadFileOrArchive(const std::string& name);
    // Where Read would take the bytes of a name from (memory blocks and the search-path
    // retries aside), found without reading them: READ_OK and the place; READ_NOT_FOUND when
    // neither a loose file nor an archive holds it; READ_BAD_NAME for a memory block, a name
    // the system cannot spell, one that leaves the base folder (from a data file) or one with
    // ".." for an archive.
    static int FindPlace(const std::string& name, NameOrigin origin, DataPlace& place);

    // The name that Read takes for `size` bytes at `address`, which must outlive the read.
    static std::string MemoryBlockName(const void* address, std::uint32_t size);

private:
    std::FILE* OpenStream(const std::string& path, const char* mode);
    int ReadLooseFile(const std::string& path);
    int ReadFromArchives(const std::string& path);
    void ReleaseBuffer();
    // Close for an open stream and then again for the buffer, which a stream's Close leaves.
    void CloseAll();

    std::FILE* m_stream = nullptr;
    // Set while m_stream writes a temporary file that replaces m_name when it is closed.
    std::string m_streamTemporary;
    std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;
    const std::uint8_t* m_cursor = nullptr;
    std::string m_name;
    bool m_tagHidden = false;
    bool m_deleteOnClose = false;
    bool m_memoryBlock = false;
    // The buffer is byte for byte the file of m_name on disk.
    bool m_plainOnDisk = false;
};

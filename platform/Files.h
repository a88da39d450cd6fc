#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Files and paths. The program spells every path in its own form: Shift-JIS text with '\'
// (or '/') between folders, where the root of the file system is the drive "Z:" (so
// "/home/a/b.txt" is "Z:\home\a\b.txt"). Only the functions here turn that form into the
// system's (UTF-8, '/') and call the system.
namespace platform {

inline constexpr std::string_view ROOT_DRIVE = "Z:";

// The system's spelling of a program path: Shift-JIS to UTF-8, '\' to '/', a leading drive
// letter and colon to the root. Empty when the text is not valid Shift-JIS.
std::string ToNativePath(std::string_view path);

// The program's spelling of a system path: UTF-8 to Shift-JIS (bytes kept as they are when
// that fails), '/' to '\', an absolute path under ROOT_DRIVE.
std::string FromNativePath(std::string_view native);

// The running program file, and the folder holding it without a trailing separator.
std::string ExecutablePath();
std::string ExecutableFolder();

// The process's current directory, without a trailing separator.
std::string CurrentDirectory();

// The folder for temporary files ($TMPDIR or /tmp), with a trailing '\'.
std::string TemporaryDirectory();

// The user's folder for state the program keeps between runs (logs, crash reports), in the
// system's spelling: $XDG_STATE_HOME when it is absolute, else ~/.local/state, created with
// mode 0700 when missing. Empty when neither can be found or made.
std::string UserStateFolder();

// Creates a new empty file "KRB??????.tmp" in the temporary folder and stores its path.
bool MakeTemporaryFile(std::string& path);

// True when the path names a regular file that can be opened for reading.
bool FileExists(std::string_view path);

// Removes a file; true on success.
bool RemoveFile(std::string_view path);

// Creates one folder; true when it exists afterwards.
bool MakeDirectory(std::string_view path);

// fopen of the path with a C runtime mode; null when it cannot be opened.
std::FILE* OpenStream(std::string_view path, const char* mode);

// Results of ReplaceFile, in the order the steps run.
enum ReplaceResult {
    REPLACE_OK = 0,
    REPLACE_NOT_CREATED = 1,  // the temporary file, or the rename over the target, failed
    REPLACE_WRITE_FAILED = 2,
    REPLACE_CLOSE_FAILED = 3,
};

// Writes `size` bytes to a new temporary file beside `path`, flushes it to the disk and
// renames it over `path`, so a failure at any point leaves the old file whole.
ReplaceResult ReplaceFile(std::string_view path, const void* data, std::size_t size);

// A stream for writing whose content replaces `path` only at CommitStream: the bytes go to a
// new temporary file beside it. Null when that file cannot be made; `temporary` receives its
// system path.
std::FILE* OpenReplacingStream(std::string_view path, const char* mode, std::string& temporary);

// Flushes the stream to the disk, closes it and renames the temporary file over `path`: 0.
// On any failure the temporary file is removed, the old file stays, and the result is EOF.
int CommitStream(std::FILE* stream, const std::string& temporary, std::string_view path);

// A file opened for reading (a regular file only; folders do not open).
class CInputFile {
public:
    CInputFile() = default;
    ~CInputFile();
    CInputFile(const CInputFile&) = delete;
    CInputFile& operator=(const CInputFile&) = delete;

    bool Open(std::string_view path);
    bool IsOpen() const { return m_handle >= 0; }
    bool Size(std::uint64_t& size) const;
    bool Seek(std::uint64_t offset);
    // Reads exactly `count` bytes; false on an error or when the file ends first.
    bool Read(void* destination, std::size_t count);
    bool Close();

private:
    int m_handle = -1;
};

}  // namespace platform

#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Files and paths. The program spells every path in its own form: Shift-JIS text with '\'
// (or '/') between folders, where the root of the file system is the drive "Z:" (so
// "/home/a/b.txt" is "Z:\home\a\b.txt"). Only the functions here turn that form into the
// system's (UTF-8, '/') and call the system.
//
// A path from the system reaches the system again byte for byte. A character of it that has
// no exact Shift-JIS spelling (an accented letter, an emoji, a byte that is no UTF-8), and a
// '\' or ':' inside a name, is carried in the program's spelling as kNativeByteEscape and
// the byte's two hexadecimal digits, one escape per byte. The escape byte is never part of
// Shift-JIS text, and no scan of a path takes a hexadecimal digit for a separator or a dot.
namespace platform {

inline constexpr std::string_view kRootDrive = "Z:";
inline constexpr char kNativeByteEscape = '\xFF';

// The system's spelling of a program path: Shift-JIS to UTF-8, escaped bytes as they were,
// '\' to '/', a leading drive letter and colon to the root. Empty (refused) when the text is
// not valid Shift-JIS, holds a malformed escape or a ':' anywhere but after a leading drive
// letter.
std::string ToNativePath(std::string_view path);

// The program's spelling of a system path: UTF-8 to Shift-JIS where that spells it exactly,
// escapes elsewhere, '/' to '\', an absolute path under kRootDrive.
std::string FromNativePath(std::string_view native);

// The running program file, and the folder holding it without a trailing separator.
std::string ExecutablePath();
std::string ExecutableFolder();

// The process's current directory, without a trailing separator.
std::string CurrentDirectory();

// The folder for temporary files ($TMPDIR or /tmp), with a trailing '\'.
std::string TemporaryDirectory();

// Creates a new empty file "KRB??????.tmp" in the temporary folder and stores its path.
bool MakeTemporaryFile(std::string& path);

// True when the path names a regular file that can be opened for reading.
bool FileExists(std::string_view path);

// Removes a file; true on success.
bool RemoveFile(std::string_view path);

// Creates one folder; true when it exists afterwards.
bool MakeDirectory(std::string_view path);

// Creates a native folder and the missing folders above it (owner-only): true when it
// exists afterwards.
bool MakeNativeFolders(const std::string& native);

// The native folder's path with no link in it, when no other user can put, swap or take
// anything in the folder or on the way to it, now or later: a real folder (not a link) owned
// by this user and writable by nobody else; every folder on the way owned by this user or the
// system and writable by nobody else, unless it is sticky (as /tmp is), where others cannot
// move what is not theirs; and every link on the way this user's or the system's, in such a
// folder (a link that another user could repoint is refused, whatever it points at now).
// Empty otherwise. Folders missing on the way are made (owner-only) under MAKE_MISSING.
// Callers use the path returned, never the one given: it cannot be changed under them.
enum MissingFolders { KEEP_MISSING, MAKE_MISSING };
std::string PrivateFolderPath(const std::string& native, MissingFolders missing = KEEP_MISSING);

// The per-user folder for state the program keeps between runs (logs, crash reports, the
// instance lock): "$XDG_STATE_HOME/<name>" when that is absolute, else
// "~/.local/state/<name>", created with mode 0700 when missing. Native spelling, as
// PrivateFolderPath gives it (no link in it); empty when no such folder can be found or made,
// or when the one found is not private: a folder of another user's, a link at its place, or a
// link on the way another user could repoint is never used, and what would have gone there is
// dropped. A folder of ours that others may write into is left as it is, not narrowed: what
// they could already have put in it would stay.
inline constexpr std::string_view kStateFolderName = "scoredrill";
std::string UserStateFolder(std::string_view name = kStateFolderName);
// Where that folder would be, as the environment says, unchecked and without a look at the
// disk (empty without an absolute XDG_STATE_HOME or HOME): what UserStateFolder checks, for a
// caller that must not wait on the disk and leaves the check to a thread of its own.
std::string UserStateFolderName(std::string_view name = kStateFolderName);

// fopen of the path with a C runtime mode; null when it cannot be opened.
std::FILE* OpenStream(std::string_view path, const char* mode);

// The path as the system names it, for texts a person reads: the native spelling (UTF-8, '/'),
// never the program's escaped one; a byte that is no UTF-8 shows as U+FFFD.
std::string PathForPeople(std::string_view path);

// Why a file could not be written or read, in words a player understands (UTF-8), for an
// error number the functions below return.
std::string FileErrorText(int error);
// The same for a file that was to be read, where a missing permission is a missing read one.
std::string FileReadErrorText(int error);

// What stands at the path when it is no plain file, in words a player understands (UTF-8):
// "フォルダ", "ソケット（…）" and so on; empty when nothing is there, or a plain file. A
// link is named as a link and not followed.
std::string ObstacleName(std::string_view path);

// How long an append waits for its turn on the file (see AppendToNativeFile).
enum AppendWait {
    APPEND_WAIT_BRIEFLY,   // a few short retries, kAppendWaitMs in all
    APPEND_NO_WAIT,        // one try: for a handler of fatal signals
    APPEND_WAIT_FOR_TURN,  // as long as another holds the file: for a thread no one waits for
};
inline constexpr unsigned kAppendWaitMs = 155;

// Appends one record to a file of native name, made readable by its owner only when missing;
// a file of this user's that others may read is made owner-only by the append. A link at its
// place is not followed (ELOOP), and anything but a plain file there is refused (EINVAL).
// The record lands whole or not at all: a write that fails part-way, or a flush to the disk
// that fails, cuts the file back to its old length. Plain system calls and no allocation
// (and no sleep under APPEND_NO_WAIT), so a handler of fatal signals may call it. 0, or the
// error number of the step that failed. Writers that append through here take turns on the
// file (an exclusive lock), so a record cut back never takes another's with it; anyone who
// can open the file can hold that lock, so the turn is waited for only as `wait` says, and
// EWOULDBLOCK tells that it did not come. A child forked during an append closes its copy of
// the append's handle, so the turn stays the parent's and ends with its append.
int AppendToNativeFile(const char* native, const void* bytes, std::size_t size,
                       AppendWait wait = APPEND_WAIT_BRIEFLY);
// The same for a path in the program's spelling.
int AppendToFile(std::string_view path, const void* bytes, std::size_t size);

// Results of ReplaceFile, in the order the steps run.
enum ReplaceResult {
    REPLACE_OK = 0,
    REPLACE_NOT_CREATED = 1,  // the temporary file, or the rename over the target, failed
    REPLACE_WRITE_FAILED = 2,
    REPLACE_CLOSE_FAILED = 3,
};

// Writes `size` bytes to a new temporary file beside `path`, flushes it to the disk and
// renames it over `path`, so a failure at any point leaves the old file whole. The new file
// keeps the permissions of the plain file it replaces; a new one (or one that replaces a
// link, which is not followed) is readable by its owner only. Temporary files of this kind
// that a killed process left beside `path` are removed first. `error`, when given, receives
// the error number of the failed step.
// Who may read the file ReplaceFile makes.
enum ReplaceAccess {
    KEEP_OR_OWNER_ONLY,  // the replaced file's permissions, else its owner only
    READABLE_BY_ALL,     // 0644 whatever stood there: data installed for every user
};
ReplaceResult ReplaceFile(std::string_view path, const void* data, std::size_t size,
                          int* error = nullptr, ReplaceAccess access = KEEP_OR_OWNER_ONLY);

// Moves what stands at `path` aside as "<path><suffix>1" (a link moves as the link; nothing is
// followed or copied). What was kept before moves up one number and the oldest goes, so 1 is
// always the newest and the `limit` newest are kept. A folder at one of the numbered names is
// neither moved nor removed nor counted: that number is passed over and the kept files go on
// past it (with folders at all `limit` names, they are kept above them), and `passedOver`
// (when given) receives the first such name (program spelling) below the last one used.
// 0 with `kept` set to the new name (program spelling), or the error number (ENOENT: nothing
// stands at `path`); on failure `path` stays where it was.
int KeepAside(std::string_view path, std::string_view suffix, int limit, std::string& kept,
              std::string* passedOver = nullptr);

// A stream for writing whose content replaces `path` only at CommitStream: the bytes go to a
// new temporary file beside it (permissions as ReplaceFile gives them). Null when that file
// cannot be made; `temporary` receives its system path.
std::FILE* OpenReplacingStream(std::string_view path, const char* mode, std::string& temporary);

// Flushes the stream to the disk, closes it and renames the temporary file over `path`: 0.
// On any failure the temporary file is removed, the old file stays, and the result is EOF.
int CommitStream(std::FILE* stream, const std::string& temporary, std::string_view path);

// Whether CInputFile::Open reads through a link at the file's place.
enum LinkRule { FOLLOW_LINKS, REFUSE_LINKS };

// What tells one version of a file from another: which file it is, its size and when it last
// changed (to the file system's tick: a file rewritten in place to the same size within one
// tick keeps its stamp).
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// A file opened for reading (a regular file only; folders do not open).
class CInputFile {
public:
    CInputFile() = default;
    ~CInputFile();
    CInputFile(const CInputFile&) = delete;
    CInputFile& operator=(const CInputFile&) = delete;

    // False with `error` (when given) set to the error number: ENOENT when nothing is there,
    // ELOOP for a link under REFUSE_LINKS, EISDIR or EINVAL for what is no plain file.
    bool Open(std::string_view path, LinkRule links = FOLLOW_LINKS, int* error = nullptr);
    bool IsOpen() const { return m_handle >= 0; }
    bool Size(std::uint64_t& size) const;
    bool Stamp(FileStamp& stamp) const;
    bool Seek(std::uint64_t offset);
    // Reads exactly `count` bytes; false on an error or when the file ends first.
    bool Read(void* destination, std::size_t count);
    bool Close();

private:
    int m_handle = -1;
};

}  // namespace platform

#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Cp932.h"

namespace platform {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Bytes of a system path that the program's spelling carries escaped when they stand alone:
// every non-ASCII byte, and the two ASCII bytes that mean something else in a program path.
bool IsEscapedByte(char c) {
    return static_cast<unsigned char>(c) >= 0x80 || c == '\\' || c == ':';
}

void AppendEscape(std::string& path, char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const unsigned char value = static_cast<unsigned char>(byte);
    path.push_back(kNativeByteEscape);
    path.push_back(kDigits[value >> 4]);
    path.push_back(kDigits[value & 0x0F]);
}

// The length of the UTF-8 sequence that starts at `at`, or 0 when none does.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || length > text.size() - at) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

// Folds "." and ".." by the text alone, as the other system does, so that "a/../b" names b
// even when no folder "a" exists; ".." at the root stays at the root.
std::string Normalized(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    std::size_t leadingParents = 0;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            } else if (!absolute) {
                ++leadingParents;
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < leadingParents; ++i) {
        result += "../";
    }
    for (const std::string& part : parts) {
        result += part;
        result += '/';
    }
    // Keep a trailing separator only where the path had one (a folder).
    if (result.size() > 1 && result.back() == '/' && path.back() != '/') {
        result.pop_back();
    }
    return result.empty() ? std::string(".") : result;
}

// Creates an empty file "<native>.XXXXXX" beside the target, readable as a finished file
// would be, and stores its name in `temporary`; the handle, or -1 when nothing was made.
int CreateTemporaryBeside(const std::string& native, std::string& temporary) {
    if (native.empty() || native.back() == '/') {
        return -1;
    }
    temporary = native + ".XXXXXX";
    const int handle = mkstemp(temporary.data());
    if (handle >= 0) {
        fchmod(handle, 0644);
    }
    return handle;
}

// Writes every byte, retrying short writes; false on an error.
bool WriteAll(int handle, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    while (written < size) {
        ssize_t result = write(handle, bytes + written, size - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(result);
    }
    return true;
}

std::string NativeExecutablePath() {
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return std::string();
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::string ToNativePath(std::string_view path) {
    if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
        path.remove_prefix(2);
        if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
            // "Z:name" has no folder of its own here: it starts at the root.
            std::string rooted = "\\";
            rooted.append(path);
            return ToNativePath(rooted);
        }
    }
    // A colon anywhere else would name a file relative to the current folder.
    if (path.find(':') != std::string_view::npos) {
        return std::string();
    }
    std::string native;
    std::string converted;
    // Shift-JIS runs are converted; escaped bytes are put back as they were.
    const auto flush = [&](std::string_view run) {
        if (!Cp932ToUtf8(run, converted)) {
            return false;
        }
        // In UTF-8 a 0x5C byte is always the backslash itself, never half of a character.
        for (char& c : converted) {
            if (c == '\\') {
                c = '/';
            }
        }
        native += converted;
        return true;
    };
    std::size_t start = 0;
    for (std::size_t at = path.find(kNativeByteEscape); at != std::string_view::npos;
         at = path.find(kNativeByteEscape, start)) {
        const int high = at + 1 < path.size() ? HexDigit(path[at + 1]) : -1;
        const int low = at + 2 < path.size() ? HexDigit(path[at + 2]) : -1;
        const char byte = static_cast<char>(high * 16 + low);
        if (high < 0 || low < 0 || !IsEscapedByte(byte) || !flush(path.substr(start, at - start))) {
            return std::string();
        }
        native.push_back(byte);
        start = at + 3;
    }
    if (!flush(path.substr(start))) {
        return std::string();
    }
    return Normalized(native);
}

std::string FromNativePath(std::string_view native) {
    std::string path;
    std::string spelled;
    std::string back;
    for (std::size_t at = 0; at < native.size();) {
        const char c = native[at];
        if (c == '/') {
            path.push_back('\\');
            ++at;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x80) {
            if (IsEscapedByte(c)) {
                AppendEscape(path, c);
            } else {
                path.push_back(c);
            }
            ++at;
            continue;
        }
        // A character whose Shift-JIS spelling turns back into the same bytes is spelled so.
        const std::size_t length = Utf8SequenceLength(native, at);
        const std::string_view character = native.substr(at, length == 0 ? 1 : length);
        if (length > 0 && Utf8ToCp932(character, spelled) && Cp932ToUtf8(spelled, back) &&
            back == character) {
            path += spelled;
        } else {
            for (char byte : character) {
                AppendEscape(path, byte);
            }
        }
        at += character.size();
    }
    if (!path.empty() && path[0] == '\\') {
        path.insert(0, kRootDrive);
    }
    return path;
}

std::string ExecutablePath() {
    std::string native = NativeExecutablePath();
    return native.empty() ? native : FromNativePath(native);
}

std::string ExecutableFolder() {
    std::string native = NativeExecutablePath();
    std::size_t slash = native.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return FromNativePath(slash == 0 ? std::string("/") : native.substr(0, slash));
}

std::string CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) {
        return std::string();
    }
    std::string path = FromNativePath(buffer.data());
    // The root itself keeps its separator: "Z:\".
    if (path.size() > kRootDrive.size() + 1 && path.back() == '\\') {
        path.pop_back();
    }
    return path;
}

std::string TemporaryDirectory() {
    const char* folder = std::getenv("TMPDIR");
    std::string path = FromNativePath(folder != nullptr && folder[0] == '/' ? folder : "/tmp");
    if (path.back() != '\\') {
        path.push_back('\\');
    }
    return path;
}

bool MakeTemporaryFile(std::string& path) {
    std::string native = ToNativePath(TemporaryDirectory() + "KRBXXXXXX.tmp");
    if (native.empty()) {
        return false;
    }
    int handle = mkstemps(native.data(), 4);
    if (handle < 0) {
        return false;
    }
    close(handle);
    path = FromNativePath(native);
    return true;
}

bool FileExists(std::string_view path) {
    CInputFile file;
    return file.Open(path);
}

bool RemoveFile(std::string_view path) {
    std::string native = ToNativePath(path);
    return !native.empty() && unlink(native.c_str()) == 0;
}

bool MakeDirectory(std::string_view path) {
    std::string native = ToNativePath(path);
    if (native.empty()) {
        return false;
    }
    if (mkdir(native.c_str(), 0777) == 0) {
        return true;
    }
    struct stat info;
    return errno == EEXIST && stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeNativeFolders(const std::string& native) {
    if (native.empty() || native[0] != '/') {
        return false;
    }
    for (std::size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
        const std::string part = native.substr(0, slash);
        struct stat info;
        const bool folder = stat(part.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        if (!folder && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos || slash + 1 == native.size()) {
            return true;
        }
    }
}

std::string UserStateFolder(std::string_view name) {
    std::string folder;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        folder = state;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.local/state";
    } else {
        return std::string();
    }
    if (!name.empty()) {
        folder += '/';
        folder += name;
    }
    return MakeNativeFolders(folder) ? folder : std::string();
}

std::FILE* OpenStream(std::string_view path, const char* mode) {
    std::string native = ToNativePath(path);
    return native.empty() ? nullptr : std::fopen(native.c_str(), mode);
}

bool AppendToNativeFile(const char* native, const void* bytes, std::size_t size) {
    const int handle =
        open(native, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (handle < 0) {
        return false;
    }
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = write(handle, at, size);
        if (written <= 0) {
            break;
        }
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    close(handle);
    return size == 0;
}

ReplaceResult ReplaceFile(std::string_view path, const void* data, std::size_t size) {
    const std::string native = ToNativePath(path);
    std::string temporary;
    const int handle = CreateTemporaryBeside(native, temporary);
    if (handle < 0) {
        return REPLACE_NOT_CREATED;
    }
    if (!WriteAll(handle, data, size) || fsync(handle) != 0) {
        close(handle);
        unlink(temporary.c_str());
        return REPLACE_WRITE_FAILED;
    }
    if (close(handle) != 0) {
        unlink(temporary.c_str());
        return REPLACE_CLOSE_FAILED;
    }
    if (rename(temporary.c_str(), native.c_str()) != 0) {
        unlink(temporary.c_str());
        return REPLACE_NOT_CREATED;
    }
    return REPLACE_OK;
}

KeepCopyResult KeepCopy(std::string_view path, std::string_view copy) {
    const std::string from = ToNativePath(path);
    const std::string to = ToNativePath(copy);
    if (from.empty() || to.empty()) {
        return KEEP_FAILED;
    }
    const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        return errno == ENOENT ? KEEP_NO_SOURCE : KEEP_FAILED;
    }
    const int target = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (target < 0) {
        const bool exists = errno == EEXIST;
        close(source);
        return exists ? KEEP_EXISTS : KEEP_FAILED;
    }
    bool copied = true;
    char buffer[8192];
    for (;;) {
        ssize_t got = read(source, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        if (!WriteAll(target, buffer, static_cast<std::size_t>(got))) {
            copied = false;
            break;
        }
    }
    copied = copied && fsync(target) == 0;
    copied = close(target) == 0 && copied;
    close(source);
    if (!copied) {
        unlink(to.c_str());
        return KEEP_FAILED;
    }
    return KEEP_COPIED;
}

std::FILE* OpenReplacingStream(std::string_view path, const char* mode, std::string& temporary) {
    const int handle = CreateTemporaryBeside(ToNativePath(path), temporary);
    if (handle < 0) {
        return nullptr;
    }
    std::FILE* stream = fdopen(handle, mode);
    if (stream == nullptr) {
        close(handle);
        unlink(temporary.c_str());
    }
    return stream;
}

int CommitStream(std::FILE* stream, const std::string& temporary, std::string_view path) {
    const bool flushed = std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
    const bool closed = std::fclose(stream) == 0;
    const std::string native = ToNativePath(path);
    if (!flushed || !closed || native.empty() || rename(temporary.c_str(), native.c_str()) != 0) {
        unlink(temporary.c_str());
        return EOF;
    }
    return 0;
}

CInputFile::~CInputFile() {
    Close();
}

bool CInputFile::Open(std::string_view path) {
    Close();
    std::string native = ToNativePath(path);
    if (native.empty()) {
        return false;
    }
    int handle = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) {
        return false;
    }
    struct stat info;
    if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(handle);
        return false;
    }
    m_handle = handle;
    return true;
}

bool CInputFile::Size(std::uint64_t& size) const {
    struct stat info;
    if (m_handle < 0 || fstat(m_handle, &info) != 0) {
        return false;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool CInputFile::Seek(std::uint64_t offset) {
    return m_handle >= 0 && offset <= static_cast<std::uint64_t>(LLONG_MAX) &&
           lseek(m_handle, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
}

bool CInputFile::Read(void* destination, std::size_t count) {
    if (m_handle < 0) {
        return false;
    }
    char* to = static_cast<char*>(destination);
    while (count > 0) {
        ssize_t result = read(m_handle, to, count);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            return false;
        }
        to += result;
        count -= static_cast<std::size_t>(result);
    }
    return true;
}

bool CInputFile::Close() {
    if (m_handle < 0) {
        return true;
    }
    int result = close(m_handle);
    m_handle = -1;
    return result == 0;
}

}  // namespace platform

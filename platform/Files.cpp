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
    std::string native;
    if (!Cp932ToUtf8(path, native)) {
        return std::string();
    }
    // In UTF-8 a 0x5C byte is always the backslash itself, never half of a character.
    for (char& c : native) {
        if (c == '\\') {
            c = '/';
        }
    }
    return Normalized(native);
}

std::string FromNativePath(std::string_view native) {
    std::string path;
    if (!Utf8ToCp932(native, path)) {
        path.assign(native);
    }
    // '/' is never the second byte of a Shift-JIS character, so a plain scan is safe.
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    if (!path.empty() && path[0] == '\\') {
        path.insert(0, ROOT_DRIVE);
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
    if (path.size() > ROOT_DRIVE.size() + 1 && path.back() == '\\') {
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

std::string UserStateFolder() {
    std::string folder;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        folder = state;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.local/state";
    } else {
        return std::string();
    }
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        struct stat info {};
        const bool isFolder = stat(part.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        if (!isFolder && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return std::string();
        }
        if (slash == std::string::npos) {
            return folder;
        }
    }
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

std::FILE* OpenStream(std::string_view path, const char* mode) {
    std::string native = ToNativePath(path);
    return native.empty() ? nullptr : std::fopen(native.c_str(), mode);
}

ReplaceResult ReplaceFile(std::string_view path, const void* data, std::size_t size) {
    const std::string native = ToNativePath(path);
    std::string temporary;
    const int handle = CreateTemporaryBeside(native, temporary);
    if (handle < 0) {
        return REPLACE_NOT_CREATED;
    }
    const char* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    while (written < size) {
        ssize_t result = write(handle, bytes + written, size - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            close(handle);
            unlink(temporary.c_str());
            return REPLACE_WRITE_FAILED;
        }
        written += static_cast<std::size_t>(result);
    }
    if (fsync(handle) != 0) {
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

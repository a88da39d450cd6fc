#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Clock.h"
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

// Temporary files beside a target are "<name>.~<pid>~XXXXXX": the writer's process id tells a
// file still being written from one that a killed process left behind.
constexpr char kTemporaryMark[] = ".~";
constexpr char kTemporaryPidEnd = '~';
constexpr std::size_t kTemporaryRandomLength = 6;

// The folder part of a native path ("." for a bare name) and the name part.
void SplitNative(const std::string& native, std::string& folder, std::string& name) {
    const std::size_t slash = native.rfind('/');
    folder = slash == std::string::npos ? std::string(".")
             : slash == 0               ? std::string("/")
                                        : native.substr(0, slash);
    name = slash == std::string::npos ? native : native.substr(slash + 1);
}

// The process id in a temporary file's name for `name`, or 0 when the entry is no such file.
pid_t TemporaryWriter(const std::string& entry, const std::string& name) {
    const std::string prefix = name + kTemporaryMark;
    if (entry.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    std::size_t at = prefix.size();
    long pid = 0;
    while (at < entry.size() && entry[at] >= '0' && entry[at] <= '9' && pid < INT_MAX / 10) {
        pid = pid * 10 + (entry[at] - '0');
        ++at;
    }
    const bool shaped = at > prefix.size() && at < entry.size() && entry[at] == kTemporaryPidEnd &&
                        entry.size() - at - 1 == kTemporaryRandomLength;
    return shaped ? static_cast<pid_t>(pid) : 0;
}

// Removes the temporary files of `native` whose writer no longer runs: plain files of this
// user only, never through a link. A writer that still runs (or another user's) keeps its file.
void RemoveStaleTemporaries(const std::string& native) {
    std::string folder;
    std::string name;
    SplitNative(native, folder, name);
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    const int folderHandle = dirfd(listing);
    while (const dirent* entry = readdir(listing)) {
        const pid_t writer = TemporaryWriter(entry->d_name, name);
        if (writer <= 0 || writer == getpid() || kill(writer, 0) == 0 || errno != ESRCH) {
            continue;
        }
        struct stat info;
        if (fstatat(folderHandle, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
            unlinkat(folderHandle, entry->d_name, 0);
        }
    }
    closedir(listing);
}

// Creates an empty temporary file beside the target with the permissions the finished file
// is to have, and stores its name in `temporary`; the handle, or -1 with `error` set.
int CreateTemporaryBeside(const std::string& native, std::string& temporary, int& error,
                          ReplaceAccess access = KEEP_OR_OWNER_ONLY) {
    if (native.empty() || native.back() == '/') {
        error = EINVAL;
        return -1;
    }
    RemoveStaleTemporaries(native);
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat old;
    if (access == READABLE_BY_ALL) {
        mode |= S_IRGRP | S_IROTH;
    } else if (lstat(native.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 0777;
    }
    temporary = native + kTemporaryMark + std::to_string(getpid()) + kTemporaryPidEnd +
                std::string(kTemporaryRandomLength, 'X');
    const int handle = mkstemp(temporary.data());
    if (handle < 0) {
        error = errno;
        return -1;
    }
    // fchmod, unlike the mode given at creation, is not narrowed by the umask.
    if (fchmod(handle, mode) != 0) {
        error = errno;
        close(handle);
        unlink(temporary.c_str());
        return -1;
    }
    return handle;
}

// Writes every byte, retrying short writes: 0, or the error number of the write that failed.
int WriteAll(int handle, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    while (written < size) {
        ssize_t result = write(handle, bytes + written, size - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result < 0) {
            return errno;
        }
        if (result == 0) {
            return ENOSPC;
        }
        written += static_cast<std::size_t>(result);
    }
    return 0;
}

// `text` with each byte that is not part of a UTF-8 character shown as U+FFFD.
std::string ValidUtf8(std::string_view text) {
    std::string valid;
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            valid.push_back(text[at++]);
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, at);
        if (length == 0) {
            valid += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        valid.append(text.substr(at, length));
        at += length;
    }
    return valid;
}

// An open that failed on what stands at the place, not on the way to it: a socket (ENXIO) or
// a device without a driver is something that is no plain file, like a pipe or a folder.
int OpenFailure(const char* native, int error, LinkRule links) {
    if (error != ENXIO && error != ENODEV && error != EOPNOTSUPP) {
        return error;
    }
    struct stat info;
    const int found = links == REFUSE_LINKS ? lstat(native, &info) : stat(native, &info);
    if (found != 0 || S_ISREG(info.st_mode)) {
        return error;
    }
    return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}

// A brief wait for the lock sleeps between its tries, each pause twice the last.
constexpr unsigned kFirstAppendPauseMs = 5;
constexpr int kAppendRetries = 5;
static_assert(kFirstAppendPauseMs * ((1u << kAppendRetries) - 1) == kAppendWaitMs);

// Takes the file's exclusive lock, waiting as `wait` says: 0, or the error number
// (EWOULDBLOCK: another holds it still).
int TakeTurn(int handle, AppendWait wait) {
    if (wait == APPEND_WAIT_FOR_TURN) {
        while (flock(handle, LOCK_EX) != 0) {
            if (errno != EINTR) {
                return errno;
            }
        }
        return 0;
    }
    unsigned pause = kFirstAppendPauseMs;
    for (int retry = 0;;) {
        if (flock(handle, LOCK_EX | LOCK_NB) == 0) {
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return errno;
        }
        if (wait == APPEND_NO_WAIT || retry == kAppendRetries) {
            return EWOULDBLOCK;
        }
        SleepMs(pause);
        pause *= 2;
        ++retry;
    }
}

// The handles of appends under way, so that a child forked during one closes its copies: the
// lock of an append belongs to the open file, which a child's copy would hold for as long as
// the child lives, keeping the file from its parent, and from the child itself. A slot holds a
// handle + 1, 0 when free. Atomics only, so that a handler of fatal signals may take a slot.
constexpr int kAppendSlots = 64;
std::atomic<int> appendSlots[kAppendSlots];
// Forks of this process under way, and those done.
std::atomic<int> forksUnderWay{0};
std::atomic<unsigned> forksDone{0};

void BeforeFork() {
    forksUnderWay.fetch_add(1);
}

void AfterForkInParent() {
    forksDone.fetch_add(1);
    forksUnderWay.fetch_sub(1);
}

void AfterForkInChild() {
    for (std::atomic<int>& slot : appendSlots) {
        const int held = slot.exchange(0);
        if (held > 0) {
            close(held - 1);
        }
    }
    forksUnderWay.store(0);
}

[[maybe_unused]] const int forkHandlers =
    pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);

// An append's handle, registered in its slot.
struct AppendHandle {
    int handle = -1;
    int slot = -1;
};

// Lets go of the lock, gives the slot back and closes the handle, in that order, so that a
// child forked in between holds nothing: 0, or the error number of the close.
int CloseAppend(AppendHandle& append, bool locked) {
    if (locked) {
        flock(append.handle, LOCK_UN);
    }
    if (append.slot >= 0) {
        appendSlots[append.slot].store(0);
    }
    const int closed = close(append.handle);
    const int error = closed != 0 && errno != EINTR ? errno : 0;
    append = AppendHandle();
    return error;
}

// Opens the file for an append, its handle registered: a fork between the open and the
// registration copies the handle unseen, so a handle opened while a fork was under way (or
// with no slot free) is closed again and the file opened anew, after a pause where `wait`
// allows one, as long as it allows: then the turn has not come (EWOULDBLOCK). 0, or the
// error number.
int OpenForAppend(const char* native, AppendWait wait, AppendHandle& append) {
    constexpr unsigned kPauseMs = 1;
    constexpr int kTriesWithoutPause = 3;
    const int tries = wait == APPEND_NO_WAIT        ? kTriesWithoutPause
                      : wait == APPEND_WAIT_BRIEFLY ? static_cast<int>(kAppendWaitMs / kPauseMs)
                                                    : INT_MAX;
    for (int tried = 1;; ++tried) {
        const unsigned forks = forksDone.load();
        // O_NONBLOCK: a pipe planted at the place is refused later instead of blocking the open.
        append.handle =
            open(native, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                 S_IRUSR | S_IWUSR);
        if (append.handle < 0) {
            return OpenFailure(native, errno, REFUSE_LINKS);
        }
        for (int slot = 0; slot < kAppendSlots && append.slot < 0; ++slot) {
            int free = 0;
            if (appendSlots[slot].compare_exchange_strong(free, append.handle + 1)) {
                append.slot = slot;
            }
        }
        if (append.slot >= 0 && forksUnderWay.load() == 0 && forksDone.load() == forks) {
            return 0;
        }
        CloseAppend(append, false);
        if (tried >= tries) {
            return EWOULDBLOCK;
        }
        if (wait != APPEND_NO_WAIT) {
            SleepMs(kPauseMs);
        }
    }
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

namespace {

// The most links a walk follows, as the system's own limit (ELOOP) does.
constexpr int kMaxLinksFollowed = 40;

bool IsTrustedOwner(const struct stat& info) {
    return info.st_uid == geteuid() || info.st_uid == 0;
}

// A folder whose entries only this user or the system can change: theirs, and writable by no
// one else, unless it is sticky (as /tmp is), where others cannot move what is not theirs.
bool IsTrustedFolder(const struct stat& info) {
    const bool open = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0;
    return S_ISDIR(info.st_mode) && IsTrustedOwner(info) && !open;
}

// The names of a path, in order, without the empty ones and ".".
void AppendNames(const std::string& path, std::vector<std::string>& names) {
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        std::string name = path.substr(at, slash - at);
        if (!name.empty() && name != ".") names.push_back(std::move(name));
        at = slash + 1;
    }
}

}  // namespace

std::string PrivateFolderPath(const std::string& native, MissingFolders missing) {
    if (native.empty() || native[0] != '/') {
        return std::string();
    }
    struct stat info {};
    if (lstat("/", &info) != 0 || !IsTrustedFolder(info)) {
        return std::string();
    }
    // Names still to walk, the next one last.
    std::vector<std::string> pending;
    AppendNames(native, pending);
    std::reverse(pending.begin(), pending.end());
    // The part walked so far: no link in it, every folder on it trusted ("" is the root).
    std::string walked;
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == "..") {
            walked.erase(walked.empty() ? 0 : walked.rfind('/'));
            continue;
        }
        const std::string next = walked + "/" + name;
        if (lstat(next.c_str(), &info) != 0) {
            if (errno != ENOENT || missing != MAKE_MISSING) {
                return std::string();
            }
            // Made inside a trusted folder, so no one else can have put another there meanwhile
            // (in a sticky one, what another user made first is theirs and refused below).
            if ((mkdir(next.c_str(), S_IRWXU) != 0 && errno != EEXIST) ||
                lstat(next.c_str(), &info) != 0) {
                return std::string();
            }
        }
        if (S_ISLNK(info.st_mode)) {
            // A link at the folder's own place is refused; one on the way is followed where
            // only this user or the system could have put it or could change it (it lies in a
            // trusted folder, and is theirs).
            if (pending.empty() || !IsTrustedOwner(info) || ++links > kMaxLinksFollowed) {
                return std::string();
            }
            std::vector<char> target(PATH_MAX + 1);
            const ssize_t length = readlink(next.c_str(), target.data(), target.size());
            if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
                return std::string();
            }
            const std::string to(target.data(), static_cast<std::size_t>(length));
            if (to[0] == '/') {
                walked.clear();
            }
            std::vector<std::string> names;
            AppendNames(to, names);
            pending.insert(pending.end(), names.rbegin(), names.rend());
            continue;
        }
        if (!IsTrustedFolder(info)) {
            return std::string();
        }
        walked = next;
    }
    // The folder itself: this user's own, and no one else may put anything in it.
    if (walked.empty() || lstat(walked.c_str(), &info) != 0 || info.st_uid != geteuid() ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return std::string();
    }
    return walked;
}

std::string UserStateFolderName(std::string_view name) {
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
    return folder;
}

std::string UserStateFolder(std::string_view name) {
    const std::string folder = UserStateFolderName(name);
    return folder.empty() ? folder : PrivateFolderPath(folder, MAKE_MISSING);
}

std::FILE* OpenStream(std::string_view path, const char* mode) {
    std::string native = ToNativePath(path);
    return native.empty() ? nullptr : std::fopen(native.c_str(), mode);
}

std::string PathForPeople(std::string_view path) {
    const std::string native = ToNativePath(path);
    return ValidUtf8(native.empty() ? path : std::string_view(native));
}

std::string FileErrorText(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return "ディスクの空きが足りません。";
        case EACCES:
        case EPERM:
            return "この場所に書き込む（読み出す）権限がありません。";
        case EROFS:
            return "読み出し専用の場所です。";
        case ELOOP:
            return "ファイルの代わりにリンクが置かれています（安全のため、リンクの先は使いません）"
                   "。";
        case ENOENT:
        case ENOTDIR:
            return "フォルダかファイルが見つかりません。";
        case EISDIR:
        case EINVAL:
        case ENXIO:
        case ENODEV:
            return "普通のファイルではないものが置かれています。";
        case EMFILE:
        case ENFILE:
            return "開いているファイルが多すぎるため、いまは開けませんでした。";
        case EWOULDBLOCK:
            return "ほかのプログラムがこのファイルを使っているため、書き込めませんでした。";
        case ENAMETOOLONG:
            return "ファイルの名前が長すぎます。";
        case EIO:
            return "ディスクの読み書きに失敗しました。";
        default:
            return "ファイルを扱えませんでした（エラー番号 " + std::to_string(error) + "）。";
    }
}

std::string FileReadErrorText(int error) {
    if (error == EACCES || error == EPERM) {
        return "このファイルを読み出す権限がありません。";
    }
    return FileErrorText(error);
}

std::string ObstacleName(std::string_view path) {
    const std::string native = ToNativePath(path);
    struct stat info;
    if (native.empty() || lstat(native.c_str(), &info) != 0 || S_ISREG(info.st_mode)) {
        return std::string();
    }
    if (S_ISDIR(info.st_mode)) {
        return "フォルダ";
    }
    if (S_ISLNK(info.st_mode)) {
        return "リンク（別の場所を指す特殊なファイル）";
    }
    if (S_ISSOCK(info.st_mode)) {
        return "ソケット（プログラム同士の通信に使う特殊なファイル）";
    }
    if (S_ISFIFO(info.st_mode)) {
        return "名前付きパイプ（プログラム同士の通信に使う特殊なファイル）";
    }
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
        return "デバイスファイル（装置を表す特殊なファイル）";
    }
    return "普通のファイルではないもの";
}

int AppendToNativeFile(const char* native, const void* bytes, std::size_t size, AppendWait wait) {
    AppendHandle append;
    int error = OpenForAppend(native, wait, append);
    if (error != 0) {
        return error;
    }
    const int handle = append.handle;
    struct stat info;
    error = fstat(handle, &info) != 0 ? errno : !S_ISREG(info.st_mode) ? EINVAL : 0;
    // Whoever can open the file can hold its lock: others lose the way in first, before the
    // turn is waited for. Another user's file keeps its mode.
    if (error == 0 && info.st_uid == geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        fchmod(handle, info.st_mode & S_IRWXU);
    }
    // Writers of the file take turns, so a record cut back after a failed write is only ever
    // this call's own.
    if (error == 0) {
        error = TakeTurn(handle, wait);
    }
    const bool locked = error == 0;
    // The length once the turn is ours: a cut back goes to it.
    if (error == 0 && fstat(handle, &info) != 0) {
        error = errno;
    }
    if (error == 0) {
        error = WriteAll(handle, bytes, size);
        if (error == 0 && fdatasync(handle) != 0) {
            error = errno;
        }
        if (error != 0) {
            // Whatever part of the record landed goes again.
            while (ftruncate(handle, info.st_size) != 0 && errno == EINTR) {
            }
        }
    }
    const int closeError = CloseAppend(append, locked);
    return error != 0 ? error : closeError;
}

int AppendToFile(std::string_view path, const void* bytes, std::size_t size) {
    const std::string native = ToNativePath(path);
    return native.empty() ? EINVAL : AppendToNativeFile(native.c_str(), bytes, size);
}

ReplaceResult ReplaceFile(std::string_view path, const void* data, std::size_t size, int* error,
                          ReplaceAccess access) {
    int failure = 0;
    ReplaceResult result = REPLACE_OK;
    const std::string native = ToNativePath(path);
    std::string temporary;
    const int handle = CreateTemporaryBeside(native, temporary, failure, access);
    if (handle < 0) {
        result = REPLACE_NOT_CREATED;
    } else {
        failure = WriteAll(handle, data, size);
        if (failure == 0 && fsync(handle) != 0) {
            failure = errno;
        }
        if (failure != 0) {
            close(handle);
            result = REPLACE_WRITE_FAILED;
        } else if (close(handle) != 0) {
            failure = errno;
            result = REPLACE_CLOSE_FAILED;
        } else if (rename(temporary.c_str(), native.c_str()) != 0) {
            failure = errno;
            result = REPLACE_NOT_CREATED;
        }
        if (result != REPLACE_OK) {
            unlink(temporary.c_str());
        }
    }
    if (error != nullptr) {
        *error = failure;
    }
    return result;
}

int KeepAside(std::string_view path, std::string_view suffix, int limit, std::string& kept,
              std::string* passedOver) {
    if (passedOver != nullptr) {
        passedOver->clear();
    }
    const std::string native = ToNativePath(path);
    if (native.empty() || limit < 1) {
        return EINVAL;
    }
    struct stat info;
    if (lstat(native.c_str(), &info) != 0) {
        return errno;
    }
    const auto numbered = [&](int number) {
        return native + std::string(suffix) + std::to_string(number);
    };
    // A folder at a numbered name is not ours to move or remove: the names a file is kept
    // under run on past it, so that `limit` files are kept whatever folders stand there.
    // Names above the first `limit` are looked at too, for files kept there before.
    constexpr int kSpareNames = 100;
    std::vector<int> names;  // the first `limit` names that hold no folder
    std::vector<int> files;  // the names that hold a kept file, newest (lowest) first
    int firstFolder = 0;
    for (int number = 1; number <= limit + kSpareNames; ++number) {
        if (lstat(numbered(number).c_str(), &info) != 0) {
            if (errno != ENOENT) {
                return errno;
            }
            if (static_cast<int>(names.size()) < limit) {
                names.push_back(number);
            }
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            firstFolder = firstFolder == 0 ? number : firstFolder;
            continue;
        }
        if (static_cast<int>(names.size()) < limit) {
            names.push_back(number);
        }
        files.push_back(number);
    }
    if (names.empty()) {
        return EISDIR;
    }
    // The new file takes the first name and the kept ones the names after it, in order; the
    // oldest of them go when there are more than the names left.
    const std::size_t staying = std::min(files.size(), names.size() - 1);
    for (std::size_t at = files.size(); at > staying; --at) {
        if (unlink(numbered(files[at - 1]).c_str()) != 0) {
            return errno;
        }
    }
    // files[at] is never below names[at]: it moves up by one name when it stands there (the
    // newest files, all at their names), else down or not at all. Those moving down go
    // first, lowest first, then those moving up, highest first, so none lands on another.
    // rename moves a link itself and never opens what it names.
    std::size_t risers = 0;
    while (risers < staying && files[risers] == names[risers]) {
        ++risers;
    }
    for (std::size_t at = risers; at < staying; ++at) {
        if (files[at] != names[at + 1] &&
            rename(numbered(files[at]).c_str(), numbered(names[at + 1]).c_str()) != 0) {
            return errno;
        }
    }
    for (std::size_t at = risers; at > 0; --at) {
        if (rename(numbered(files[at - 1]).c_str(), numbered(names[at]).c_str()) != 0) {
            return errno;
        }
    }
    if (rename(native.c_str(), numbered(names[0]).c_str()) != 0) {
        return errno;
    }
    kept = FromNativePath(numbered(names[0]));
    // A folder below the last name now holding a file stood in the way of one.
    if (passedOver != nullptr && firstFolder != 0 && firstFolder < names[staying]) {
        *passedOver = FromNativePath(numbered(firstFolder));
    }
    return 0;
}

std::FILE* OpenReplacingStream(std::string_view path, const char* mode, std::string& temporary) {
    int error = 0;
    const int handle = CreateTemporaryBeside(ToNativePath(path), temporary, error);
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

bool CInputFile::Open(std::string_view path, LinkRule links, int* error) {
    Close();
    int failure = 0;
    std::string native = ToNativePath(path);
    // O_NONBLOCK: a pipe at the place does not hold the open up; it is refused below.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == REFUSE_LINKS ? O_NOFOLLOW : 0);
    const int handle = native.empty() ? -1 : open(native.c_str(), flags);
    struct stat info;
    if (native.empty()) {
        failure = EINVAL;
    } else if (handle < 0) {
        failure = OpenFailure(native.c_str(), errno, links);
    } else if (fstat(handle, &info) != 0) {
        failure = errno;
    } else if (!S_ISREG(info.st_mode)) {
        failure = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    } else {
        // Reads of a plain file wait for their data, as usual.
        fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK);
        m_handle = handle;
        return true;
    }
    if (handle >= 0) {
        close(handle);
    }
    if (error != nullptr) {
        *error = failure;
    }
    return false;
}

bool CInputFile::Size(std::uint64_t& size) const {
    struct stat info;
    if (m_handle < 0 || fstat(m_handle, &info) != 0) {
        return false;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

namespace {

FileStamp StampFrom(const struct stat& info) {
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modifiedNs = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = std::int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

}  // namespace

bool CInputFile::Stamp(FileStamp& stamp) const {
    struct stat info;
    if (m_handle < 0 || fstat(m_handle, &info) != 0) return false;
    stamp = StampFrom(info);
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

#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/Clock.h"

extern char** environ;

namespace platform {

namespace {

// The longest real sleep between two looks at a child and the installed clock.
constexpr long kWaitSliceNs = 2 * 1000 * 1000;
// In the fields of /proc/<id>/stat that follow the name: the state first, the start time
// (clock ticks after boot) twentieth.
constexpr std::size_t kStartTimeField = 19;
// More than a line of /proc/<id>/stat holds (a name of 16 bytes and 52 numbers).
constexpr std::size_t kMaxStatBytes = 4096;

// The fields of /proc/<id>/stat after "pid (name)"; empty when it cannot be read, as when the
// process is collected between the open and the read (a plain read: a stream throws on that).
// The name may hold anything, so the fields begin after the last ')'.
std::vector<std::string> StatFields(int id) {
    std::vector<std::string> fields;
    const std::string path = "/proc/" + std::to_string(id) + "/stat";
    const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) {
        return fields;
    }
    std::string stat;
    char chunk[1024];
    while (stat.size() < kMaxStatBytes) {
        const ssize_t n = read(handle, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            stat.clear();
        }
        if (n <= 0) {
            break;
        }
        stat.append(chunk, static_cast<std::size_t>(n));
    }
    close(handle);
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return fields;
    }
    std::size_t at = close + 1;
    while (at < stat.size()) {
        const std::size_t start = stat.find_first_not_of(" \n", at);
        if (start == std::string::npos) {
            break;
        }
        const std::size_t end = std::min(stat.find_first_of(" \n", start), stat.size());
        fields.push_back(stat.substr(start, end - start));
        at = end;
    }
    return fields;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

int StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                 ProgramLookup lookup) {
    if (program.empty()) {
        return 0;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t id = 0;
    const int result =
        lookup == PROGRAM_ON_SEARCH
            ? posix_spawnp(&id, program.c_str(), nullptr, nullptr, argv.data(), environ)
            : posix_spawn(&id, program.c_str(), nullptr, nullptr, argv.data(), environ);
    return result == 0 ? id : 0;
}

bool ReapProcess(int id) {
    // Ids of 0 and below name process groups to waitpid: never ours to collect.
    if (id <= 0) {
        return true;
    }
    int status = 0;
    const pid_t result = waitpid(id, &status, WNOHANG);
    return result == id || (result < 0 && errno == ECHILD);
}

bool WaitProcess(int id, uint32_t timeoutMs) {
    const uint32_t start = NowMs();
    for (;;) {
        if (ReapProcess(id)) {
            return true;
        }
        if (NowMs() - start >= timeoutMs) {
            return false;
        }
        const timespec slice{0, kWaitSliceNs};
        nanosleep(&slice, nullptr);
    }
}

void KillProcess(int id) {
    if (id <= 0) {
        return;
    }
    if (kill(id, SIGKILL) == 0 || errno != ESRCH) {
        int status = 0;
        while (waitpid(id, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        ReapProcess(id);
    }
}

bool IsProcessRunning(int id) {
    if (id <= 0 || (kill(id, 0) != 0 && errno == ESRCH)) {
        return false;
    }
    const std::vector<std::string> fields = StatFields(id);
    if (fields.empty() || fields[0].empty()) {
        return true;  // it exists, but its state cannot be read
    }
    const char state = fields[0][0];
    return state != 'Z' && state != 'X';
}

uint64_t ProcessStartTicks(int id) {
    if (id <= 0) {
        return 0;
    }
    const std::vector<std::string> fields = StatFields(id);
    if (fields.size() <= kStartTimeField) {
        return 0;
    }
    return std::strtoull(fields[kStartTimeField].c_str(), nullptr, 10);
}

uint32_t ProcessAgeMs(int id) {
    const uint64_t ticks = ProcessStartTicks(id);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    // The start is counted on the boot clock, in ticks rounded down.
    if (ticks == 0 || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        return 0;
    }
    const uint64_t startMs = ticks * 1000 / static_cast<uint64_t>(ticksPerSecond);
    const uint64_t nowMs = static_cast<uint64_t>(now.tv_sec) * 1000 +
                           (static_cast<uint64_t>(now.tv_nsec) + 999999) / 1000000;
    return nowMs > startMs ? static_cast<uint32_t>(std::min<uint64_t>(nowMs - startMs, UINT32_MAX))
                           : 0;
}

int StartDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].empty()) return 1;
    const int child = StartProcess(arguments[0], arguments, PROGRAM_ON_SEARCH);
    if (child == 0) return 2;
    // Collects the exit so no finished child lingers; the program never waits for it.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

bool IsOpenableLink(std::string_view link) {
    if (link.size() > kMaxLinkLength) return false;
    std::size_t start = 0;
    if (StartsWithNoCase(link, "https://")) {
        start = 8;
    } else if (StartsWithNoCase(link, "http://")) {
        start = 7;
    } else {
        return false;
    }
    if (link.size() == start) return false;
    for (char c : link) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
}

int OpenLink(std::string_view link) {
    if (!IsOpenableLink(link)) return 1;
    return StartDetached({"xdg-open", std::string(link)}) == 0 ? 0 : 2;
}

}  // namespace platform

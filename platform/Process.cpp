#include "platform/Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace platform {

namespace {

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

int LaunchProcess(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return 1;
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
        return 2;
    }
    // Collects the exit so no finished child lingers; the program never waits for it.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

bool IsOpenableLink(std::string_view link) {
    if (link.size() > MAX_LINK_LENGTH) return false;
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
    return LaunchProcess({"xdg-open", std::string(link)}) == 0 ? 0 : 2;
}

}  // namespace platform

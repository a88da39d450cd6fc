#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Files.h"

namespace platform {

namespace {

std::atomic<void (*)()> frontRequestHandler{nullptr};

// The lock name becomes part of file names: anything but a plain name character is replaced.
std::string SafeName(const std::string& name) {
    std::string safe = name.empty() ? std::string("instance") : name;
    for (char& c : safe) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain) c = '_';
    }
    return safe;
}

// "<folder>/<name>"; empty when there is no folder to keep it in.
std::string BasePath(const std::string& name, const std::string& folder) {
    const std::string where = folder.empty() ? InstanceLockFolder() : folder;
    return where.empty() ? where : where + "/" + SafeName(name);
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

std::string InstanceLockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && IsPrivateFolder(runtime)) return runtime;
    // The state folder is used only where it is private.
    const std::string state = UserStateFolder();
    if (!state.empty()) return state;
    // In the shared temporary folder another user could make the lock file first and hold
    // it: the lock lives in a folder of this user's own there, or nowhere.
    const std::string shared = ToNativePath(TemporaryDirectory());
    const std::string own = shared + "scoredrill-" + std::to_string(geteuid());
    if (mkdir(own.c_str(), S_IRWXU) != 0 && errno != EEXIST) return std::string();
    return IsPrivateFolder(own) ? own : std::string();
}

InstanceLock::~InstanceLock() {
    Release();
}

int InstanceLock::Acquire(const std::string& name, const std::string& folder) {
    Release();
    const std::string base = BasePath(name, folder);
    if (base.empty()) return NO_LOCK_FILE;
    const std::string lockPath = base + ".lock";
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return NO_LOCK_FILE;
    // Only a lock file of this user's own counts: one that another user made and holds must
    // not keep every start out.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        close(fd);
        return NO_LOCK_FILE;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return errno == EWOULDBLOCK ? HELD_ELSEWHERE : NO_LOCK_FILE;
    }
    m_lockFd = fd;

    // Holding the lock makes any socket file left behind a stale one.
    m_socketPath = base + ".sock";
    sockaddr_un address;
    if (FillAddress(m_socketPath, address)) {
        unlink(m_socketPath.c_str());
        m_socketFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_socketFd >= 0 &&
            bind(m_socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(m_socketFd);
            m_socketFd = -1;
        }
    }
    if (m_socketFd >= 0 && pipe2(m_wakeFds, O_CLOEXEC) == 0) {
        m_listener = std::thread([this] { Listen(); });
    }
    return ACQUIRED;
}

void InstanceLock::Listen() {
    pollfd waits[2] = {{m_socketFd, POLLIN, 0}, {m_wakeFds[0], POLLIN, 0}};
    for (;;) {
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // One datagram is one request; those that came before a release are all handled.
        char byte = 0;
        while (recv(m_socketFd, &byte, 1, MSG_DONTWAIT) >= 0) {
            if (void (*handler)() = frontRequestHandler.load()) handler();
        }
        if (waits[1].revents != 0) return;
    }
}

void InstanceLock::Release() {
    if (m_listener.joinable()) {
        const char stop = 0;
        while (write(m_wakeFds[1], &stop, 1) < 0 && errno == EINTR) {
        }
        m_listener.join();
    }
    for (int& fd : m_wakeFds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    if (m_socketFd >= 0) {
        close(m_socketFd);
        m_socketFd = -1;
        unlink(m_socketPath.c_str());
    }
    if (m_lockFd >= 0) {
        close(m_lockFd);
        m_lockFd = -1;
    }
}

int RequestFront(const std::string& name, const std::string& folder) {
    sockaddr_un address;
    const std::string base = BasePath(name, folder);
    if (base.empty() || !FillAddress(base + ".sock", address)) return 1;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 1;
    const char request = 'F';
    const ssize_t sent = sendto(fd, &request, 1, MSG_NOSIGNAL,
                                reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(fd);
    return sent == 1 ? 0 : 1;
}

void SetFrontRequestHandler(void (*handler)()) {
    frontRequestHandler.store(handler);
}

}  // namespace platform

#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Files.h"

namespace platform {

namespace {

std::atomic<bool (*)()> frontRequestHandler{nullptr};

// How long a later start waits for the holder's answer.
constexpr int kAnswerWaitMs = 2000;
constexpr char kAnswerShown = 'S';
constexpr char kAnswerNothing = 'N';

// The descriptors of every lock held, dropped in each forked copy of the process: a flock
// belongs to the open file, which a fork shares, and the copy's socket would take the requests.
constexpr int kHeldDescriptors = 64;
std::atomic<int> g_held[kHeldDescriptors];
std::once_flag g_forkHandlerOnce;
// Held from before a descriptor is made until it is recorded, and from before it is forgotten
// until it is closed: a fork waits meanwhile, so no copy gets a descriptor it does not drop
// (one made before the lock is taken shares the lock once it is).
pthread_mutex_t g_forkGuard = PTHREAD_MUTEX_INITIALIZER;

// The socket files of the locks held, for an end of the process that runs no destructor. A
// slot's path is written while it is FILLING and read only once it is READY.
enum SocketSlotState { SOCKET_SLOT_FREE, SOCKET_SLOT_FILLING, SOCKET_SLOT_READY };
constexpr int kHeldSockets = 8;
struct HeldSocket {
    std::atomic<int> state{SOCKET_SLOT_FREE};
    char path[sizeof(sockaddr_un::sun_path)] = {};
};
HeldSocket g_sockets[kHeldSockets];

// The slot of a socket file now held (its path fits a socket address); -1 when none is free,
// and the file is then left to the next start, which removes it.
int RecordSocket(const std::string& path) {
    for (int i = 0; i < kHeldSockets; ++i) {
        int expected = SOCKET_SLOT_FREE;
        if (!g_sockets[i].state.compare_exchange_strong(expected, SOCKET_SLOT_FILLING)) continue;
        std::memcpy(g_sockets[i].path, path.c_str(), path.size() + 1);
        g_sockets[i].state.store(SOCKET_SLOT_READY);
        return i;
    }
    return -1;
}

void ForgetSocket(int& slot) {
    if (slot >= 0) g_sockets[slot].state.store(SOCKET_SLOT_FREE);
    slot = -1;
}

void HoldForks() {
    pthread_mutex_lock(&g_forkGuard);
}

void AllowForks() {
    pthread_mutex_unlock(&g_forkGuard);
}

// In the forked child, before anything else runs there: each descriptor is pointed at the
// null device, so it no longer refers to the lock or the socket yet stays a descriptor of the
// copied object. Only async-signal-safe calls.
void DropHeldInChild() {
    AllowForks();
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    for (std::atomic<int>& slot : g_held) {
        const int fd = slot.load();
        if (fd < 0) continue;
        if (null < 0 || dup3(null, fd, O_CLOEXEC) < 0) close(fd);
        slot.store(-1);
    }
    if (null >= 0) close(null);
    // Nor are the socket files the copy's to remove.
    for (HeldSocket& socket : g_sockets) socket.state.store(SOCKET_SLOT_FREE);
}

void InstallForkHandler() {
    std::call_once(g_forkHandlerOnce, [] {
        for (std::atomic<int>& slot : g_held) slot.store(-1);
        pthread_atfork(HoldForks, AllowForks, DropHeldInChild);
    });
}

bool AddHeld(int fd) {
    for (std::atomic<int>& slot : g_held) {
        int empty = -1;
        if (slot.compare_exchange_strong(empty, fd)) return true;
    }
    return false;
}

void RemoveHeld(int fd) {
    for (std::atomic<int>& slot : g_held) {
        int expected = fd;
        if (slot.compare_exchange_strong(expected, -1)) return;
    }
}

// Makes a descriptor with `make` and records it: -1 (none kept) when either fails.
template <typename Make>
int MakeHeld(Make make) {
    HoldForks();
    int fd = make();
    if (fd >= 0 && !AddHeld(fd)) {
        close(fd);
        fd = -1;
    }
    AllowForks();
    return fd;
}

// Closes a descriptor of a held lock, forgetting it first.
void CloseHeld(int& fd) {
    if (fd < 0) return;
    HoldForks();
    RemoveHeld(fd);
    close(fd);
    AllowForks();
    fd = -1;
}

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
    // Each folder is used through the path the check gives, in which no link can be changed.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string privateRuntime = runtime != nullptr ? PrivateFolderPath(runtime) : "";
    if (!privateRuntime.empty()) return privateRuntime;
    // The state folder is used only where it is private.
    const std::string state = UserStateFolder();
    if (!state.empty()) return state;
    // In the shared temporary folder another user could make the lock file first and hold
    // it: the lock lives in a folder of this user's own there, or nowhere.
    const std::string shared = ToNativePath(TemporaryDirectory());
    const std::string own = shared + "scoredrill-" + std::to_string(geteuid());
    if (mkdir(own.c_str(), S_IRWXU) != 0 && errno != EEXIST) return std::string();
    return PrivateFolderPath(own);
}

InstanceLock::~InstanceLock() {
    Release();
}

int InstanceLock::Acquire(const std::string& name, const std::string& folder) {
    Release();
    const std::string base = BasePath(name, folder);
    if (base.empty()) return NO_LOCK_FILE;
    const std::string lockPath = base + ".lock";
    InstallForkHandler();
    // Recorded before the lock is taken, so that no copy forked meanwhile keeps it.
    int fd = MakeHeld(
        [&] { return open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600); });
    if (fd < 0) return NO_LOCK_FILE;
    // Only a lock file of this user's own counts: one that another user made and holds must
    // not keep every start out.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        CloseHeld(fd);
        return NO_LOCK_FILE;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        CloseHeld(fd);
        return error == EWOULDBLOCK ? HELD_ELSEWHERE : NO_LOCK_FILE;
    }
    m_lockFd = fd;

    // Holding the lock makes any socket file left behind a stale one.
    m_socketPath = base + ".sock";
    sockaddr_un address;
    if (FillAddress(m_socketPath, address)) {
        unlink(m_socketPath.c_str());
        m_socketFd =
            MakeHeld([] { return socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); });
        if (m_socketFd >= 0 &&
            bind(m_socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            CloseHeld(m_socketFd);
        }
    }
    if (m_socketFd >= 0) {
        m_socketSlot = RecordSocket(m_socketPath);
        HoldForks();
        if (pipe2(m_wakeFds, O_CLOEXEC) == 0 && !(AddHeld(m_wakeFds[0]) && AddHeld(m_wakeFds[1]))) {
            for (int& wake : m_wakeFds) {
                RemoveHeld(wake);
                close(wake);
                wake = -1;
            }
        }
        AllowForks();
        if (m_wakeFds[0] >= 0) {
            m_listener = std::thread([this] { Listen(); });
        }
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
        // One datagram is one request; those that came before a release are all handled. A
        // sender with an address of its own gets the answer.
        char byte = 0;
        sockaddr_un sender{};
        socklen_t senderSize = sizeof sender;
        while (recvfrom(m_socketFd, &byte, 1, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender),
                        &senderSize) >= 0) {
            bool (*handler)() = frontRequestHandler.load();
            const char answer = handler != nullptr && handler() ? kAnswerShown : kAnswerNothing;
            if (senderSize > sizeof(sa_family_t)) {
                sendto(m_socketFd, &answer, 1, MSG_DONTWAIT | MSG_NOSIGNAL,
                       reinterpret_cast<sockaddr*>(&sender), senderSize);
            }
            senderSize = sizeof sender;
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
    for (int& fd : m_wakeFds) CloseHeld(fd);
    if (m_socketFd >= 0) {
        ForgetSocket(m_socketSlot);
        CloseHeld(m_socketFd);
        unlink(m_socketPath.c_str());
    }
    CloseHeld(m_lockFd);
}

int RequestFront(const std::string& name, const std::string& folder) {
    sockaddr_un address;
    const std::string base = BasePath(name, folder);
    if (base.empty() || !FillAddress(base + ".sock", address)) return 1;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return FRONT_NO_ANSWER;
    // An address of our own (chosen by the system) for the answer to come back to.
    sockaddr_un own{};
    own.sun_family = AF_UNIX;
    const char request = 'F';
    if (bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof(sa_family_t)) != 0 ||
        sendto(fd, &request, 1, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address),
               sizeof address) != 1) {
        close(fd);
        return FRONT_NO_ANSWER;
    }
    pollfd wait = {fd, POLLIN, 0};
    char answer = 0;
    int result = FRONT_NO_ANSWER;
    if (poll(&wait, 1, kAnswerWaitMs) == 1 && recv(fd, &answer, 1, MSG_DONTWAIT) == 1) {
        result = answer == kAnswerShown ? FRONT_SHOWN : FRONT_NOTHING_TO_SHOW;
    }
    close(fd);
    return result;
}

void RemoveHeldSockets() {
    for (const HeldSocket& socket : g_sockets) {
        if (socket.state.load() == SOCKET_SLOT_READY) unlink(socket.path);
    }
}

void SetFrontRequestHandler(bool (*handler)()) {
    frontRequestHandler.store(handler);
}

}  // namespace platform

#include "platform/SharedMemory.h"

#include <dirent.h>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

constexpr std::size_t kMaxSharedNameBytes = 200;
// Where the system keeps the named objects as files: memory under its own name, an event
// (a named semaphore) under "sem." and its name.
constexpr char kSharedObjectFolder[] = "/dev/shm";
constexpr char kEventFilePrefix[] = "sem.";

std::string FileNameOf(SharedObjectKind kind, const std::string& name) {
    return kind == SHARED_EVENT ? kEventFilePrefix + name : name;
}

// A plain file of this user, looked at without following a link.
bool StatOwnPlainFile(int folder, const char* fileName, struct stat& info) {
    return fstatat(folder, fileName, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == geteuid();
}

bool IsOwnPlainFile(int folder, const char* fileName) {
    struct stat info {};
    return StatOwnPlainFile(folder, fileName, info);
}

// Owned by this user and closed to everyone else.
bool IsPrivate(const struct stat& info) {
    return info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

bool IsSharedObjectName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxSharedNameBytes &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::vector<std::string> ListOwnSharedObjects(SharedObjectKind kind, const std::string& prefix) {
    std::vector<std::string> names;
    DIR* folder = opendir(kSharedObjectFolder);
    if (folder == nullptr) {
        return names;
    }
    const std::string filePrefix = FileNameOf(kind, prefix);
    const std::size_t kindPrefixLength = FileNameOf(kind, std::string()).size();
    while (const dirent* entry = readdir(folder)) {
        const std::string fileName = entry->d_name;
        if (fileName.compare(0, filePrefix.size(), filePrefix) != 0 ||
            !IsOwnPlainFile(dirfd(folder), entry->d_name)) {
            continue;
        }
        std::string name = fileName.substr(kindPrefixLength);
        if (IsSharedObjectName(name)) {
            names.push_back(std::move(name));
        }
    }
    closedir(folder);
    return names;
}

int64_t SharedObjectModifiedUnixMs(SharedObjectKind kind, const std::string& name) {
    if (!IsSharedObjectName(name)) {
        return -1;
    }
    const std::string path = std::string(kSharedObjectFolder) + "/" + FileNameOf(kind, name);
    struct stat info {};
    if (!StatOwnPlainFile(AT_FDCWD, path.c_str(), info)) {
        return -1;
    }
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

bool RemoveOwnSharedObject(SharedObjectKind kind, const std::string& name) {
    if (!IsSharedObjectName(name)) {
        return false;
    }
    const int folder = open(kSharedObjectFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    const bool own = IsOwnPlainFile(folder, FileNameOf(kind, name).c_str());
    close(folder);
    if (!own) {
        return false;
    }
    const std::string path = "/" + name;
    return (kind == SHARED_EVENT ? sem_unlink(path.c_str()) : shm_unlink(path.c_str())) == 0;
}

SharedMemory::~SharedMemory() {
    Close();
}

int SharedMemory::Create(const std::string& name, std::size_t size) {
    Close();
    if (!IsSharedObjectName(name) || size == 0) {
        return SHARED_BAD_NAME;
    }
    const std::string path = "/" + name;
    int handle = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (handle < 0 && errno == EEXIST) {
        // Only our own leftover may be removed; the sticky /dev/shm refuses another user's.
        if (shm_unlink(path.c_str()) != 0) {
            return SHARED_EXISTS;
        }
        handle = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    if (handle < 0) {
        return errno == EEXIST ? SHARED_EXISTS : SHARED_REFUSED;
    }
    // The umask may only have narrowed the mode; make it exact.
    if (fchmod(handle, 0600) != 0 || ftruncate(handle, static_cast<off_t>(size)) != 0) {
        close(handle);
        shm_unlink(path.c_str());
        return SHARED_REFUSED;
    }
    const int result = Map(handle, size);
    if (result != SHARED_OK) {
        shm_unlink(path.c_str());
        return result;
    }
    m_name = path;
    return SHARED_OK;
}

int SharedMemory::Open(const std::string& name, std::size_t size) {
    Close();
    if (!IsSharedObjectName(name) || size == 0) {
        return SHARED_BAD_NAME;
    }
    const std::string path = "/" + name;
    const int handle = shm_open(path.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (handle < 0) {
        return SHARED_REFUSED;
    }
    struct stat info {};
    if (fstat(handle, &info) != 0 || !IsPrivate(info)) {
        close(handle);
        return SHARED_NOT_OURS;
    }
    if (info.st_size != static_cast<off_t>(size)) {
        close(handle);
        return SHARED_WRONG_SIZE;
    }
    return Map(handle, size);
}

int SharedMemory::Map(int handle, std::size_t size) {
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, handle, 0);
    close(handle);
    if (data == MAP_FAILED) {
        return SHARED_REFUSED;
    }
    m_data = static_cast<uint8_t*>(data);
    m_size = size;
    return SHARED_OK;
}

void SharedMemory::Close() {
    if (m_data != nullptr) {
        munmap(m_data, m_size);
        m_data = nullptr;
        m_size = 0;
    }
    if (!m_name.empty()) {
        shm_unlink(m_name.c_str());
        m_name.clear();
    }
}

}  // namespace platform

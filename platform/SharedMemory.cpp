/*
 * Manages POSIX named shared memory and, for listing and cleanup, named semaphores, by inspecting
 * their files under /dev/shm. Every name passes IsSharedObjectName before it reaches the system.
 * SharedMemory::Create makes an exclusive, owner-only object, sizes it and maps it through Map,
 * remembering the name so that Close unlinks it. Open accepts only a private object of this user
 * with exactly the expected size. ListOwnSharedObjects, SharedObjectUseBy and
 * RemoveOwnSharedObject let a process find objects left by a dead process of the same user, test
 * them through /proc and remove them.
 */
#include "platform/SharedMemory.h"

#include <dirent.h>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

constexpr std::size_t kMaxSharedNameBytes = 200;
// Where the system keeps the named objects as files: memory under its own name, an event
// (a named semaphore) under "sem." and its name.
constexpr char kSharedObjectFolder[] = "/dev/shm";
constexpr char kEventFilePrefix[] = "sem.";
// More mappings than any process of ours has: the most of /proc/<id>/maps that is read.
constexpr long kMaxMappingLines = 1000000;

std::string FileNameOf(SharedObjectKind kind, const std::string& name) {
    // An event "lock" is the file "sem.lock"; a memory object "lock" is the file "lock".
    return kind == SHARED_EVENT ? kEventFilePrefix + name : name;
}

// A plain file of this user, looked at without following a link.
bool StatOwnPlainFile(int folder, const char* fileName, struct stat& info) {
    // With AT_SYMLINK_NOFOLLOW a symbolic link is examined as the link itself, which is not a
    // regular file, so it is rejected.
    return fstatat(folder, fileName, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == geteuid();
}

bool IsOwnPlainFile(int folder, const char* fileName) {
    struct stat info {};
    return StatOwnPlainFile(folder, fileName, info);
}

// Owned by this user and closed to everyone else.
bool IsPrivate(const struct stat& info) {
    // 077 covers every group and other permission bit: mode 0600 passes, 0640 fails.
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
    // The length of the kind's own prefix (4 for events, 0 for memory), which is cut from each
    // file name to give the object name.
    const std::size_t kindPrefixLength = FileNameOf(kind, std::string()).size();
    while (const dirent* entry = readdir(folder)) {
        const std::string fileName = entry->d_name;
        // compare returns 0 only when the file name starts with the prefix; an empty prefix
        // matches every file.
        if (fileName.compare(0, filePrefix.size(), filePrefix) != 0 ||
            !IsOwnPlainFile(dirfd(folder), entry->d_name)) {
            continue;
        }
        std::string name = fileName.substr(kindPrefixLength);
        // Checked again so that a bare "sem." file, which leaves an empty name, is not listed.
        if (IsSharedObjectName(name)) {
            names.push_back(std::move(name));
        }
    }
    closedir(folder);
    return names;
}

int SharedObjectUseBy(int process, SharedObjectKind kind, const std::string& name) {
    const std::string path = std::string(kSharedObjectFolder) + "/" + FileNameOf(kind, name);
    struct stat object {};
    // The object's device and inode are what identify it below, so a descriptor or mapping is
    // matched however its path was reached.
    if (process <= 0 || !IsSharedObjectName(name) ||
        !StatOwnPlainFile(AT_FDCWD, path.c_str(), object)) {
        return OBJECT_NOT_IN_USE;
    }
    const std::string proc = "/proc/" + std::to_string(process);
    const auto isObject = [&object](const struct stat& info) {
        return info.st_dev == object.st_dev && info.st_ino == object.st_ino;
    };
    // The descriptors first: the maker of a memory object holds one from its making until it
    // is mapped, and its mapping is looked for after.
    DIR* descriptors = opendir((proc + "/fd").c_str());
    if (descriptors == nullptr) {
        // ENOENT means the process is gone, so nothing holds the object; any other failure, such
        // as lacking permission, leaves the answer unknown.
        return errno == ENOENT ? OBJECT_NOT_IN_USE : OBJECT_USE_UNKNOWN;
    }
    bool held = false;
    while (const dirent* entry = readdir(descriptors)) {
        struct stat info {};
        // Flag 0 follows the fd entry's link, so the stat describes the object the descriptor
        // refers to.
        if (entry->d_name[0] != '.' && fstatat(dirfd(descriptors), entry->d_name, &info, 0) == 0 &&
            isObject(info)) {
            held = true;
            break;
        }
    }
    closedir(descriptors);
    if (held) {
        return OBJECT_IN_USE;
    }
    // "start-end perms offset major:minor inode path", one mapping a line.
    std::FILE* maps = std::fopen((proc + "/maps").c_str(), "re");
    if (maps == nullptr) {
        return errno == ENOENT ? OBJECT_NOT_IN_USE : OBJECT_USE_UNKNOWN;
    }
    int use = OBJECT_NOT_IN_USE;
    char line[4096];
    for (long lines = 0; lines < kMaxMappingLines && std::fgets(line, sizeof line, maps); ++lines) {
        unsigned major = 0;
        unsigned minor = 0;
        unsigned long inode = 0;
        // A line with no '\n' before end of file was cut by the 4096-byte buffer; the rest is read
        // away so that the next fgets starts at a new mapping.
        if (std::strchr(line, '\n') == nullptr && !std::feof(maps)) {
            // A path longer than the line: the rest of it is skipped.
            int c = 0;
            while ((c = std::fgetc(maps)) != EOF && c != '\n') {
            }
        }
        // The three %*s skip address, permissions and offset; the hex major:minor pair is joined
        // with makedev to compare against st_dev. Anonymous mappings carry inode 0 and never
        // match.
        if (std::sscanf(line, "%*s %*s %*s %x:%x %lu", &major, &minor, &inode) == 3 &&
            makedev(major, minor) == object.st_dev && inode == object.st_ino) {
            use = OBJECT_IN_USE;
            break;
        }
    }
    // A read error only matters when no match was found before it.
    if (use != OBJECT_IN_USE && std::ferror(maps)) {
        use = OBJECT_USE_UNKNOWN;
    }
    std::fclose(maps);
    return use;
}

bool RemoveOwnSharedObject(SharedObjectKind kind, const std::string& name) {
    if (!IsSharedObjectName(name)) {
        return false;
    }
    const int folder = open(kSharedObjectFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    // Ownership is checked on the file before unlinking, because unlinking goes by name alone; for
    // events the file carries the "sem." prefix, while the name passed to sem_unlink does not.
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
    // O_EXCL means an existing object is never silently reused; 0600 limits access to this user.
    int handle = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (handle < 0 && errno == EEXIST) {
        // Only our own leftover may be removed; the sticky /dev/shm refuses another user's.
        if (shm_unlink(path.c_str()) != 0) {
            return SHARED_EXISTS;
        }
        // A single retry: if another process takes the name after the unlink, this fails with
        // EEXIST and yields SHARED_EXISTS.
        handle = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    if (handle < 0) {
        return errno == EEXIST ? SHARED_EXISTS : SHARED_REFUSED;
    }
    // The umask may only have narrowed the mode; make it exact.
    if (fchmod(handle, 0600) != 0 || ftruncate(handle, static_cast<off_t>(size)) != 0) {
        close(handle);
        // m_name is still empty at this point, so Close would not remove the new object; it is
        // unlinked here.
        shm_unlink(path.c_str());
        return SHARED_REFUSED;
    }
    const int result = Map(handle, size);
    if (result != SHARED_OK) {
        // Map has already closed the descriptor, so only the name is left to undo.
        shm_unlink(path.c_str());
        return result;
    }
    // Set only after success, so Close unlinks only an object this instance created.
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
    // Rejects an object owned by another user, or one readable or writable by anyone else.
    if (fstat(handle, &info) != 0 || !IsPrivate(info)) {
        close(handle);
        return SHARED_NOT_OURS;
    }
    // The size must match exactly: an object created at 4096 bytes and opened at 8192 gives
    // SHARED_WRONG_SIZE.
    if (info.st_size != static_cast<off_t>(size)) {
        close(handle);
        return SHARED_WRONG_SIZE;
    }
    return Map(handle, size);
}

int SharedMemory::Map(int handle, std::size_t size) {
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, handle, 0);
    // The mapping stays valid after its descriptor is closed, so no descriptor is kept while open.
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
        // Only the creator's m_name is set; unlinking removes the name, while mappings that other
        // processes already hold stay usable.
        shm_unlink(m_name.c_str());
        m_name.clear();
    }
}

}  // namespace platform

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Results of SharedMemory::Create and Open.
enum SharedObjectResult {
    SHARED_OK = 0,
    SHARED_BAD_NAME = 1,   // empty, too long, or holding a '/'
    SHARED_EXISTS = 2,     // another user's object holds the name
    SHARED_REFUSED = 3,    // the system refused to make or open it
    SHARED_NOT_OURS = 4,   // opened, but owned by another user or open to others
    SHARED_WRONG_SIZE = 5  // opened, but not of the expected size
};

// True when `name` can name a shared object: 1..200 bytes without '/' or NUL.
bool IsSharedObjectName(const std::string& name);

// The two kinds of named object, which the system keeps apart.
enum SharedObjectKind {
    SHARED_MEMORY = 0,  // SharedMemory
    SHARED_EVENT = 1,   // NamedEvent
};
// The names of this user's objects of a kind that begin with `prefix`. Another user's
// objects, and anything that is not a plain object (a link), are never listed.
std::vector<std::string> ListOwnSharedObjects(SharedObjectKind kind, const std::string& prefix);
// Whether the process of that id holds an object of this user: a descriptor of it or a mapping.
enum SharedObjectUse {
    OBJECT_IN_USE = 0,
    OBJECT_NOT_IN_USE = 1,  // also when there is no such process or object
    OBJECT_USE_UNKNOWN = 2  // the process's descriptors or mappings cannot be read
};
int SharedObjectUseBy(int process, SharedObjectKind kind, const std::string& name);
// Removes the name of an object of this user, for an owner that can no longer do it (a
// process that was killed). False when there is no such object of this user.
bool RemoveOwnSharedObject(SharedObjectKind kind, const std::string& name);

// A named block of memory shared between processes (shm_open + mmap), mapped while open.
// The creator makes it exclusively, readable and writable by its own user only, and removes
// the name when it closes; another process opens it by name and accepts it only when its own
// user owns it and nobody else may use it.
class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // A leftover object of the same name owned by this user (a crashed earlier run) is
    // replaced; one of another user is not.
    int Create(const std::string& name, std::size_t size);
    int Open(const std::string& name, std::size_t size);
    // Unmaps; the creator also removes the name.
    void Close();

    bool IsOpen() const { return m_data != nullptr; }
    uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    int Map(int handle, std::size_t size);

    uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::string m_name;  // set while this object is the creator
};

}  // namespace platform

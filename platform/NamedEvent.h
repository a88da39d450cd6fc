#pragma once

#include <semaphore.h>

#include <cstdint>
#include <string>

namespace platform {

// An auto-reset event between processes, on a named POSIX semaphore: Set wakes one wait. The
// creator makes the name exclusively, for its own user only (mode 0600), and removes it when
// it closes; other processes open it by name.
class NamedEvent {
public:
    NamedEvent() = default;
    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    // Results as SharedMemory's (SharedObjectResult). A leftover of this user is replaced.
    int Create(const std::string& name);
    int Open(const std::string& name);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }

    bool Set();
    // Forgets a signal that nobody has waited for yet.
    void Reset();

    enum WaitResult { SIGNALLED = 0, TIMED_OUT = 1, WAIT_FAILED = 2 };
    // Waits until the event is set or `timeoutMs` have passed on the installed clock (the
    // wait itself sleeps in short real slices, so a test clock decides when time is up).
    WaitResult Wait(uint32_t timeoutMs);

private:
    sem_t* m_handle = nullptr;
    std::string m_name;  // set while this object is the creator
};

}  // namespace platform

/*
 * Gives processes a one-signal event on a named POSIX semaphore. Create makes the name
 * exclusively, replacing a leftover once, and records it so that Close also unlinks it; Open only
 * attaches, so its Close just closes the handle. Wait checks the installed clock after each short
 * real sleep.
 */
#include "platform/NamedEvent.h"

#include <fcntl.h>

#include <cerrno>
#include <ctime>

#include "platform/Clock.h"
#include "platform/SharedMemory.h"

namespace platform {

namespace {

// The longest real sleep between two looks at the installed clock.
constexpr long kWaitSliceNs = 5 * 1000 * 1000;

// sem_timedwait takes an absolute CLOCK_REALTIME time; an overflowing nanosecond field carries
// over, e.g. 998,000,000 + 5,000,000 becomes 3,000,000 and one more second.
timespec SliceDeadline() {
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_nsec += kWaitSliceNs;
    if (deadline.tv_nsec >= 1000 * 1000 * 1000) {
        deadline.tv_nsec -= 1000 * 1000 * 1000;
        ++deadline.tv_sec;
    }
    return deadline;
}

}  // namespace

NamedEvent::~NamedEvent() {
    Close();
}

int NamedEvent::Create(const std::string& name) {
    Close();
    if (!IsSharedObjectName(name)) {
        return SHARED_BAD_NAME;
    }
    const std::string path = "/" + name;
    sem_t* handle = sem_open(path.c_str(), O_CREAT | O_EXCL, 0600, 0);
    if (handle == SEM_FAILED && errno == EEXIST) {
        // If another process creates the name between this unlink and the next open, O_EXCL fails
        // with EEXIST and Create answers SHARED_EXISTS.
        if (sem_unlink(path.c_str()) != 0) {
            return SHARED_EXISTS;
        }
        handle = sem_open(path.c_str(), O_CREAT | O_EXCL, 0600, 0);
    }
    if (handle == SEM_FAILED) {
        return errno == EEXIST ? SHARED_EXISTS : SHARED_REFUSED;
    }
    m_handle = handle;
    m_name = path;
    return SHARED_OK;
}

int NamedEvent::Open(const std::string& name) {
    Close();
    if (!IsSharedObjectName(name)) {
        return SHARED_BAD_NAME;
    }
    const std::string path = "/" + name;
    sem_t* handle = sem_open(path.c_str(), 0);
    if (handle == SEM_FAILED) {
        return SHARED_REFUSED;
    }
    m_handle = handle;
    return SHARED_OK;
}

void NamedEvent::Close() {
    if (m_handle != nullptr) {
        sem_close(m_handle);
        m_handle = nullptr;
    }
    if (!m_name.empty()) {
        sem_unlink(m_name.c_str());
        m_name.clear();
    }
}

bool NamedEvent::Set() {
    if (m_handle == nullptr) {
        return false;
    }
    // An event holds one signal at most: a second Set before the wait adds nothing.
    int value = 0;
    if (sem_getvalue(m_handle, &value) == 0 && value > 0) {
        return true;
    }
    return sem_post(m_handle) == 0;
}

void NamedEvent::Reset() {
    if (m_handle != nullptr) {
        // Takes every pending count, not just one, so the next Wait blocks.
        while (sem_trywait(m_handle) == 0) {
        }
    }
}

NamedEvent::WaitResult NamedEvent::Wait(uint32_t timeoutMs) {
    if (m_handle == nullptr) {
        return WAIT_FAILED;
    }
    const uint32_t start = NowMs();
    for (;;) {
        const timespec deadline = SliceDeadline();
        if (sem_timedwait(m_handle, &deadline) == 0) {
            return SIGNALLED;
        }
        // A timeout or an interrupted sleep only ends the slice; the installed clock decides
        // whether time is up.
        if (errno != ETIMEDOUT && errno != EINTR) {
            return WAIT_FAILED;
        }
        // Unsigned subtraction stays right across a wrap of NowMs: start 4294967290 and now 5 give
        // 11.
        if (NowMs() - start >= timeoutMs) {
            return TIMED_OUT;
        }
    }
}

}  // namespace platform

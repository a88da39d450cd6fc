#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Another reader of a file holding its exclusive lock, as anyone who can open the file can:
// opened for reading only. A watchdog lets go after `limit`, so that code which waits for
// the lock without end finishes late (and its test fails) instead of hanging the suite.
class FileLockHolder {
public:
    FileLockHolder(const std::string& native, std::chrono::milliseconds limit)
        : m_handle(open(native.c_str(), O_RDONLY | O_CLOEXEC)) {
        m_held = m_handle >= 0 && flock(m_handle, LOCK_EX | LOCK_NB) == 0;
        m_watchdog = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, limit, [this] { return m_done; });
            ReleaseLocked();
        });
    }
    ~FileLockHolder() {
        Release();
        m_watchdog.join();
        if (m_handle >= 0) close(m_handle);
    }
    FileLockHolder(const FileLockHolder&) = delete;
    FileLockHolder& operator=(const FileLockHolder&) = delete;

    bool Held() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
            ReleaseLocked();
        }
        m_wake.notify_all();
    }

private:
    void ReleaseLocked() {
        if (m_held) flock(m_handle, LOCK_UN);
        m_held = false;
    }

    int m_handle;
    bool m_held = false;
    bool m_done = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_watchdog;
};

#pragma once

#include <string>
#include <thread>

namespace platform {

// One running copy of the program per user: an exclusive flock on "<folder>/<name>.lock".
// The holder also listens on "<folder>/<name>.sock" (a local datagram socket) so that a later
// start can ask it to come to the front. The folder is the user's runtime folder unless given.
// A forked copy of the process (libraries fork helpers that need not exec at once: the video
// library's start of a session bus does) neither holds the lock nor takes the requests: it
// could outlive the holder and keep every start out.
class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    enum Result { ACQUIRED = 0, HELD_ELSEWHERE = 1, NO_LOCK_FILE = 2 };

    // ACQUIRED: this object now holds the lock, and a thread of its own hands every request
    // that arrives to the front-request handler (below). HELD_ELSEWHERE: another holder exists.
    // NO_LOCK_FILE: no lock could be had, or the lock file at its place is a link or another
    // user's (which never counts as held).
    int Acquire(const std::string& name, const std::string& folder = std::string());
    void Release();
    bool IsHeld() const { return m_lockFd >= 0; }

private:
    void Listen();

    int m_lockFd = -1;
    int m_socketFd = -1;
    int m_socketSlot = -1;        // where an end that runs no destructor finds the socket file
    int m_wakeFds[2] = {-1, -1};  // a byte written ends the listener
    std::string m_socketPath;
    std::thread m_listener;
};

// Asks the holder of the lock `name` to bring its window forward and waits a moment for its
// answer.
enum FrontAnswer { FRONT_SHOWN = 0, FRONT_NO_ANSWER = 1, FRONT_NOTHING_TO_SHOW = 2 };
int RequestFront(const std::string& name, const std::string& folder = std::string());

// The process's answer to a come-to-front request: called on the listener thread of a lock
// this process holds, once for every request received; true when a window was asked forward.
// Null (the start) answers that there is nothing to show. The handler must not release the
// lock.
void SetFrontRequestHandler(bool (*handler)());

// For an end of the process that runs no destructor: removes the socket file of every lock the
// process holds (the locks themselves go with the process). Async-signal-safe.
void RemoveHeldSockets();

// The per-user folder for lock files, one that no other user can write into: $XDG_RUNTIME_DIR,
// else the user's state folder, else "scoredrill-<uid>" in the temporary folder ($TMPDIR or
// /tmp), made owner-only. Empty when none of them is such a folder (there is then no lock).
std::string InstanceLockFolder();

}  // namespace platform

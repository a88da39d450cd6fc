#include "tests/online/StalledSync.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

struct Stall {
    std::mutex mutex;
    std::condition_variable changed;
    // Looked at before the mutex is taken, so that a sync while no stall is armed takes no
    // lock: a child forked while another thread synced would find it held.
    std::atomic<bool> armed{false};
    bool held = false;
    bool released = false;
    std::chrono::milliseconds length{0};
};

// Never destroyed: a sync may come from a thread that outlives the program's statics. Made
// before main, not on first use: a child forked while a thread made it would wait for ever
// for that thread to finish.
Stall* const theStall = new Stall;

Stall& TheStall() {
    return *theStall;
}

}  // namespace

// Calls from this program's code come here instead of the C library's.
extern "C" int fdatasync(int handle) {
    Stall& stall = TheStall();
    if (stall.armed.load()) {
        std::unique_lock<std::mutex> lock(stall.mutex);
        if (stall.armed.load()) {
            stall.armed = false;
            stall.held = true;
            stall.changed.notify_all();
            stall.changed.wait_for(lock, stall.length, [&stall] { return stall.released; });
        }
    }
    return static_cast<int>(syscall(SYS_fdatasync, handle));
}

StalledSync::StalledSync(std::chrono::milliseconds stall) {
    Stall& state = TheStall();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.armed = true;
    state.held = false;
    state.released = false;
    state.length = stall;
}

StalledSync::~StalledSync() {
    Release();
    Stall& state = TheStall();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.armed = false;
}

bool StalledSync::WaitUntilHeld(std::chrono::milliseconds limit) {
    Stall& state = TheStall();
    std::unique_lock<std::mutex> lock(state.mutex);
    return state.changed.wait_for(lock, limit, [&state] { return state.held; });
}

void StalledSync::Release() {
    Stall& state = TheStall();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.released = true;
    }
    state.changed.notify_all();
}

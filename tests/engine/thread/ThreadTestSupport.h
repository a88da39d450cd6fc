#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/thread/WorkerThread.h"

inline long long ElapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 since)
        .count();
}

// Polls until the condition holds or about five seconds have passed.
template <class Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Loops in short sleeps until a stop is requested.
class LoopThread : public CWorkerThread {
public:
    ~LoopThread() override { Stop(); }
    std::atomic<int> runs{0};
    std::atomic<bool> ended{false};

protected:
    void ThreadMain() override {
        ++runs;
        ended = false;
        while (IsStopNotRequested()) {
            Wait(5);
        }
        ended = true;
    }
};

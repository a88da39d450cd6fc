#pragma once

#include <chrono>
#include <thread>

// Polls `done` every `step` until it holds, at most `limit`: false when it never did, so that
// the row that waited fails and the suite goes on.
template <typename Done>
bool WaitUntil(Done done, std::chrono::milliseconds limit,
               std::chrono::milliseconds step = std::chrono::milliseconds(1)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

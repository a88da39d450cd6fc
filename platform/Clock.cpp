/*
 * Implements a steady system clock and a clock driven by hand, and switches between them through
 * an atomic pointer that SetClock stores and GetClock reads on each query.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {

SystemClock systemClock;
std::atomic<Clock*> installedClock{nullptr};

}  // namespace

uint32_t SystemClock::NowMs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The count is cut to 32 bits, so it wraps about every 49.7 days; only differences stay
    // meaningful.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void SystemClock::SleepMs(uint32_t ms) {
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ManualClock::SleepMs(uint32_t ms) {
    // A sleep only moves the time on, so loops bounded by this clock end without real waiting.
    m_now.fetch_add(ms);
    m_slept.fetch_add(ms);
    m_lastSleep.store(ms);
    m_sleepCalls.fetch_add(1);
}

Clock& GetClock() {
    Clock* clock = installedClock.load();
    return clock != nullptr ? *clock : systemClock;
}

void SetClock(Clock* clock) {
    installedClock.store(clock);
}

}  // namespace platform

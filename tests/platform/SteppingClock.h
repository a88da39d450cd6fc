#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Clock.h"

// A test clock that moves on by `step` milliseconds each time it is read, and by the time
// asked for when slept on: code that waits by the clock in real slices sees time pass at
// once, so no test sleeps for a time-out.
class SteppingClock final : public platform::Clock {
public:
    SteppingClock(uint32_t start, uint32_t step) : m_now(start), m_step(step) {}
    uint32_t NowMs() override { return m_now.fetch_add(m_step); }
    void SleepMs(uint32_t ms) override { m_now.fetch_add(ms); }
    uint32_t Peek() const { return m_now.load(); }

private:
    std::atomic<uint32_t> m_now;
    uint32_t m_step;
};

// Installs a clock for the life of the object.
class InstalledClock {
public:
    explicit InstalledClock(platform::Clock& clock) { platform::SetClock(&clock); }
    ~InstalledClock() { platform::SetClock(nullptr); }
    InstalledClock(const InstalledClock&) = delete;
    InstalledClock& operator=(const InstalledClock&) = delete;
};

#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// Millisecond clock and sleep. The engine reads time only through the clock installed here,
// so tests can swap in a clock they drive by hand.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary origin; wraps like a 32-bit tick counter.
    virtual uint32_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// Steady wall time and a real sleep.
class SystemClock final : public Clock {
public:
    uint32_t NowMs() override;
    void SleepMs(uint32_t ms) override;
};

// A clock that moves only when told to; sleeping advances it by the time asked for.
// Safe to read from several threads.
class ManualClock final : public Clock {
public:
    explicit ManualClock(uint32_t start = 0) : m_now(start) {}
    uint32_t NowMs() override { return m_now.load(); }
    void SleepMs(uint32_t ms) override;
    void Advance(uint32_t ms) { m_now.fetch_add(ms); }
    void Set(uint32_t ms) { m_now.store(ms); }
    // Sum of every sleep asked for, and the length of the last one.
    uint32_t TotalSlept() const { return m_slept.load(); }
    uint32_t LastSleep() const { return m_lastSleep.load(); }
    uint32_t SleepCalls() const { return m_sleepCalls.load(); }

private:
    std::atomic<uint32_t> m_now;
    std::atomic<uint32_t> m_slept{0};
    std::atomic<uint32_t> m_lastSleep{0};
    std::atomic<uint32_t> m_sleepCalls{0};
};

// The clock in use; a SystemClock unless one was installed.
Clock& GetClock();
// Installs a clock (nullptr restores the system clock). The caller keeps it alive while installed.
void SetClock(Clock* clock);

inline uint32_t NowMs() {
    return GetClock().NowMs();
}
inline void SleepMs(uint32_t ms) {
    GetClock().SleepMs(ms);
}

}  // namespace platform

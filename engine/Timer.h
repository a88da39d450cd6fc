#pragma once

#include <cstdint>

// Elapsed milliseconds since a start, with pausing. Time comes from the platform clock, so
// tests can drive it by hand.
class CTimer {
public:
    CTimer();
    virtual ~CTimer() = default;

    virtual void Reset();
    // Milliseconds since the start, not counting paused time.
    virtual uint32_t Get();
    // Moves the start so that Get returns ms.
    virtual void Set(uint32_t ms);
    // Pauses nest; each Pause needs one Restart.
    virtual void Pause();
    virtual void Restart();

private:
    uint32_t m_start;
    uint32_t m_pausedAt = 0;
    int32_t m_pauseCount = 0;
};

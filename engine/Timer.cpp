/*
 * Measures elapsed milliseconds against the platform clock. A pause freezes the reading at the
 * pause time, and the last matching Restart moves the start forward by the paused span.
 */
#include "engine/Timer.h"

#include "platform/Clock.h"

CTimer::CTimer() : m_start(platform::NowMs()) {}

void CTimer::Reset() {
    m_start = platform::NowMs();
    m_pauseCount = 0;
}

uint32_t CTimer::Get() {
    if (m_pauseCount > 0) return m_pausedAt - m_start;
    return platform::NowMs() - m_start;
}

void CTimer::Set(uint32_t ms) {
    m_start = (m_pauseCount > 0 ? m_pausedAt : platform::NowMs()) - ms;
}

void CTimer::Pause() {
    if (m_pauseCount++ == 0) m_pausedAt = platform::NowMs();
}

void CTimer::Restart() {
    // Unsigned subtraction wraps, so this shift stays correct across a clock rollover.
    if (--m_pauseCount == 0) m_start += platform::NowMs() - m_pausedAt;
}

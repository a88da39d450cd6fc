/*
 * Paces a frame loop in whole milliseconds, keeping the fraction in 1/65536 ms units so frame
 * lengths average to the set rate. WaitFrame stamps each frame into the ring read by
 * GetMeasuredFps, sleeps off an early frame, and carries lateness into the next frame's start.
 * SetFps restarts all counters.
 */
#include "engine/FrameTimer.h"

#include "platform/Clock.h"

namespace {

// A delay this long is a stall, not lateness: pacing restarts from now instead of catching up.
constexpr uint32_t kStallMs = 250;

}  // namespace

CFrameTimer::CFrameTimer() {
    Reset();
}

uint32_t CFrameTimer::SetFps(uint32_t n) {
    Reset();
    ClearWorkTime();
    m_frameCount = 0;
    m_ringCounter = 0;
    m_fps = n;
    if (n == 0) return 0;
    m_accumulator = 0;
    // At 60 fps this is 1092266, about 16.667 ms.
    m_interval = 65536000u / n;
    return m_interval;
}

void CFrameTimer::Reset() {
    m_frameStart = m_timer.Get();
    m_late = false;
    m_skipCountLast = 0;
    m_skipCounter = 0;
}

uint32_t CFrameTimer::GetMeasuredFps() {
    if (m_ringCounter < 16) return 0;
    const uint32_t newest = m_frameRing[(m_ringCounter - 1) % kRing];
    uint32_t span;
    uint32_t frames;
    if (m_ringCounter < 32) {
        span = newest - m_frameRing[(m_ringCounter - 16) % kRing];
        frames = 15;
    } else {
        span = newest - m_frameRing[m_ringCounter % kRing];
        frames = 31;
    }
    if (span == 0) return 0;
    // Adding half the span rounds: 15 frames over 250 ms give (125 + 15000) / 250 = 60.
    return (span / 2 + frames * 1000) / span;
}

uint32_t CFrameTimer::GetIdlePercent() {
    if (m_ringCounter < 16) return 0;
    uint32_t work = 0;
    for (int i = 0; i < 16; ++i) work += m_workRing[i];
    return 100 - work * m_fps / 160;
}

void CFrameTimer::WaitFrame() {
    const uint32_t now = m_timer.Get();
    if (m_fps != 0 && m_frameCount % m_fps == 0) {
        m_skipCountLast = m_skipCounter;
        m_skipCounter = 0;
    }
    m_frameRing[m_ringCounter % kRing] = now;
    if (++m_ringCounter == 64) m_ringCounter = 32;
    ++m_frameCount;
    uint32_t& work = m_workRing[m_ringCounter % kRing];
    if (m_fps == 0) {
        work = 0;
        return;
    }
    // At 60 fps the targets run 16, 17, 16 ms as the carried remainder grows and spills over.
    m_accumulator = m_interval + (m_accumulator % 65536);
    const uint32_t target = m_accumulator / 65536;
    const uint32_t elapsed = now - m_frameStart;
    if (elapsed < target) {
        m_workTotal += elapsed;
        work = elapsed;
        m_late = false;
        platform::SleepMs(target - elapsed);
        // Advancing by the target rather than to now keeps sleep overshoot from accumulating.
        m_frameStart += target;
        return;
    }
    uint32_t behind = elapsed - target;
    if (behind >= kStallMs) behind = 0;
    m_late = behind >= 3 * target;
    if (m_late) ++m_skipCounter;
    m_frameStart = now - behind;
    work = 0;
}

#pragma once

#include <cstdint>

#include "engine/Timer.h"

// Paces the per-frame loop: sleeps away the rest of each frame at a set rate, carrying the
// fraction of a millisecond from frame to frame, and records late frames.
class CFrameTimer {
public:
    CFrameTimer();
    virtual ~CFrameTimer() = default;

    // Starts pacing at n frames per second (0: no pacing); returns the frame interval in
    // 1/65536 ms, or 0 for n = 0.
    virtual uint32_t SetFps(uint32_t n);
    virtual uint32_t GetFps() { return m_fps; }
    // Frames per second over the last 16 or 32 frames; 0 until 16 frames were timed.
    virtual uint32_t GetMeasuredFps();
    // Share of the frame time not spent working, over the last 16 frames; 0 until then.
    virtual uint32_t GetIdlePercent();
    // Late frames in the last completed second.
    virtual uint32_t GetSkipCount() { return m_skipCountLast; }
    virtual void Reset();
    // Called once per frame after the frame's work.
    virtual void WaitFrame();
    // The last frame ended three or more frame intervals late.
    virtual bool IsLate() { return m_late; }
    virtual void ClearWorkTime() { m_workTotal = 0; }
    virtual uint32_t GetWorkTime() { return m_workTotal; }
    virtual void ClearFrameCount() { m_frameCount = 0; }
    virtual uint32_t GetFrameCount() { return m_frameCount; }

private:
    static constexpr int kRing = 32;

    uint32_t m_fps = 60;
    uint32_t m_interval = 65536000u / 60;  // 1/65536 ms
    uint32_t m_frameStart = 0;
    uint32_t m_accumulator = 0;
    uint32_t m_workTotal = 0;
    uint32_t m_frameRing[kRing] = {};
    uint32_t m_workRing[kRing] = {};
    // Counts 0..63, then cycles 32..63: 32 or more means both rings are full.
    uint32_t m_ringCounter = 0;
    uint32_t m_frameCount = 0;
    bool m_late = false;
    uint32_t m_skipCountLast = 0;
    uint32_t m_skipCounter = 0;
    CTimer m_timer;
};

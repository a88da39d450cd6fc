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
  virtual uint32_t GetFps() { return fps_; }
  // Frames per second over the last 16 or 32 frames; 0 until 16 frames were timed.
  virtual uint32_t GetMeasuredFps();
  // Share of the frame time not spent working, over the last 16 frames; 0 until then.
  virtual uint32_t GetIdlePercent();
  // Late frames in the last completed second.
  virtual uint32_t GetSkipCount() { return skipCountLast_; }
  virtual void Reset();
  // Called once per frame after the frame's work.
  virtual void WaitFrame();
  // The last frame ended three or more frame intervals late.
  virtual bool IsLate() { return late_; }
  virtual void ClearWorkTime() { workTotal_ = 0; }
  virtual uint32_t GetWorkTime() { return workTotal_; }
  virtual void ClearFrameCount() { frameCount_ = 0; }
  virtual uint32_t GetFrameCount() { return frameCount_; }

 private:
  static constexpr int kRing = 32;

  uint32_t fps_ = 60;
  uint32_t interval_ = 65536000u / 60;  // 1/65536 ms
  uint32_t frameStart_ = 0;
  uint32_t accumulator_ = 0;
  uint32_t workTotal_ = 0;
  uint32_t frameRing_[kRing] = {};
  uint32_t workRing_[kRing] = {};
  // Counts 0..63, then cycles 32..63: 32 or more means both rings are full.
  uint32_t ringCounter_ = 0;
  uint32_t frameCount_ = 0;
  bool late_ = false;
  uint32_t skipCountLast_ = 0;
  uint32_t skipCounter_ = 0;
  CTimer timer_;
};

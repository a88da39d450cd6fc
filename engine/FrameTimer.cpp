#include "engine/FrameTimer.h"

#include "platform/Clock.h"

namespace {

// A delay this long is a stall, not lateness: pacing restarts from now instead of catching up.
constexpr uint32_t kStallMs = 250;

}  // namespace

CFrameTimer::CFrameTimer() { Reset(); }

uint32_t CFrameTimer::SetFps(uint32_t n) {
  Reset();
  ClearWorkTime();
  frameCount_ = 0;
  ringCounter_ = 0;
  fps_ = n;
  if (n == 0) return 0;
  accumulator_ = 0;
  interval_ = 65536000u / n;
  return interval_;
}

void CFrameTimer::Reset() {
  frameStart_ = timer_.Get();
  late_ = false;
  skipCountLast_ = 0;
  skipCounter_ = 0;
}

uint32_t CFrameTimer::GetMeasuredFps() {
  if (ringCounter_ < 16) return 0;
  const uint32_t newest = frameRing_[(ringCounter_ - 1) % kRing];
  uint32_t span;
  uint32_t frames;
  if (ringCounter_ < 32) {
    span = newest - frameRing_[(ringCounter_ - 16) % kRing];
    frames = 15;
  } else {
    span = newest - frameRing_[ringCounter_ % kRing];
    frames = 31;
  }
  if (span == 0) return 0;
  return (span / 2 + frames * 1000) / span;
}

uint32_t CFrameTimer::GetIdlePercent() {
  if (ringCounter_ < 16) return 0;
  uint32_t work = 0;
  for (int i = 0; i < 16; ++i) work += workRing_[i];
  return 100 - work * fps_ / 160;
}

void CFrameTimer::WaitFrame() {
  const uint32_t now = timer_.Get();
  if (fps_ != 0 && frameCount_ % fps_ == 0) {
    skipCountLast_ = skipCounter_;
    skipCounter_ = 0;
  }
  frameRing_[ringCounter_ % kRing] = now;
  if (++ringCounter_ == 64) ringCounter_ = 32;
  ++frameCount_;
  uint32_t& work = workRing_[ringCounter_ % kRing];
  if (fps_ == 0) {
    work = 0;
    return;
  }
  accumulator_ = interval_ + (accumulator_ % 65536);
  const uint32_t target = accumulator_ / 65536;
  const uint32_t elapsed = now - frameStart_;
  if (elapsed < target) {
    workTotal_ += elapsed;
    work = elapsed;
    late_ = false;
    platform::SleepMs(target - elapsed);
    frameStart_ += target;
    return;
  }
  uint32_t behind = elapsed - target;
  if (behind >= kStallMs) behind = 0;
  late_ = behind >= 3 * target;
  if (late_) ++skipCounter_;
  frameStart_ = now - behind;
  work = 0;
}

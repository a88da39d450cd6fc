#include "engine/Timer.h"

#include "platform/Clock.h"

CTimer::CTimer() : start_(platform::NowMs()) {}

void CTimer::Reset() {
  start_ = platform::NowMs();
  pauseCount_ = 0;
}

uint32_t CTimer::Get() {
  if (pauseCount_ > 0) return pausedAt_ - start_;
  return platform::NowMs() - start_;
}

void CTimer::Set(uint32_t ms) { start_ = (pauseCount_ > 0 ? pausedAt_ : platform::NowMs()) - ms; }

void CTimer::Pause() {
  if (pauseCount_++ == 0) pausedAt_ = platform::NowMs();
}

void CTimer::Restart() {
  if (--pauseCount_ == 0) start_ += platform::NowMs() - pausedAt_;
}

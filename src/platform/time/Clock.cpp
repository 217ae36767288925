#include "platform/time/Clock.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace kp {

void Clock::SetTimeScale(float scale) {
  if (!std::isfinite(scale) || scale < 0) {
    LogWarning("time scale {} refused; keeping {}", scale, timeScale_);
    return;
  }
  timeScale_ = scale;
}

void Clock::SetFixedDeltaTime(float step) {
  if (!std::isfinite(step) || step <= 0) {
    LogWarning("fixed step {} refused; keeping {}", step, fixedDeltaTime_);
    return;
  }
  fixedDeltaTime_ = step;
}

void Clock::SetMaximumDeltaTime(float seconds) {
  if (std::isfinite(seconds) && seconds > 0) maximumDeltaTime_ = seconds;
}

void Clock::BeginFrame(float unscaledDelta) {
  if (!std::isfinite(unscaledDelta) || unscaledDelta < 0) unscaledDelta = 0;
  ++frameCount_;
  unscaledDeltaTime_ = unscaledDelta;
  unscaledTime_ += unscaledDelta;
  deltaTime_ = std::min(unscaledDelta, maximumDeltaTime_) * timeScale_;
  time_ += deltaTime_;
  accumulator_ += deltaTime_;
  // Never catch up more than one capped frame's worth of steps.
  accumulator_ = std::min(accumulator_, static_cast<double>(maximumDeltaTime_));
}

bool Clock::BeginFixedStep() {
  // A small tolerance so that 1/60 s frames with a 0.02 s step do not drift by float error.
  if (accumulator_ + 1e-7 < fixedDeltaTime_) return false;
  accumulator_ -= fixedDeltaTime_;
  if (accumulator_ < 0) accumulator_ = 0;
  fixedTime_ += fixedDeltaTime_;
  inFixedStep_ = true;
  return true;
}

void Clock::EndFixedStep() { inFixedStep_ = false; }

}  // namespace kp

#pragma once

#include <cstdint>

namespace kp {

// The engine clock. Scaled time runs at timeScale; unscaled (real) time does
// not. Fixed steps are driven by accumulated *scaled* time, so there are none
// at time scale 0, and inside a fixed step deltaTime() reads the fixed step.
// The engine advances it; tests and headless runs feed a fixed 1/60 s.
class Clock {
 public:
  // Seconds.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  float timeScale() const { return timeScale_; }
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  double unscaledTime() const { return unscaledTime_; }
  double fixedTime() const { return fixedTime_; }
  double timeSinceLevelLoad() const { return time() - levelLoadTime_; }
  int64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }
  // Upper bound of one frame's scaled delta; fixed steps never catch up more.
  float maximumDeltaTime() const { return maximumDeltaTime_; }

  // Negative or non-finite values are refused with a warning.
  void SetTimeScale(float scale);
  // Typical values 0.02 and 0.01; non-positive values are refused with a warning.
  void SetFixedDeltaTime(float step);
  void SetMaximumDeltaTime(float seconds);

  // --- Driven by the engine's frame loop only. ---
  void BeginFrame(float unscaledDelta);
  // True while another fixed step is due this frame; enters that step.
  bool BeginFixedStep();
  void EndFixedStep();
  void MarkLevelLoaded() { levelLoadTime_ = time_; }

 private:
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float fixedDeltaTime_ = 0.02f;
  float timeScale_ = 1;
  float maximumDeltaTime_ = 1.0f / 3.0f;
  double time_ = 0;
  double unscaledTime_ = 0;
  double fixedTime_ = 0;
  double levelLoadTime_ = 0;
  double accumulator_ = 0;
  int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace kp

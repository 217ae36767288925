#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/scene/Scene.h"

namespace kp {

// Drives an engine headless at a fixed frame time for tests and tools: in-memory
// prefs, a seeded random source, 1/60 s per frame.
class Harness {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit Harness(uint64_t seed = 1) : engine_(std::make_unique<Engine>(seed)) {}

  Engine& engine() { return *engine_; }
  Scene& scene() { return engine_->scene(); }
  SceneObject* Create(std::string name, Transform* parent = nullptr) { return scene().CreateObject(std::move(name), parent); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->Frame(frameTime);
  }
  // Frames until at least `seconds` of unscaled time have passed.
  void RunSeconds(double seconds) {
    const double end = engine_->time().unscaledTime() + seconds - 1e-9;
    while (engine_->time().unscaledTime() < end) engine_->Frame(frameTime);
  }
  // Frames until `condition` holds (checked before each frame and after the
  // last one). False when `timeoutSeconds` of unscaled time ran out first.
  bool RunUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    const double end = engine_->time().unscaledTime() + timeoutSeconds;
    while (!condition()) {
      if (engine_->time().unscaledTime() >= end) return false;
      engine_->Frame(frameTime);
    }
    return true;
  }

  float frameTime = kFrame;

 private:
  std::unique_ptr<Engine> engine_;
};

}  // namespace kp

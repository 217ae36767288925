#pragma once

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/ValueTweens.h"

namespace kp {

// Drives the manager directly: one "frame" is Update then LateUpdate with the
// same scaled and real delta. 1/64 s steps keep every sum exact in binary, so
// times land on loop and callback boundaries without rounding.
class TweenFixture : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.0f / 64.0f;

  Engine engine;
  TweenManager& tweens = engine.tweens();
  float value = 0;

  // A linear float tween of `value`.
  Tween ValueTo(float end, float duration) {
    return TweenTo(tweens, [this] { return value; }, [this](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear);
  }

  void Run(float seconds, float step = kStep) {
    for (float t = 0; t < seconds - step * 0.5f; t += step) {
      tweens.Update(step, step);
      tweens.LateUpdate(step, step);
    }
  }

  Transform& MakeTransform(const char* name = "Cube") { return *engine.scene().CreateObject(name)->transform(); }
};

// Rotation equality up to `degrees`.
inline ::testing::AssertionResult SameRotation(Quat a, Quat b, float degrees = 0.05f) {
  const float angle = Quat::Angle(a, b);
  if (angle <= degrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " and " << b << " differ by " << angle << " degrees";
}

inline ::testing::AssertionResult Near(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
  if (Vec3::Distance(a, b) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " is not within " << tolerance << " of " << b;
}

}  // namespace kp

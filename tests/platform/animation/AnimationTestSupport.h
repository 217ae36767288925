#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/animation/AnimatedProperties.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"

namespace kp::animtest {

inline void ExpectNear(Vec3 actual, Vec3 expected, float eps = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

// A clip moving one property linearly from `from` to `to` over `length` seconds.
inline AnimationClip Ramp(std::string name, std::string path, std::string property, float from, float to,
                          float length = 1, bool loop = false) {
  AnimationClip clip;
  clip.name = std::move(name);
  clip.loop = loop;
  clip.SetCurve(std::move(path), std::move(property), AnimationCurve::Linear(0, from, length, to));
  return clip;
}

// A clip holding one property at `value` for `length` seconds.
inline AnimationClip Hold(std::string name, std::string path, std::string property, float value, float length = 1,
                          bool loop = false) {
  AnimationClip clip;
  clip.name = std::move(name);
  clip.length = length;
  clip.loop = loop;
  clip.SetCurve(std::move(path), std::move(property), AnimationCurve::Constant(0, length, value));
  return clip;
}

// A component offering two animatable floats, standing in for a material or a UI image.
class GlowProperties : public Component, public AnimatedProperties {
 public:
  float grayscale = 1;
  float alpha = 1;

  int FindAnimatedFloat(std::string_view property) const override {
    if (property == "_Grayscale") return 0;
    if (property == "color.a") return 1;
    return -1;
  }
  float GetAnimatedFloat(int id) const override { return id == 0 ? grayscale : alpha; }
  void SetAnimatedFloat(int id, float value) override { (id == 0 ? grayscale : alpha) = value; }
};

}  // namespace kp::animtest

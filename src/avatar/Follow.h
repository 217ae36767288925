#pragma once

#include <array>
#include <cstdint>

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"
#include "platform/tween/Tween.h"

namespace kp {

class Transform;

// Places and turns its object relative to a target with critically damped
// smoothing of the position and of each Euler angle, plus a decaying shake.
// Runs after every Update (LateUpdate).
class Follow : public Component {
 public:
  enum class PositionMode : std::int32_t { worldMode = 0, localMode = 1, manualMode = 2, None = 3 };
  enum class RotationMode : std::int32_t { inheritMode = 0, manualMode = 1, lookAtMode = 2, None = 3 };
  friend constexpr std::array<EnumName<PositionMode>, 4> EnumNames(PositionMode) {
    return {{{"worldMode", PositionMode::worldMode},
             {"localMode", PositionMode::localMode},
             {"manualMode", PositionMode::manualMode},
             {"None", PositionMode::None}}};
  }
  friend constexpr std::array<EnumName<RotationMode>, 4> EnumNames(RotationMode) {
    return {{{"inheritMode", RotationMode::inheritMode},
             {"manualMode", RotationMode::manualMode},
             {"lookAtMode", RotationMode::lookAtMode},
             {"None", RotationMode::None}}};
  }

  PositionMode positionMode = PositionMode::worldMode;
  RotationMode rotationMode = RotationMode::inheritMode;
  Vec3 positionOffset;
  Vec3 eulerOffset;  // degrees, added to the desired angles
  Vec3 targetPosition;
  Vec3 targetEulerRotation;
  float positionSmoothDamp = 0.1f;  // s; 0 snaps
  float rotationSmoothDamp = 0.1f;  // s; 0 snaps (inherit mode)
  float rotationSmoothDampMaxSpeed = 1e9f;  // degrees per second
  Handle<Transform> target;
  Vec3 vel;
  Vec3 shakeVector;
  float refEulerX = 0, refEulerY = 0, refEulerZ = 0;

  void FollowPosition();
  void FollowRotation();
  // Places and turns at once, without smoothing or shake.
  void ForceUpdate();
  // A shake of `strength` units in the x-y plane over `time` s after `delay` s.
  void Shake(float strength, float time, int vibro, float delay);

  void LateUpdate() override;

  static void Describe(FieldList<Follow>& f);

 private:
  Tween shakeTween_;
};

}  // namespace kp

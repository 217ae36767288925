#include "avatar/Follow.h"

#include <cmath>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/ValueTweens.h"

namespace kp {

namespace {

// Shake turns head back within this many degrees of the way they came.
constexpr float kShakeRandomness = 90;

bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vec3 LookAtAngles(Vec3 from, Vec3 to) {
  return Quat::LookRotation((to - from).normalized(), Vec3::up).eulerAngles();
}

}  // namespace

void Follow::Describe(FieldList<Follow>& f) {
  f.Field("positionMode", &Follow::positionMode)
      .Field("rotationMode", &Follow::rotationMode)
      .Field("positionOffset", &Follow::positionOffset)
      .Field("eulerOffset", &Follow::eulerOffset)
      .Field("targetPosition", &Follow::targetPosition)
      .Field("targetEulerRotation", &Follow::targetEulerRotation)
      .Field("positionSmoothDamp", &Follow::positionSmoothDamp)
      .Field("rotationSmoothDamp", &Follow::rotationSmoothDamp)
      .Field("rotationSmoothDampMaxSpeed", &Follow::rotationSmoothDampMaxSpeed)
      .Field("target", &Follow::target);
}

void Follow::LateUpdate() {
  FollowPosition();
  FollowRotation();
}

void Follow::FollowPosition() {
  Transform* own = transform();
  Transform* followed = target.get();
  Vec3 desired;
  switch (positionMode) {
    case PositionMode::worldMode:
      if (!followed) return;
      desired = followed->position() + positionOffset;
      break;
    case PositionMode::localMode:
      if (!followed) return;
      desired = followed->TransformPoint(positionOffset);
      break;
    case PositionMode::manualMode:
      desired = targetPosition + positionOffset;
      break;
    case PositionMode::None:
      return;
  }
  Vec3 next = desired;
  if (positionSmoothDamp != 0) {
    // Each axis on its own spring (not the vector spring, whose speed cap is shared).
    const Vec3 current = own->position();
    const float dt = time().deltaTime();
    next.x = Mathf::SmoothDamp(current.x, desired.x, vel.x, positionSmoothDamp, Mathf::Infinity, dt);
    next.y = Mathf::SmoothDamp(current.y, desired.y, vel.y, positionSmoothDamp, Mathf::Infinity, dt);
    next.z = Mathf::SmoothDamp(current.z, desired.z, vel.z, positionSmoothDamp, Mathf::Infinity, dt);
  }
  own->SetPosition(next + shakeVector);
}

void Follow::FollowRotation() {
  Transform* own = transform();
  Transform* followed = target.get();
  Vec3 desired;
  switch (rotationMode) {
    case RotationMode::lookAtMode:
      if (!followed) return;
      desired = LookAtAngles(own->position(), followed->position());
      break;
    case RotationMode::manualMode:
      desired = targetEulerRotation;
      break;
    case RotationMode::inheritMode:
      if (!followed) return;
      desired = followed->eulerAngles();
      if (rotationSmoothDamp == 0) {
        own->SetEulerAngles(desired + eulerOffset);
        return;
      }
      break;
    case RotationMode::None:
      return;
  }
  const Vec3 current = own->eulerAngles();
  const float dt = time().deltaTime();
  const float maxSpeed = rotationSmoothDampMaxSpeed;
  const Vec3 next{
      Mathf::SmoothDampAngle(current.x, desired.x + eulerOffset.x, refEulerX, rotationSmoothDamp, maxSpeed, dt),
      Mathf::SmoothDampAngle(current.y, desired.y + eulerOffset.y, refEulerY, rotationSmoothDamp, maxSpeed, dt),
      Mathf::SmoothDampAngle(current.z, desired.z + eulerOffset.z, refEulerZ, rotationSmoothDamp, maxSpeed, dt)};
  // A NaN in the wanted angles (a broken target or offset) would stick in the
  // rotation: keep the last one, and let the springs start again from rest.
  if (std::isnan(next.x) || std::isnan(next.y) || std::isnan(next.z)) {
    if (!std::isfinite(refEulerX)) refEulerX = 0;
    if (!std::isfinite(refEulerY)) refEulerY = 0;
    if (!std::isfinite(refEulerZ)) refEulerZ = 0;
    return;
  }
  own->SetEulerAngles(next);
}

void Follow::ForceUpdate() {
  Transform* own = transform();
  Transform* followed = target.get();

  // Position. A mode that needs a missing target leaves the position alone,
  // and so does None: "untouched" holds here too.
  std::optional<Vec3> position;
  switch (positionMode) {
    case PositionMode::worldMode:
      if (followed) position = followed->position() + positionOffset;
      break;
    case PositionMode::localMode:
      if (followed) position = followed->TransformPoint(positionOffset);
      break;
    case PositionMode::manualMode:
      // The avatar writes the wanted spot itself; the offset is for the per-frame step.
      position = targetPosition;
      break;
    case PositionMode::None:
      break;
  }
  if (position && IsFinite(*position)) own->SetPosition(*position);

  // Rotation, looking from the new position.
  std::optional<Quat> rotation;
  switch (rotationMode) {
    case RotationMode::lookAtMode:
      if (followed) rotation = Quat::Euler(LookAtAngles(own->position(), followed->position()) + eulerOffset);
      break;
    case RotationMode::manualMode:
      rotation = Quat::Euler(targetEulerRotation + eulerOffset);
      break;
    case RotationMode::inheritMode:
      if (followed) rotation = Quat::Euler(followed->eulerAngles() + eulerOffset);
      break;
    case RotationMode::None:
      rotation = Quat::identity;
      break;
  }
  if (rotation && std::isfinite(rotation->x) && std::isfinite(rotation->y) && std::isfinite(rotation->z) &&
      std::isfinite(rotation->w))
    own->SetRotation(*rotation);

  // The springs start from rest at the new place.
  vel = Vec3::zero;
  refEulerX = refEulerY = refEulerZ = 0;
}

void Follow::Shake(float strength, float time, int vibro, float delay) {
  shakeTween_.Kill();
  shakeVector = Vec3::zero;
  shakeTween_ = TweenShakeValue(
                    engine()->tweens(), [this] { return shakeVector; }, [this](Vec3 v) { shakeVector = v; }, time,
                    Vec3{strength, strength, strength}, vibro, kShakeRandomness, /*fadeOut=*/true,
                    /*xyPlaneOnly=*/true)
                    .SetDelay(delay)
                    .SetLink(this);
}

}  // namespace kp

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

// Where the position mode puts the object; none for None and for the modes
// that need a missing target. The per-frame step adds positionOffset in
// manual mode, ForceUpdate does not.
std::optional<Vec3> WantedPosition(const Follow& f, bool manualOffset) {
  const Transform* followed = f.target.get();
  switch (f.positionMode) {
    case Follow::PositionMode::worldMode:
      if (followed) return followed->position() + f.positionOffset;
      break;
    case Follow::PositionMode::localMode:
      if (followed) return followed->TransformPoint(f.positionOffset);
      break;
    case Follow::PositionMode::manualMode:
      return manualOffset ? f.targetPosition + f.positionOffset : f.targetPosition;
    case Follow::PositionMode::None:
      break;
  }
  return std::nullopt;
}

// The rotation mode's angles (degrees, before eulerOffset) seen from `from`;
// none for None and for the modes that need a missing target.
std::optional<Vec3> WantedAngles(const Follow& f, Vec3 from) {
  const Transform* followed = f.target.get();
  switch (f.rotationMode) {
    case Follow::RotationMode::lookAtMode:
      if (followed) return LookAtAngles(from, followed->position());
      break;
    case Follow::RotationMode::manualMode:
      return f.targetEulerRotation;
    case Follow::RotationMode::inheritMode:
      if (followed) return followed->eulerAngles();
      break;
    case Follow::RotationMode::None:
      break;
  }
  return std::nullopt;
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
  const std::optional<Vec3> wanted = WantedPosition(*this, /*manualOffset=*/true);
  if (!wanted) return;
  Transform* own = transform();
  const Vec3 desired = *wanted;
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
  const std::optional<Vec3> wanted = WantedAngles(*this, own->position());
  if (!wanted) return;
  const Vec3 desired = *wanted;
  if (rotationMode == RotationMode::inheritMode && rotationSmoothDamp == 0) {
    own->SetEulerAngles(desired + eulerOffset);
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
  // A position of mode None stays untouched here too.
  const std::optional<Vec3> position = WantedPosition(*this, /*manualOffset=*/false);
  if (position && IsFinite(*position)) own->SetPosition(*position);

  // Looking from the new position.
  std::optional<Quat> rotation;
  if (rotationMode == RotationMode::None) rotation = Quat::identity;
  else if (const std::optional<Vec3> angles = WantedAngles(*this, own->position()))
    rotation = Quat::Euler(*angles + eulerOffset);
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

#pragma once

#include "platform/math/Vec3.h"

namespace kp {

class Collider;
class Rigidbody;
class Transform;

// One hit of a ray or sphere cast.
struct RaycastHit {
  // Where the ray (or the swept sphere) touched the collider's surface.
  Vec3 point;
  // Surface normal at `point`, unit length, facing the caster.
  Vec3 normal;
  // How far the ray origin (or the sphere's centre) travelled to the hit; units.
  float distance = 0;
  Collider* collider = nullptr;

  Rigidbody* rigidbody() const;
  Transform* transform() const;
};

}  // namespace kp

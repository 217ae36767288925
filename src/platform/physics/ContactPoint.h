#pragma once

#include "platform/math/Vec3.h"

namespace kp {

class Collider;

// One point of a contact, as seen from the collider receiving the callback.
struct ContactPoint {
  // On the surface of the other collider.
  Vec3 point;
  // Unit length, pointing from the other collider toward this one (out of the
  // surface that was touched).
  Vec3 normal;
  // Negative while the colliders overlap; units.
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

}  // namespace kp

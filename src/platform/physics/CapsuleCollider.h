#pragma once

#include "platform/physics/Collider.h"

namespace kp {

// A capsule along local x (direction 0), y (1) or z (2); `height` runs end to
// end, caps included, and is at least 2 * radius.
class CapsuleCollider : public Collider {
 public:
  Vec3 center;
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;

  ColliderShape shape() const override;

  static void Describe(FieldList<CapsuleCollider>& f) {
    f.Inherit<Collider>()
        .Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
  }
};

}  // namespace kp

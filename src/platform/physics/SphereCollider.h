#pragma once

#include "platform/physics/Collider.h"

namespace kp {

// A sphere; scaled by the largest axis of the object's scale. A negative
// radius acts as its absolute value.
class SphereCollider : public Collider {
 public:
  Vec3 center;
  float radius = 0.5f;

  ColliderShape shape() const override;

  static void Describe(FieldList<SphereCollider>& f) {
    f.Inherit<Collider>().Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
  }
};

}  // namespace kp

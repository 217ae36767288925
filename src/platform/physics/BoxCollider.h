#pragma once

#include "platform/physics/Collider.h"

namespace kp {

// A box of `size` (full edge lengths, local space) centred at `center`.
// Negative sizes act as their absolute value.
class BoxCollider : public Collider {
 public:
  Vec3 center;
  Vec3 size{1.0f, 1.0f, 1.0f};

  ColliderShape shape() const override;

  static void Describe(FieldList<BoxCollider>& f) {
    f.Inherit<Collider>().Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
  }
};

}  // namespace kp

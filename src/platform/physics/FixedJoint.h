#pragma once

#include "platform/physics/Joint.h"

namespace kp {

// Holds the bodies in their relative pose.
class FixedJoint : public Joint {
 public:
  JointKind kind() const override { return JointKind::Fixed; }

  static void Describe(FieldList<FixedJoint>& f) { f.Inherit<Joint>(); }
};

}  // namespace kp

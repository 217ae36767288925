#pragma once

#include "platform/physics/Joint.h"

namespace kp {

// Pulls the anchor toward the connected anchor's rest offset (the offset when
// the joint is made) with a spring on each world axis; rotation stays free.
class SpringJoint : public Joint {
 public:
  // Stiffness, newtons per unit of stretch.
  float spring = 10.0f;
  // Damping, newton-seconds per unit of stretching speed.
  float damper = 0.2f;

  JointKind kind() const override { return JointKind::Spring; }

  static void Describe(FieldList<SpringJoint>& f) {
    f.Inherit<Joint>().Field("spring", &SpringJoint::spring).Field("damper", &SpringJoint::damper);
  }
};

}  // namespace kp

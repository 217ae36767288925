#pragma once

#include "platform/physics/Joint.h"

namespace kp {

// Angles of a hinge joint, in degrees, measured about its axis from the rest
// pose (a positive angle turns the body as Quat::AngleAxis about the axis does).
struct JointLimits {
  float min = 0.0f;
  float max = 0.0f;

  static void Describe(FieldList<JointLimits>& f) { f.Field("min", &JointLimits::min).Field("max", &JointLimits::max); }
};

// Lets the bodies turn about one axis through the anchor.
class HingeJoint : public Joint {
 public:
  bool useLimits = false;
  JointLimits limits;
  // Drives the hinge toward `motorTargetVelocity` (degrees/s) with at most
  // `motorForce` (newton-metres).
  bool useMotor = false;
  float motorTargetVelocity = 0.0f;
  float motorForce = 0.0f;

  JointKind kind() const override { return JointKind::Hinge; }
  // Current angle from the rest pose, in degrees (0 when not connected).
  float angle() const;

  static void Describe(FieldList<HingeJoint>& f) {
    f.Inherit<Joint>()
        .Field("useLimits", &HingeJoint::useLimits)
        .Field("limits", &HingeJoint::limits)
        .Field("useMotor", &HingeJoint::useMotor)
        .Field("motorTargetVelocity", &HingeJoint::motorTargetVelocity)
        .Field("motorForce", &HingeJoint::motorForce);
  }
};

}  // namespace kp

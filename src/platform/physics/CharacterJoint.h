#pragma once

#include "platform/math/Vec3.h"
#include "platform/physics/Joint.h"

namespace kp {

// A ball joint with limits, for ragdolls: the body twists about `axis` between
// lowTwistLimit and highTwistLimit, and swings by at most swing1Limit about
// `swingAxis` and swing2Limit about the axis perpendicular to both. Degrees,
// from the rest pose, measured as Euler angles (twist, swing 2, swing 1) of
// this body in the connected body's frame; swing2Limit is held below 88.
class CharacterJoint : public Joint {
 public:
  Vec3 swingAxis{0.0f, 1.0f, 0.0f};
  float lowTwistLimit = -20.0f;
  float highTwistLimit = 70.0f;
  float swing1Limit = 40.0f;
  float swing2Limit = 40.0f;

  JointKind kind() const override { return JointKind::Character; }

  static void Describe(FieldList<CharacterJoint>& f) {
    f.Inherit<Joint>()
        .Field("swingAxis", &CharacterJoint::swingAxis)
        .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
        .Field("highTwistLimit", &CharacterJoint::highTwistLimit)
        .Field("swing1Limit", &CharacterJoint::swing1Limit)
        .Field("swing2Limit", &CharacterJoint::swing2Limit);
  }
};

}  // namespace kp

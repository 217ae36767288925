#pragma once

#include <limits>

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Rigidbody;

namespace physics_detail {
struct Access;
struct JointRec;
}  // namespace physics_detail

enum class JointKind { Hinge, Character, Fixed, Spring };

// Base of the joints: a constraint between the Rigidbody on this object and
// `connectedBody` (or a fixed point of the world when it is empty).
//
// The constraint is made at the first physics step (or query) after the joint
// is enabled, so fields set right after AddComponent still count; `anchor`,
// `axis` and the connected anchor are read then, and the rest pose of the joint
// is the bodies' relative pose at that moment. Changing `connectedBody` later
// remakes it. It is removed when the joint is disabled or destroyed and before
// either body leaves the world; a joint whose connected body was destroyed
// stays inactive. A joint that breaks is destroyed.
class Joint : public Component {
 public:
  ~Joint() override;

  Handle<Rigidbody> connectedBody;
  // In this object's local space.
  Vec3 anchor;
  // Main axis in this object's local space: the hinge axis, or the twist axis
  // of a character joint.
  Vec3 axis{1.0f, 0.0f, 0.0f};
  // When set, the connected anchor is wherever `anchor` is when the joint is
  // made; otherwise `connectedAnchor` gives it, in the connected body's local
  // space (world space without a connected body).
  bool autoConfigureConnectedAnchor = true;
  Vec3 connectedAnchor;
  // The joint breaks when the force (newtons) or torque (newton-metres) it
  // must apply in a step exceeds these. Bullet measures one impulse per step,
  // so the smaller of the two is used for both.
  float breakForce = std::numeric_limits<float>::infinity();
  float breakTorque = std::numeric_limits<float>::infinity();
  // Whether the two bodies still collide with each other.
  bool enableCollision = false;

  virtual JointKind kind() const = 0;
  // The constraint exists in the world now.
  bool isConnected() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(FieldList<Joint>& f) {
    f.Field("connectedBody", &Joint::connectedBody)
        .Field("anchor", &Joint::anchor)
        .Field("axis", &Joint::axis)
        .Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
        .Field("connectedAnchor", &Joint::connectedAnchor)
        .Field("breakForce", &Joint::breakForce)
        .Field("breakTorque", &Joint::breakTorque)
        .Field("enableCollision", &Joint::enableCollision);
  }

 protected:
  Joint() = default;

 private:
  friend struct physics_detail::Access;
  physics_detail::JointRec* rec_ = nullptr;
};

}  // namespace kp

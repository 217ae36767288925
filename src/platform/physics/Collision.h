#pragma once

#include <vector>

#include "platform/math/Vec3.h"
#include "platform/physics/ContactPoint.h"

namespace kp {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

// What OnCollisionEnter/Stay/Exit receive: the other side of a contact between
// two colliders. Valid only during the callback; keep handles, not pointers.
struct Collision {
  // The other collider, and the object it sits on: the touched object, whose
  // layer and tag are the collider's own (not those of its body's object).
  Collider* collider = nullptr;
  SceneObject* gameObject = nullptr;
  // The body the other collider belongs to, or null for a static collider.
  Rigidbody* rigidbody = nullptr;
  // Velocity of this side minus that of the other side, both taken before the
  // step that made the contact (kinematic bodies: their velocity in that step).
  Vec3 relativeVelocity;
  // Deepest first; empty in OnCollisionExit.
  std::vector<ContactPoint> contacts;

  Transform* transform() const;
  int contactCount() const { return static_cast<int>(contacts.size()); }
  // The contact at `index`, or a default point (with a warning) when out of range.
  ContactPoint GetContact(int index) const;
};

}  // namespace kp

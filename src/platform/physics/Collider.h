#pragma once

#include <cstdint>

#include "platform/math/Bounds.h"
#include "platform/math/Vec3.h"
#include "platform/physics/ColliderShape.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"

namespace kp {

class Rigidbody;

namespace physics_detail {
struct Access;
struct ColliderRec;
}  // namespace physics_detail

// Base of the collider components. A collider belongs to the nearest enabled
// Rigidbody on its object or an ancestor (several colliders under one body form
// one compound body); without one it is static. It keeps its own object's layer
// and tag in contacts and queries. Joins the engine's PhysicsWorld when
// enabled and leaves it when disabled or destroyed (no exit callbacks follow).
//
// The public fields are authored data; changes (and changes of the object's
// scale, layer or parent) take effect at the next physics step or query.
class Collider : public Component {
 public:
  ~Collider() override;

  // Triggers make no contacts: they report OnTriggerEnter/Stay/Exit instead
  // when they overlap another collider (one side needs a Rigidbody).
  bool isTrigger = false;
  // Combined with the other collider's by multiplication. One body uses the
  // values of its first collider.
  float friction = 0.6f;
  float bounciness = 0.0f;

  // The geometry before scale; sizes already made valid (see each collider).
  virtual ColliderShape shape() const = 0;

  // The body this collider moves with, or null (static, or not in a world).
  Rigidbody* attachedRigidbody() const;
  // World-space box around the collider at its transform's pose.
  Bounds bounds() const;
  // The point of the collider nearest to `position` (world space), at its
  // transform's pose; `position` itself when it lies inside. Triangle meshes
  // answer with the nearest point of their surface.
  Vec3 ClosestPoint(Vec3 position) const;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(FieldList<Collider>& f) {
    f.Field("isTrigger", &Collider::isTrigger).Field("friction", &Collider::friction).Field("bounciness", &Collider::bounciness);
  }

 protected:
  Collider() = default;
  // Logs one warning per collider for bad authored geometry.
  void WarnBadShape(const char* field) const;
  // Sets s.center and s.radius of a round shape: a non-finite centre becomes
  // zero, a non-finite radius 0.5 and a negative one its size, each warned about.
  void SetRoundShape(Vec3 center, float radius, ColliderShape& s) const;

 private:
  friend struct physics_detail::Access;
  physics_detail::ColliderRec* rec_ = nullptr;
  // Creation order in the world: the stable order of query results.
  uint64_t order_ = 0;
  mutable bool warned_ = false;
};

}  // namespace kp

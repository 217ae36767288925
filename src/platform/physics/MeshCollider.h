#pragma once

#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/CollisionMesh.h"

namespace kp {

// A mesh in the object's local space. Convex meshes collide as the convex hull
// of their vertices and may move; a non-convex (triangle) mesh is for static
// and kinematic colliders: on a dynamic body it collides as its hull (with a
// warning). Without a mesh the collider is a point. The mesh is set by code
// (authored files give only `convex` until meshes are assets).
class MeshCollider : public Collider {
 public:
  std::shared_ptr<const CollisionMesh> sharedMesh;
  bool convex = false;

  ColliderShape shape() const override;

  static void Describe(FieldList<MeshCollider>& f) { f.Inherit<Collider>().Field("convex", &MeshCollider::convex); }
};

}  // namespace kp

#pragma once

#include <memory>

#include "platform/math/Vec3.h"
#include "platform/physics/CollisionMesh.h"

namespace kp {

enum class ColliderShapeKind { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };

// The geometry of a collider in its object's local space, before the object's
// scale: what the physics world builds and what debug drawing shows.
struct ColliderShape {
  ColliderShapeKind kind = ColliderShapeKind::Box;
  Vec3 center;
  // Box: full edge lengths.
  Vec3 size{1.0f, 1.0f, 1.0f};
  // Sphere and capsule.
  float radius = 0.5f;
  // Capsule: end to end, caps included; along local x (0), y (1) or z (2).
  float height = 2.0f;
  int direction = 1;
  // Meshes.
  std::shared_ptr<const CollisionMesh> mesh;

  bool operator==(const ColliderShape& o) const {
    return kind == o.kind && center == o.center && size == o.size && radius == o.radius && height == o.height &&
           direction == o.direction && mesh == o.mesh;
  }
};

}  // namespace kp

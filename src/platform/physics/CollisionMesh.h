#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vec3.h"

namespace kp {

// Geometry for a MeshCollider, in the collider object's local space: vertices
// and triangles as index triples. Share one immutable mesh between colliders.
struct CollisionMesh {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> triangles;  // three indices per triangle

  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

}  // namespace kp

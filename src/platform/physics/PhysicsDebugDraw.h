#pragma once

#include "platform/math/Color.h"
#include "platform/math/Vec3.h"

namespace kp {

// Receives the wire shapes of a physics world (PhysicsWorld::DebugDraw): the
// outlines of colliders, joint frames and contact points, as world lines.
class PhysicsDebugDraw {
 public:
  virtual ~PhysicsDebugDraw() = default;
  virtual void DrawLine(Vec3 from, Vec3 to, Color color) = 0;
};

}  // namespace kp

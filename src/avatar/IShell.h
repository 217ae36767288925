#pragma once

#include "platform/math/Vec3.h"

namespace kp {

class SceneObject;

// Every projectile: the knife and the booster shells.
class IShell {
 public:
  virtual ~IShell() = default;

  // Leave the hand and fly toward a world point.
  virtual void LaunchShell(Vec3 positionToWorld) = 0;
  // Handle a contact with `target` (already filtered by the hit layers).
  virtual void Hit(SceneObject* target) = 0;
};

}  // namespace kp

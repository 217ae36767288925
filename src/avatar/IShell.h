#pragma once

#include "platform/math/Vec3.h"

namespace kp {

class SceneObject;

// Which projectile it is, for the targets that react to a kind (an enemy
// hit by a freezing shell freezes). The booster shells report their own.
enum class ShellKind { Knife, FreezeShell, LightingShell, DynamiteShell, BazukaShell, ThanosShell, Other };

// Every projectile: the knife and the booster shells.
class IShell {
 public:
  virtual ~IShell() = default;

  // Leave the hand and fly toward a world point.
  virtual void LaunchShell(Vec3 positionToWorld) = 0;
  // Handle a contact with `target` (already filtered by the hit layers).
  virtual void Hit(SceneObject* target) = 0;
  virtual ShellKind shellKind() const { return ShellKind::Knife; }
};

}  // namespace kp

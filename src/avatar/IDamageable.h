#pragma once

#include "platform/scene/SceneObject.h"

namespace kp {

class IShell;
class SceneObject;
class Shell;
class Transform;

// Everything a projectile can hurt: enemies, hostages, breakables, trap
// buttons, the weight, the boss, drones. Implemented by components; looked up
// on the touched object and its parents (FindDamageable).
class IDamageable {
 public:
  virtual ~IDamageable() = default;

  // Hit by a knife; targetHit is the transform of the touched object (a body
  // part, a button), shell the knife that touched it.
  virtual void TakeHit(Transform* targetHit, Shell* shell) = 0;
  // Hit by a booster shell; shellObj is the shell's scene object.
  virtual void TakeHitBuster(Transform* targetHit, SceneObject* shellObj, IShell* shell) = 0;
};

// The damage interface on `touched` or the nearest of its active parents;
// null when there is none (or touched is null).
inline IDamageable* FindDamageable(SceneObject* touched) {
  return touched ? touched->GetComponentInParent<IDamageable>() : nullptr;
}

}  // namespace kp

#pragma once

#include "platform/event/Event.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Animator;
class Collider;
class Fighter;

// What the avatar holds: the animated hands. For now a tap only plays the
// hands' throw and tells the listeners; no knife leaves the hand yet.
class WeaponHandler : public Component {
 public:
  Handle<kp::Fighter> fighter;  // the owner; the avatar sets it when it starts
  float speedShell = 0;         // launch impulse of a knife (from the settings)
  float delayThrow = 0;         // s from the throw trigger to the release (from the settings)
  Handle<Animator> handAnim;    // the hands (authored)
  // Cleared while the avatar is paused.
  bool canThrow = true;

  // Raised after every accepted tap: whether it aimed at a drone (never yet) and
  // the collider aimed at (none yet).
  Event<bool, Collider*> onThrow;

  // Listener of the input's tap at a world point. Accepted only while an attempt
  // runs, canThrow is set and the avatar is neither paused nor finishing: then it
  // sets the hands' "throw" trigger and raises onThrow. `isHold` is not used.
  void Throw(Vec3 point, bool isHold, Collider* col);

  static void Describe(FieldList<WeaponHandler>& f);
};

}  // namespace kp

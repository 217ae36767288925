#pragma once

#include "avatar/WeaponMode.h"
#include "platform/assets/AssetRef.h"
#include "platform/event/Event.h"
#include "platform/math/Vec3.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Animator;
class Collider;
class Fighter;
class SceneObject;
class Transform;

// What the avatar holds: the animated hands and the knife waiting in the hand.
// A tap plays the hands' throw; delayThrow later the knife in the hand is
// launched at the tapped point and 0.15 s after that a fresh one is in the hand.
// Booster weapons come with the boosters.
class WeaponHandler : public Component {
 public:
  Handle<kp::Fighter> fighter;  // the owner; the avatar sets it when it starts
  float speedShell = 0;         // launch impulse of a knife (from the settings)
  float delayThrow = 0;         // s from the throw trigger to the release (scaled; from the settings)
  Handle<Animator> handAnim;    // the hands (authored)
  Handle<SceneObject> shellSpawnPoint;  // where auto-aimed knives start (authored)
  Handle<Transform> weaponsHolder;      // parent of booster weapons (authored)
  Handle<Animator> defaultHands;        // the plain hands (authored)
  Handle<Transform> shellHolder;        // parent of the knife in the hand (authored)
  WeaponMode currentWeaponMode = WeaponMode::default_throw;
  // Cleared while the avatar is paused.
  bool canThrow = true;
  // The knife template put in the hand; stands for the selected knife skin
  // until the shop hands skins over (authored).
  TemplateRef knifePrefab;
  // The hands' own knife model, hidden once a real knife is in the hand (authored; optional).
  Handle<SceneObject> shellPlaceholder;
  Handle<SceneObject> currentShell;  // the knife waiting in the hand
  // False from an accepted tap until the next knife is in the hand.
  bool readyToThrow = true;
  // Auto-aim booster on (knives would fly a computed path to a head).
  bool autoHeadshotAim = false;

  // Raised after every accepted tap: whether it aimed at a drone (never yet) and
  // the collider aimed at (none yet).
  Event<bool, Collider*> onThrow;

  // s after a release until the next knife is in the hand.
  static constexpr float kReloadDelay = 0.15f;

  // Listener of the input's tap at a world point. Accepted only while an attempt
  // runs, a knife is ready, canThrow is set and the avatar is neither paused nor
  // finishing: then it starts the throw and raises onThrow. `isHold` is not used.
  void Throw(Vec3 point, bool isHold, Collider* col);
  // Puts a fresh knife of knifePrefab in the hand, replacing the one there.
  void SpawnKnife();

  void Start() override;

  static void Describe(FieldList<WeaponHandler>& f);

 private:
  Routine KnifeThrow(Vec3 point);
};

}  // namespace kp

#pragma once

#include <memory>

#include "avatar/WeaponMode.h"
#include "platform/animation/AnimatorController.h"
#include "platform/assets/AssetRef.h"
#include "platform/event/Event.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Animator;
class Collider;
class Enemy;
class Fighter;
class ISkin;
class SceneObject;
class Transform;
struct Booster;

// Implemented by the drone component, so that a tap aimed at a drone (the
// drone on the aimed collider or a parent) is told apart in onThrow.
class IDroneTarget {
 public:
  virtual ~IDroneTarget() = default;
};

// What the avatar holds: the animated hands, the knife waiting in the hand
// and, while a booster is armed, the booster weapon and its shell. A tap plays
// the throw; delayThrow later the knife (or booster shell) is launched at the
// tapped point and 0.15 s after that a fresh one is in the hand. Guns fire at
// once, at most every 0.3 s of real time. With the auto-aim booster the knives
// burn and fly a curve onto an enemy's face.
class WeaponHandler : public Component {
 public:
  // --- Authored. ---
  Handle<kp::Fighter> fighter;  // the owner; the avatar sets it when it starts
  float speedShell = 0;         // launch impulse of a knife (from the settings)
  float delayThrow = 0;         // s from the throw trigger to the release (scaled; from the settings)
  Handle<Animator> handAnim;    // the animator used as the hands now (the plain hands or a weapon's own)
  Handle<SceneObject> shellSpawnPoint;       // where auto-aimed knives start
  AssetRef<Booster> bazukaWeapon;            // the bazooka the boss finish arms
  Handle<SceneObject> bazukaShellSpawnPoint; // parent of the loaded bazooka rocket
  Handle<Transform> weaponsHolder;           // parent of booster weapons and thrown booster objects
  // The plain hands' controller; when not authored, the one the plain hands start with.
  std::shared_ptr<const AnimatorController> defaultAnimationsSet;
  Handle<Animator> defaultHands;             // the plain hands
  Handle<Transform> shellHolder;             // parent of the knife in the hand
  WeaponMode currentWeaponMode = WeaponMode::default_throw;
  // Cleared while the avatar is paused and while the boss finish loads the bazooka.
  bool canThrow = true;
  // The knife put in the hand until a skin is selected (SetKnifePrefab).
  TemplateRef knifePrefab;
  // The hands' own knife model, hidden once a real knife is in the hand (optional).
  Handle<SceneObject> shellPlaceholder;

  // --- Run time. ---
  Handle<Transform> weaponBulletStart;       // muzzle of the gun-type weapon held
  Handle<SceneObject> instancedShellBooster; // booster shell waiting in the hand
  std::shared_ptr<const ISkin> shellSkin;    // the selected knife skin
  Handle<SceneObject> currentWeapon;         // the booster weapon model
  TemplateRef currentBoosterShellPrefab;
  Handle<SceneObject> currentShell;          // the knife waiting in the hand
  // False from an accepted tap until the next knife or shell is in the hand;
  // stays false once the bazooka has fired.
  bool readyToThrow = true;
  // The booster whose weapon is held; none for the knife and for the auto-aim booster.
  std::shared_ptr<const Booster> currentBooster;
  // Raised after every accepted tap: whether it aimed at a drone, and then the
  // aimed collider (otherwise null).
  Event<bool, Collider*> onThrow;
  // Auto-aim booster on: knives fly a computed path to a head, on fire.
  bool autoHeadshotAim = false;
  double shotDelay = -1e9;  // unscaled time of the last gun shot

  // s after a release until the next knife or shell is in the hand.
  static constexpr float kReloadDelay = 0.15f;
  // s of real time a gun needs between two shots.
  static constexpr float kShotInterval = 0.3f;
  // The plain hands' "Attack speed".
  static constexpr float kDefaultAttackSpeed = 2.5f;

  // Listener of the input's tap at a world point. Accepted only while an attempt
  // runs, the weapon is ready, canThrow is set and the avatar is neither paused
  // nor finishing: then it throws, shoots or fires by the weapon mode and
  // raises onThrow. `isHold` is not used.
  void Throw(Vec3 point, bool isHold, Collider* targetCollider);
  // A gun shot at once: a shell of the current booster from the muzzle.
  void Shot(Vec3 shotTargetPoint);
  // The selected knife skin: its knife goes in the hand, or a VIP skin arms its
  // booster (index 1 of its additional data). A skin without a template is ignored.
  void SetKnifePrefab(std::shared_ptr<const ISkin> skin);
  // Back to the knife (a VIP skin goes back to its booster instead).
  void SetDefaultWeapon(bool takeAnimation, bool changeWeaponMode);
  // Arms a booster; the auto-aim booster keeps the knife and only aims it.
  void ChangeWeaponMode(std::shared_ptr<const Booster> booster, bool takeAnimation);
  // For the developer panel.
  void SetBoosterDebug(std::shared_ptr<const Booster> booster) { ChangeWeaponMode(std::move(booster), false); }
  // Puts a fresh knife of the current skin in the hand, replacing the one there.
  void SpawnKnife();
  // Puts a shell of the current booster under `parent` at a local pose.
  void SpawnBoosterShell(Vec3 position, Transform* parent, Quat quaternion);
  // The auto-aimed launch of `shell`: straight at a tapped damageable that is
  // no enemy (or when no enemy is left), else along the curve onto the aimed
  // enemy's face, or the face of the enemy nearest this weapon.
  void CalculatedThrow(SceneObject* shell, Vec3 positionToWorld, Collider* targetCollider);

  // bazukaWeapon read from its asset (once); null when it is not authored or unreadable.
  std::shared_ptr<const Booster> LoadedBazukaWeapon();
  // Whether `booster` is bazukaWeapon (by asset name).
  bool IsBazuka(const Booster* booster) const;

  void Awake() override;
  void Start() override;

  static void Describe(FieldList<WeaponHandler>& f);

 private:
  Routine KnifeThrow(Vec3 point, Handle<Collider> targetCollider);
  Routine BoosterThrow(Vec3 point, Handle<Collider> targetCollider);
  // Lets go of what is in the hand: along the computed path with auto-aim, else at the point.
  void Release(SceneObject* held, Vec3 point, Collider* targetCollider);
  // The booster that is active now. Until a booster manager keeps it, the held one.
  const Booster* ActiveBooster() const;
  bool SkinIsVip() const;
  std::shared_ptr<const Booster> SkinBooster() const;
  SceneObject* InstantiateUnder(const TemplateRef& what, Transform* parent, const char* field);
  void RememberHandsRest();
  void PlaceHands(Animator& hands) const;
  void BackToDefaultHands();
  void LightMagicFire(SceneObject* shell);

  std::shared_ptr<const Booster> bazuka_;
  bool bazukaRead_ = false;
  bool handsRestKnown_ = false;
  Vec3 handsPosition_;
  Quat handsRotation_ = Quat::identity;
};

}  // namespace kp

#pragma once

#include "avatar/IShell.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"
#include "platform/tween/Tween.h"

namespace kp {

class Enemy;
class ParticleSystem;
class Rigidbody;
class SceneObject;
class Transform;

// The thrown knife: a body with a spinning model and a trail. In the hand it
// sits under the weapon's shell holder with its collider and body off; the
// launch frees it, pushes it toward the tapped point and lets physics fly it.
// With the auto-aim booster it is instead placed along a curve onto an
// enemy's face. The first contact with a hit layer (settings.hitMask) reports
// the hit to the touched object's IDamageable (on it or a parent); in a pierce
// layer the knife sticks there for good; an enemy struck in front of a wall is
// pinned to it. A ballistic knife that has not stuck removes itself 7 s of
// real time after the launch.
//
// Knife templates: the Shell, its Rigidbody (authored disabled: the hand holds
// it, not physics) and collider (authored disabled) on the root; `rotateAxis`
// a child pivot spinning about its local y; `model` under it, blade along +z.
class Shell : public Component, public IShell {
 public:
  // --- Authored. ---
  Handle<SceneObject> trail;              // shown while flying
  Handle<ParticleSystem> magicFire;       // the auto-aim fire, when lit
  bool autoAimCurvedTrajectory = true;    // the computed path bends (false: straight)
  float autoAimFlyTime = 1;               // end of the computed path's parameter (1: at the face)
  bool rotate = true;                     // spin the model in flight
  float additionalScale = 0;              // added to each axis of the model's scale at launch
  Handle<SceneObject> model;              // the visible knife
  float pierceOffset = 0;                 // local z of the model once stuck (units; negative: deeper in)
  Vec3 pierceEulerOffset;                 // local Euler angles of the model once stuck (degrees)
  Handle<Transform> rotateAxis;           // the spinning pivot
  Handle<Rigidbody> rg;

  // --- State. ---
  bool isCollision = false;  // a hit was taken; later contacts are ignored
  Vec3 knifeDirection;       // flight direction (unit length after a launch)
  bool autoAim = false;      // launched along the computed path
  bool nailToWalls = true;   // may pin a struck enemy to a wall behind it
  Tween calculatedPathTween;
  Vec3 conctactPoint;        // first contact point of the hit (world)
  Tween deathTween;          // the self-removal after a launch
  Handle<Enemy> enemy;       // struck enemy that may be pinned
  Handle<Rigidbody> hitPart; // its struck body part
  bool checkWall = false;    // look for a wall behind `enemy` every physics step

  // Seconds of real time a launched knife lives unless it sticks.
  static constexpr float kLifetime = 7.0f;
  // Wall probes: sphere radius, how far behind a struck object a wall makes the
  // hit a pin, and how far a flung enemy may be from it to be pinned (units).
  static constexpr float kWallProbeRadius = 0.1f;
  static constexpr float kWallProbeLength = 2.0f;
  static constexpr float kNailReach = 0.45f;
  static constexpr float kNailReachBig = 0.65f;
  // Units per second along the computed path (its length is taken as the straight distance).
  static constexpr float kAutoAimSpeed = 10.0f;

  // IShell. LaunchShell frees the knife from the hand and throws it at a world
  // point: one impulse of the avatar weapon's speedShell toward it.
  void LaunchShell(Vec3 positionToWorld) override;
  // A contact with a hit-layer object: damage, pin check, sticking.
  void Hit(SceneObject* target) override;

  // The auto-aimed launch: from the weapon's shellSpawnPoint along a quadratic
  // curve bent 2 units to a random side onto `targetEnemy`'s face, at 10 units
  // per second of scaled time, placed at every step of the path. Never pins,
  // never removes itself; a dead target's face is still followed.
  void CalculatedLaunch(Enemy* targetEnemy);

  // Sticks the knife into `target` at conctactPoint: no body, parented there.
  void Pierce(Transform* target);
  // Whether a wall lies within kWallProbeLength ahead along knifeDirection.
  bool DetectedHitWall() const;
  // Pins `enemy` when its struck part has reached a wall (every physics step).
  void CheckCollisionWall();
  // Spins rotateAxis a full turn every settings.shellRotateSpeed seconds.
  void RotateKnife();
  // Starts the kLifetime real-time self-removal.
  void EnableAutoDestroy();
  // Lights settings.BoosterOnlyHeadshotsFire on the knife, its flames rising
  // from the knife's own mesh; lit again when it was stopped.
  void EnableMagicFire();

  bool isPierced() const { return pierced_; }
  // The bend of the computed path in degrees about the world z axis, [-90, 90).
  float pathBend() const { return pathBend_; }

  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnDestroy() override;

  static void Describe(FieldList<Shell>& f);

 private:
  void SetColliders(bool on);
  // Leaves the hand: detached, colliders and body on.
  void Release();
  // Where the computed path ends now: the face, else the head segment, else the
  // pelvis; the last known place once the enemy is gone.
  Vec3 AimPoint();
  void PlaceOnPath(float t);

  Tween spin_;
  bool pierced_ = false;
  Handle<Enemy> pathTarget_;
  Vec3 pathStart_;
  Vec3 pathMiddle_;
  Vec3 pathEnd_;
  float pathBend_ = 0;
};

}  // namespace kp

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "avatar/IDamageable.h"
#include "avatar/Player.h"
#include "characters/EnemyType.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/routine/Routine.h"
#include "platform/routine/RoutineHandle.h"
#include "platform/scene/Handle.h"

namespace kp {

class AI;
class Collider;
class Condition;
class Material;
class MeshRenderer;
class ProceduralRagdoll;
class RagdollMovement;
class Rigidbody;
class SceneObject;
class SkinnedMeshRenderer;

// A ragdoll enemy. It stands while its segments' rotations are frozen (the
// standing pose), is knocked down by every hit (freezing off: the ragdoll goes
// limp), gets up after a pause unless its hit points are gone, and dies by
// knife, fall or one-shot damage. Its main collider (layer "MainEnemy") sits on
// the same object, so the collider a waypoint gathers is the one the enemy
// removes when it dies. Its AI (same object) drives it each physics step.
class Enemy : public Player, public IDamageable {
 public:
  struct EnemyMaterials {
    std::shared_ptr<Material> defaultFace;
    std::shared_ptr<Material> knockFace;
    std::shared_ptr<Material> deadFace;
    bool onDeadChangeMaterial = false;
    std::shared_ptr<Material> dead;  // body material on death, with onDeadChangeMaterial
    static void Describe(FieldList<EnemyMaterials>& f);
  };

  // --- Authored. ---
  EnemyType enemyType = EnemyType::classic;
  Handle<SkinnedMeshRenderer> mesh;  // the body
  Handle<MeshRenderer> face;         // may be absent: every face change is skipped then
  Handle<SceneObject> checkGround;   // origin of the ground rays
  Handle<SceneObject> skelet;        // shown during the shock flash
  // The hip segment's object (its Rigidbody is the pelvis body); what the
  // avatar aims the camera at. Without it the enemy's own object stands in.
  Handle<SceneObject> pelvis;
  Handle<SceneObject> weapon;
  std::vector<Handle<Rigidbody>> rgSegments;  // every ragdoll body, hips first
  EnemyMaterials enemyMaterials;
  // The three below may be absent (a bare template): what they do is skipped then.
  Handle<Condition> condition;                  // status after booster shells
  Handle<ProceduralRagdoll> proceduralRagdoll;  // the balance forces
  Handle<RagdollMovement> ragdollMovement;      // the walk and the attack swing
  Handle<AI> aiScript;
  float HP = 4;
  int drag = 0;  // linear drag of the segments while standing
  bool failEnemy = false;  // never killed for dropping below its floor

  // --- Run time. ---
  Handle<SceneObject> currentTarget;  // what it walks at, once it noticed the avatar
  float speedRgMove = 1;
  float speedEnemyMove = 0;  // force (newtons) that drags the pelvis after the root body
  bool knockDown = false;    // lying after a hit, until it has stood up again
  bool isAttacking = false;
  bool isNail = false;
  // The stops this enemy is attached to (Waypoint objects), without duplicates.
  std::vector<Handle<SceneObject>> waypoints;
  std::vector<Quat> rgRotateValue;  // world rotations of the segments standing
  float highMainFloor = 0;          // height of the floor under the pelvis at start
  float timerTakeDamage = 0;        // airborne seconds towards fall damage
  RoutineHandle WakingUpCoroutine;
  RoutineHandle attackCoroutine;
  // The hit effect template the last knife hit chose (also when it could not
  // be created), and the object made from it.
  std::string lastHitEffect;
  Handle<SceneObject> lastHitEffectObject;

  // A segment faster than this (units/s), or with a position or velocity that
  // is not a number, has blown the ragdoll up numerically.
  static constexpr float kMaxSegmentSpeed = 150.0f;

  // Takes an enemy with an AI out of play (an error naming the object and the
  // field) when a required reference is missing (see MissingReference).
  void Awake() override;
  // Catches a ragdoll that blew up before the physics step carries it on.
  void FixedUpdate() override;
  void OnDestroy() override;

  // The first required reference that is not set ("pelvis", "checkGround",
  // "rgSegments" when empty), or "" when the enemy is complete.
  static std::string MissingReference(const Enemy& enemy);

  // IDamageable. A knife on one of the segments: 4 damage on the head, 1
  // elsewhere, and the hit segment is thrown along the knife's flight.
  void TakeHit(Transform* targetHit, Shell* shell) override;
  void TakeHitBuster(Transform* targetHit, SceneObject* shellObj, IShell* shell) override;
  // The knife hit itself: `knifeDirection` is the flight direction (world),
  // `autoAim` whether the knife was steered onto the enemy.
  void TakeKnifeHit(Transform* targetHit, Vec3 knifeDirection, bool autoAim);

  // Every damage goes through here; knocks the ragdoll down (even at 0
  // damage) and returns true only when this call killed the enemy. A dead
  // enemy still loses HP and falls but never dies twice.
  bool TakeDamage(float damage, bool oneShot);
  // Leaves every stop it is attached to, the level's lists and the count of kills.
  void Dead() override;

  void AddWaypoint(SceneObject* waypoint);

  // --- Used by the AI each physics step. ---
  void StartRgSettings();
  void StartSpeedSettings();
  void GetGroundPosition();
  void Attack();
  void StopAttack();
  void StopMove();
  void SetMoveSpeed(float value) { speedEnemyMove = value; }
  void SetTarget(SceneObject* target) { currentTarget = target; }
  void LookToTargetRotation(SceneObject* target);
  void MovementRg();
  void Gravity();
  void Falling();
  bool CheckGround() const;
  void CountTimeFalling(float time);
  // Destroys the enemy when it is dead and left 10 behind the avatar, or has
  // fallen below -20. True when it did.
  bool CheckToDestroy();
  float DistanceToPlayer() const;

  // True (and the ragdoll back at rest in its standing pose, with a warning)
  // when a segment had blown up; FixedUpdate calls it.
  bool RescueBlownUpRagdoll();

  void SetLayerRgSegments(int layer);
  void SetRgGravityState(bool state);

  // The object the camera looks at: pelvis, else the enemy's own object.
  SceneObject* pelvisObject() const;
  // The hip segment's body; null without one.
  Rigidbody* pelvisBody() const;

  static void Describe(FieldList<Enemy>& f);

 private:
  Routine WakeUp(float time);
  Routine BalanceRg();
  Routine KillPlayer(float delay);
  void ShowFace(const std::shared_ptr<Material>& material);
  void ShowHitEffect(Vec3 at);
  void SetSegmentsStanding(bool standing);
  // Where the pelvis stands over the ground below a lying pelvis at `lying`.
  Vec3 StandingHipOver(Vec3 lying) const;

  // Each segment's place in the pelvis's frame standing, and the pelvis's
  // height above the enemy's origin (its feet), recorded at start.
  std::vector<Vec3> standOffsets_;
  float standHipHeight_ = 0.94f;
  // Where the pelvis was at the last physics step with a sane ragdoll.
  Vec3 lastSanePelvis_;
  bool hasSanePelvis_ = false;
  // Physics steps since the last rescue of a blown-up ragdoll (capped).
  static constexpr int kRescueQuietSteps = 25;
  int stepsSinceRescue_ = kRescueQuietSteps + 1;
  bool warnedHitEffect_ = false;
  // The last ground check: within one frame and physics step, the ground
  // below an origin that has not moved is still the same ground.
  struct GroundCheck {
    int64_t frame = -1;
    int64_t step = -1;
    Vec3 origin;
    bool grounded = false;
  };
  mutable GroundCheck lastGroundCheck_;
};

}  // namespace kp

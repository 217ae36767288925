#pragma once

#include <memory>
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
class Material;
class MeshRenderer;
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

  void Awake() override;
  void OnDestroy() override;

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
  void SetSegmentsStanding(bool standing);

  // Each segment's place in the pelvis's frame standing, and the pelvis's
  // height above the enemy's origin (its feet), recorded at start.
  std::vector<Vec3> standOffsets_;
  float standHipHeight_ = 0.94f;
};

}  // namespace kp

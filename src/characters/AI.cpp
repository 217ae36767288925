/*
 * Runs an enemy's decisions from the engine's callbacks, using the User's game state and the
 * avatar's distance. Awake records the standing pose and Start then copies speeds and measures the
 * floor, which later steps compare the pelvis with. A physics step settles movement and removal
 * first, then death and falling, and last chooses between attacking and walking. Update separately
 * counts air time for fall damage.
 */
#include "characters/AI.h"

#include "avatar/Fighter.h"
#include "characters/Condition.h"
#include "characters/Enemy.h"
#include "characters/RagdollMovement.h"
#include "core/User.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace kp {

void AI::Describe(FieldList<AI>& f) {
  f.Field("isStatic", &AI::isStatic).Field("distanceFindPlayer", &AI::distanceFindPlayer);
}

namespace {

// A refused enemy (Enemy::MissingReference) is on its way out: nothing to drive.
Enemy* Driven(const Handle<Enemy>& host) {
  Enemy* enemy = host.get();
  return enemy && !enemy->gameObject()->destroying() ? enemy : nullptr;
}

}  // namespace

void AI::Awake() {
  host = GetComponent<Enemy>();
  if (Enemy* enemy = Driven(host)) enemy->StartRgSettings();
}

void AI::Start() {
  Enemy* enemy = Driven(host);
  if (!enemy) return;
  enemy->StartSpeedSettings();
  if (enemy->ragdollMovement) enemy->ragdollMovement->SaveCurrentRotation();
  enemy->GetGroundPosition();
}

void AI::FixedUpdate() { Behaviour(); }

// Lying ragdolls are left out, so a knocked-down enemy collects no air time until it stands again.
void AI::Update() {
  Enemy* enemy = Driven(host);
  if (!enemy || enemy->knockDown || enemy->CheckGround()) return;
  enemy->CountTimeFalling(kFallDamageTime);
}

void AI::Behaviour() {
  Enemy* enemy = Driven(host);
  const User* user = User::instance.get();
  if (!enemy) return;
  if (!user || !user->gameIsRunning) {
    enemy->Gravity();
    return;
  }
  const bool grounded = enemy->CheckGround();
  enemy->SetMoveSpeed(grounded || enemy->knockDown ? user->settings.speedEnemyMove : 0.0f);
  if (!enemy->knockDown && !isStatic) enemy->Movement();
  // A true result means the object is already queued for destruction, so the rest of the step is
  // skipped.
  if (enemy->CheckToDestroy()) return;

  if (!enemy->dead) {
    Condition* condition = enemy->condition.get();
    if (condition && condition->isFly && grounded) enemy->TakeDamage(10, true);
    const SceneObject* hip = enemy->pelvisObject();
    // With a floor at 1.0 the enemy dies once its pelvis is below 0.1. The damage of 0 still
    // kills, because oneShot sets HP to 0.
    if (hip->transform()->position().y < enemy->highMainFloor - kFallDepth && !enemy->failEnemy) {
      enemy->TakeDamage(0, true);
    }
    enemy->Falling();
  }
  Fighter* avatar = user->fighter.get();
  if (!avatar) return;
  if (enemy->DistanceToPlayer() <= kAttackDistance) {
    enemy->Attack();
    enemy->StopMove();
    return;
  }
  if (enemy->knockDown || enemy->Cutscene || isStatic) return;
  // The distance matters just until a target is held: at 16 units with the default 15, an enemy
  // without currentTarget stays put, one with it keeps walking.
  if (enemy->DistanceToPlayer() >= distanceFindPlayer && !enemy->currentTarget) return;
  enemy->SetTarget(avatar->gameObject());
  if (enemy->ragdollMovement) enemy->ragdollMovement->SetMovementState(true);
  enemy->LookToTargetRotation(avatar->gameObject());
  enemy->MovementRg();
}

}  // namespace kp

#include "characters/AI.h"

#include "avatar/Fighter.h"
#include "characters/Enemy.h"
#include "core/User.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace kp {

void AI::Describe(FieldList<AI>& f) {
  f.Field("isStatic", &AI::isStatic).Field("distanceFindPlayer", &AI::distanceFindPlayer);
}

void AI::Awake() {
  host = GetComponent<Enemy>();
  if (!host) return;
  host->StartRgSettings();
}

void AI::Start() {
  if (!host) return;
  host->StartSpeedSettings();
  host->GetGroundPosition();
}

void AI::FixedUpdate() { Behaviour(); }

void AI::Update() {
  Enemy* enemy = host.get();
  if (!enemy || enemy->knockDown || enemy->CheckGround()) return;
  enemy->CountTimeFalling(kFallDamageTime);
}

void AI::Behaviour() {
  Enemy* enemy = host.get();
  const User* user = User::instance.get();
  if (!enemy) return;
  if (!user || !user->gameIsRunning) {
    enemy->Gravity();
    return;
  }
  const bool grounded = enemy->CheckGround();
  enemy->SetMoveSpeed(grounded || enemy->knockDown ? user->settings.speedEnemyMove : 0.0f);
  if (!enemy->knockDown && !isStatic) enemy->Movement();
  if (enemy->CheckToDestroy()) return;

  if (!enemy->dead) {
    const SceneObject* hip = enemy->pelvisObject();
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
  if (enemy->DistanceToPlayer() >= distanceFindPlayer && !enemy->currentTarget) return;
  enemy->SetTarget(avatar->gameObject());
  enemy->LookToTargetRotation(avatar->gameObject());
  enemy->MovementRg();
}

}  // namespace kp

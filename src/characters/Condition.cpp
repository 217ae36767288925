/*
 * Turns booster hits into a recorded status or a blast. The three lasting effects switch
 * typeCondition and log, ignoring a repeat of their own state, while a dynamite hit starts a
 * routine that damages the enemy, flings its segments and slows time. Start must run before a
 * blast, since force and radius are 0 until then.
 */
#include "characters/Condition.h"

#include "characters/Enemy.h"
#include "core/User.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/routine/Waits.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Clock.h"

namespace kp {

namespace {

// Pushes the blast's origin below the bodies so that they fly up and out.
constexpr float kBlastUpwardsModifier = 0.5f;

const char* EnemyName(const Enemy* enemy) { return enemy ? enemy->gameObject()->name().c_str() : "?"; }

}  // namespace

void Condition::Describe(FieldList<Condition>& f) {
  f.Field("burningFX", &Condition::burningFX)
      .Field("frozenPartsPrefab", &Condition::frozenPartsPrefab)
      .Field("typeCondition", &Condition::typeCondition)
      .Field("isFly", &Condition::isFly)
      .Field("isStartFly", &Condition::isStartFly);
}

void Condition::Start() {
  if (!User::instance) return;
  dynamiteForce = User::instance->settings.dynamiteForce;
  dynamiteRadius = User::instance->settings.dynamiteRadius;
}

void Condition::Freeze(Enemy* enemy) {
  if (!enemy || typeCondition == TypeCondition::Freeze) return;
  typeCondition = TypeCondition::Freeze;
  LogDebug("Enemy \"{}\": frozen; the freezing effect comes with the boosters", EnemyName(enemy));
}

void Condition::Shocked(Enemy* enemy) {
  // Enemy::Dead reads this state to choose the corpse's look, so setting it after death would come
  // too late.
  if (!enemy || typeCondition == TypeCondition::Shocked || enemy->dead) return;
  typeCondition = TypeCondition::Shocked;
  LogDebug("Enemy \"{}\": shocked; the lightning effect comes with the boosters", EnemyName(enemy));
}

void Condition::Thanos(Enemy* enemy) {
  if (!enemy || typeCondition == TypeCondition::Thanos) return;
  typeCondition = TypeCondition::Thanos;
  LogDebug("Enemy \"{}\": disintegrating; the dissolving effect comes with the boosters", EnemyName(enemy));
}

void Condition::Dynamite(Enemy* enemy, SceneObject* shell) {
  if (!enemy) return;
  // The point is taken before the routine starts, so the blast doesn't need the shell to survive.
  // Without a shell it starts at the pelvis.
  const Vec3 at = shell ? shell->transform()->position() : enemy->pelvisObject()->transform()->position();
  StartRoutine(DynamiteCoroutine(enemy, at));
}

Routine Condition::DynamiteCoroutine(Handle<Enemy> enemy, Vec3 explosionPoint) {
  // Damage comes first because TakeDamage unfreezes the segments and lowers their drag; the
  // impulse then throws a limp body.
  enemy->TakeDamage(4, false);
  for (const Handle<Rigidbody>& segment : enemy->rgSegments)
    if (segment)
      segment->AddExplosionForce(dynamiteForce, explosionPoint, dynamiteRadius, kBlastUpwardsModifier,
                                 ForceMode::VelocityChange);
  // Slow motion starts just from normal speed, so a second blast doesn't restart one already
  // running.
  if (User::instance && time().timeScale() == 1.0f) User::instance->ChangeTimeScale(0.1f, 0.5f, true, 0);
  co_await NextFrame();
  typeCondition = TypeCondition::None;
}

}  // namespace kp

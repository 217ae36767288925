#include "characters/Enemy.h"

#include <algorithm>

#include "level/Level.h"
#include "level/Waypoint.h"
#include "platform/physics/Collider.h"

namespace kp {

void Enemy::AddWaypoint(SceneObject* waypoint) {
  if (!waypoint) return;
  const bool known = std::any_of(waypoints.begin(), waypoints.end(),
                                 [waypoint](const Handle<SceneObject>& w) { return w.get() == waypoint; });
  if (!known) waypoints.emplace_back(waypoint);
}

void Enemy::TakeDamage(int damage, bool oneShot) {
  if (dead) return;
  hp = oneShot ? 0 : hp - damage;
  if (hp <= 0) Dead();
}

void Enemy::Dead() {
  if (dead) return;
  dead = true;

  // The collider the stops gathered is the one on the enemy's own object.
  Collider* mainCollider = GetComponent<Collider>();
  for (const Handle<SceneObject>& stop : waypoints) {
    if (!stop) continue;
    if (auto* waypoint = stop->GetComponent<Waypoint>()) waypoint->RemoveFromWaypoint(mainCollider);
  }
  if (Level::instance) {
    if (Level::instance->stageType == Level::StageType::DefaultStage) Level::instance->CountEnemyKill();
    Level::instance->RemoveEnemyData(this);
  }
  StopAllRoutines();
}

SceneObject* Enemy::pelvisObject() const { return pelvis ? pelvis.get() : gameObject(); }

void Enemy::Describe(FieldList<Enemy>& f) {
  f.Inherit<Player>()
      .Field("enemyType", &Enemy::enemyType)
      .Field("pelvis", &Enemy::pelvis)
      .Field("hp", &Enemy::hp)
      .Alias("HP");
}

}  // namespace kp

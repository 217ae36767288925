#include "level/Waypoint.h"

#include <algorithm>

#include "characters/Enemy.h"
#include "core/GameLayers.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Transform.h"

namespace kp {

void Waypoint::Start() { AssignClosestEnemies(); }

void Waypoint::AssignClosestEnemies() {
  if (type != Type::Enemy) return;
  enemiesCount = 0;
  enemiesList.clear();

  const PhysicsWorld* world = engine() ? PhysicsWorld::Of(*engine()) : nullptr;
  if (!world) return;  // no physics: nothing can stand in the sphere
  for (Collider* col : world->OverlapSphere(transform()->position(), raduis)) {
    if (col->gameObject()->layer() != GameLayers::kMainEnemy) continue;
    Enemy* enemy = col->gameObject()->GetComponentInParent<Enemy>(true);
    // Objects destroyed this frame still answer queries until its end.
    if (!enemy || enemy->dead || enemy->gameObject()->destroying()) continue;
    AddEnemyToWaypoint(col, true);
    enemy->AddWaypoint(gameObject());
  }
}

void Waypoint::AddEnemyToWaypoint(Collider* col, bool count) {
  enemiesList.emplace_back(col);
  if (count) ++enemiesCount;
}

void Waypoint::RemoveFromWaypoint(Collider* col) {
  auto found = std::find_if(enemiesList.begin(), enemiesList.end(),
                            [col](const Handle<Collider>& listed) { return listed.get() == col; });
  if (found != enemiesList.end()) enemiesList.erase(found);
  // The count drops even for a collider never attached; only the step from one
  // to none marks the stop done, so an over-removed count never does.
  if (enemiesCount == 1) enemiesDone = true;
  --enemiesCount;
}

void Waypoint::Describe(FieldList<Waypoint>& f) {
  f.Field("type", &Waypoint::type)
      .Field("isJump", &Waypoint::isJump)
      .Field("jumpPower", &Waypoint::jumpPower)
      .Field("delayJump", &Waypoint::delayJump)
      .Field("enemiesList", &Waypoint::enemiesList)
      .Field("raduis", &Waypoint::raduis)
      .Field("trigger", &Waypoint::trigger)
      .Field("triggerWaypoint", &Waypoint::triggerWaypoint)
      .Field("delayLook", &Waypoint::delayLook)
      .Field("targetWhileDelay", &Waypoint::targetWhileDelay);
}

}  // namespace kp

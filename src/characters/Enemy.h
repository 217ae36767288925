#pragma once

#include <vector>

#include "avatar/Player.h"
#include "characters/EnemyType.h"
#include "platform/scene/Handle.h"

namespace kp {

class Collider;
class SceneObject;

// An enemy character. For now it stands where the stage puts it and dies when
// told to (TakeDamage); the ragdoll, its hits and its walk come with the
// knives. Its main collider (layer "MainEnemy") sits on the same object, so the
// collider a waypoint gathers is the one the enemy removes when it dies.
class Enemy : public Player {
 public:
  EnemyType enemyType = EnemyType::classic;
  Handle<SceneObject> pelvis;  // what the avatar aims the camera at (authored; the enemy's own object without it)
  // The stops this enemy is attached to (Waypoint objects), without duplicates.
  std::vector<Handle<SceneObject>> waypoints;

  void AddWaypoint(SceneObject* waypoint);
  // `oneShot` kills at once whatever the damage; a plain hit takes `damage` hit
  // points. A dead enemy takes no damage.
  void TakeDamage(int damage, bool oneShot);
  // Leaves every stop it is attached to, the level's lists and the count of kills.
  void Dead() override;

  int hp = 4;

  // The object the camera looks at: pelvis, else the enemy's own object.
  SceneObject* pelvisObject() const;

  static void Describe(FieldList<Enemy>& f);
};

}  // namespace kp

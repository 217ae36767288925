#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Collider;
class Transform;

// One stop of the avatar's path; its object's position is the stop.
class Waypoint : public Component {
 public:
  enum class Type : std::int32_t { Default = 0, Finish = 1, Enemy = 2 };
  friend constexpr std::array<EnumName<Type>, 3> EnumNames(Type) {
    return {{{"Default", Type::Default}, {"Finish", Type::Finish}, {"Enemy", Type::Enemy}}};
  }

  // --- Authored. ---
  Type type = Type::Default;
  bool isJump = false;     // jump here instead of walking
  float jumpPower = 2;     // jump height, units
  float delayJump = 1.2f;  // jump duration, s
  std::vector<Handle<Collider>> enemiesList;  // main colliders of the enemies attached here
  float raduis = 10;       // gathering sphere, units
  bool trigger = false;    // starts the helicopter boss
  Handle<Waypoint> triggerWaypoint;
  float delayLook = 0;     // s without target search on the way here
  Handle<Transform> targetWhileDelay;  // looked at meanwhile; none: the camera's forward

  // --- State. ---
  bool isDone = false;
  bool enemiesDone = false;  // the attached count went from 1 to 0
  int32_t enemiesCount = 0;  // attached enemies still alive

  // (Re)gathers the living enemies within raduis; only for Enemy stops.
  void AssignClosestEnemies();
  void AddEnemyToWaypoint(Collider* col, bool count);
  void RemoveFromWaypoint(Collider* col);

  void Start() override;

  static void Describe(FieldList<Waypoint>& f);
};

}  // namespace kp

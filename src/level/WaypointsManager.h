#pragma once

#include <string>
#include <vector>

#include "platform/event/Event.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Level;
class Transform;
class Waypoint;

// Walks the stage's path one stop at a time: announces the stop that becomes
// current, keeps announcing while the avatar travels, and moves on when the mover
// clears onMove. It moves nothing itself.
class WaypointsManager : public Component {
 public:
  static inline Handle<WaypointsManager> instance;

  Handle<Level> currentLevel;
  Handle<Transform> parentWaypoints;
  std::vector<Handle<Waypoint>> waypoints;
  std::vector<Handle<Waypoint>> waypointsEnemies;
  int32_t numberWaypoint = 0;
  int32_t numberEnemyWaypoint = 0;
  Handle<Waypoint> currentWaypoint;
  Handle<Waypoint> lookWaypoint;
  Handle<Waypoint> firstWaypointOnFinishPlatform;

  // Raised only while listened to; each with one stop.
  Event<Waypoint*> LookWaypointTrigger;
  Event<Waypoint*> WhileOnMovementTrigger;
  Event<Waypoint*> OnWaypointTrigger;
  Event<Waypoint*> OnWaypointFinish;
  Event<Waypoint*> OnWaypointFirstOnFinishPlatform;

  // True from the moment a stop becomes current until the mover arrives. Whoever
  // moves the avatar on OnWaypointTrigger clears it on arrival.
  bool onMove = false;

  // A path needs at least three stops: the start reads the second and the third
  // from the end.
  static constexpr int kMinWaypoints = 3;

  void GetNextWaypoint();

  // The first direct child of `levelRoot` that has children, the first of which
  // carries a Waypoint; null for none.
  static Transform* FindWaypointHolder(const Transform& levelRoot);
  // The path under `holder` in order: each child that is a stop, then that
  // child's own children that are stops (two levels: a group, then its stops).
  static std::vector<Waypoint*> CollectPath(const Transform& holder);
  // What makes the stage under `levelRoot` unplayable, one message each (empty
  // when fine): a holder with fewer than kMinWaypoints stops. A stage without
  // any holder is not refused here: it is played without a path.
  static std::vector<std::string> FindPathErrors(const Transform& levelRoot);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void Describe(FieldList<WaypointsManager>& f);

 private:
  Routine ProcessWaypoint(Handle<Waypoint> waypoint);
};

}  // namespace kp

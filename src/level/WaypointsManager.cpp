/*
 * Builds a list of stops from the level's hierarchy and then runs one routine per stop.
 * GetNextWaypoint and ProcessWaypoint call each other until numberWaypoint passes the end of the
 * list or the fighter is dead. Each routine raises its events, then polls onMove every frame, so
 * the path stays at a stop until a listener clears that flag. numberWaypoint is the shared cursor
 * and advances only once a stop is completed or found destroyed.
 */
#include "level/WaypointsManager.h"

#include <fmt/core.h>

#include "avatar/Fighter.h"
#include "core/User.h"
#include "level/Level.h"
#include "level/Waypoint.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace kp {

namespace {

bool GameIsRunning() { return User::instance && User::instance->gameIsRunning; }

void RaiseIfListened(Event<Waypoint*>& event, Waypoint* waypoint) {
  if (!event.Empty()) event.Raise(waypoint);
}

}  // namespace

void WaypointsManager::Awake() {
  if (instance && instance.get() != this)
    LogWarning("WaypointsManager \"{}\": another WaypointsManager (\"{}\") is live; this one takes over",
               gameObject()->name(), instance->gameObject()->name());
  instance = this;
}

void WaypointsManager::OnDestroy() {
  // A manager that has already been replaced in Awake must not clear the handle of its successor.
  if (instance.get() == this) instance.Reset();
}

Transform* WaypointsManager::FindWaypointHolder(const Transform& levelRoot) {
  for (Transform* child : levelRoot.children()) {
    if (child->childCount() == 0) continue;
    // Only the first child of each candidate is tested, so a group whose first child is not a stop
    // is passed over even if later children are.
    if (child->GetChild(0)->gameObject()->GetComponent<Waypoint>()) return child;
  }
  return nullptr;
}

std::vector<Waypoint*> WaypointsManager::CollectPath(const Transform& holder) {
  std::vector<Waypoint*> path;
  for (Transform* child : holder.children()) {
    // The parent goes in before its children: a stop A with child stops B and C yields A, B, C.
    // Anything nested deeper is not collected.
    if (auto* stop = child->gameObject()->GetComponent<Waypoint>()) path.push_back(stop);
    for (Transform* grandchild : child->children())
      if (auto* stop = grandchild->gameObject()->GetComponent<Waypoint>()) path.push_back(stop);
  }
  return path;
}

std::vector<std::string> WaypointsManager::FindPathErrors(const Transform& levelRoot) {
  std::vector<std::string> errors;
  const Transform* holder = FindWaypointHolder(levelRoot);
  if (!holder) return errors;
  const size_t count = CollectPath(*holder).size();
  if (count < static_cast<size_t>(kMinWaypoints))
    errors.push_back(fmt::format("the path under \"{}\" has {} waypoint{}; a path needs at least {}",
                                 holder->gameObject()->name(), count, count == 1 ? "" : "s", kMinWaypoints));
  return errors;
}

void WaypointsManager::Start() {
  currentLevel = Level::instance ? Level::instance.get() : scene()->FindObjectOfType<Level>();
  parentWaypoints.Reset();
  if (currentLevel) {
    if (Transform* holder = FindWaypointHolder(*currentLevel->transform()))
      parentWaypoints = Handle<Transform>(holder, holder->gameObject());
  }
  if (!parentWaypoints) {
    LogInfo("parent waypoints = null !");
    return;
  }

  waypoints.clear();
  for (Waypoint* stop : CollectPath(*parentWaypoints)) waypoints.emplace_back(stop);
  waypointsEnemies.clear();
  for (const Handle<Waypoint>& stop : waypoints)
    if (stop->type == Waypoint::Type::Enemy) waypointsEnemies.push_back(stop);
  LogInfo("waypointc count = {}", waypoints.size());
  LogInfo("waypoints enemies = {}", waypointsEnemies.size());

  // Checked by the catalogue when it creates a stage; a stage placed any other
  // way gets the same refusal here rather than a start that reads past the path.
  for (const std::string& error : FindPathErrors(*currentLevel->transform())) {
    LogError("WaypointsManager: stage \"{}\": {}; the path is not walked", currentLevel->gameObject()->name(), error);
    waypoints.clear();
    waypointsEnemies.clear();
    return;
  }

  // The path check above guarantees at least three entries, which keeps these indices in range.
  // With five stops the finish platform starts at index 2; with exactly three it starts at index
  // 0, the very first stop.
  currentWaypoint = waypoints[0];
  lookWaypoint = waypoints[1];
  firstWaypointOnFinishPlatform = waypoints[waypoints.size() - 3];
  GetNextWaypoint();
}

void WaypointsManager::GetNextWaypoint() {
  if (User::instance && User::instance->fighter && User::instance->fighter->dead) return;
  // This is also how the walk ends: after the last stop the cursor equals the list size and no
  // further routine is started. An empty list stops here too.
  if (numberWaypoint < 0 || numberWaypoint >= static_cast<int32_t>(waypoints.size())) return;
  StartRoutine(ProcessWaypoint(waypoints[static_cast<size_t>(numberWaypoint)]));
}

Routine WaypointsManager::ProcessWaypoint(Handle<Waypoint> waypoint) {
  // A named wait: GCC 12 destroys a temporary inside a co_await expression twice.
  WaitWhile notRunning([] { return !GameIsRunning(); });
  co_await notRunning;

  if (!waypoint) {
    // Destroyed while the path waited: skip the stop rather than stall the path.
    LogWarning("WaypointsManager: waypoint {} of the path is gone; skipped", numberWaypoint);
    ++numberWaypoint;
    GetNextWaypoint();
    co_return;
  }
  // Set before any event is raised, so a listener that clears it at once is respected and the loop
  // below is skipped.
  onMove = true;
  currentWaypoint = waypoint;
  const size_t next = static_cast<size_t>(numberWaypoint) + 1;
  // On the last stop there is no next one, so lookWaypoint keeps its earlier value.
  if (next < waypoints.size()) lookWaypoint = waypoints[next];

  RaiseIfListened(OnWaypointTrigger, waypoint.get());
  // The handle is tested again after each event because a listener may have destroyed the stop.
  if (waypoint && waypoint == firstWaypointOnFinishPlatform)
    RaiseIfListened(OnWaypointFirstOnFinishPlatform, waypoint.get());
  if (waypoint && !waypoints.empty() && waypoint == waypoints.back()) RaiseIfListened(OnWaypointFinish, waypoint.get());

  while (onMove) {
    if (waypoint) RaiseIfListened(WhileOnMovementTrigger, waypoint.get());
    co_await NextFrame();
  }

  // Raised before the cursor moves, so listeners still see numberWaypoint at the stop just
  // completed.
  RaiseIfListened(LookWaypointTrigger, lookWaypoint.get());
  ++numberWaypoint;
  if (currentWaypoint) currentWaypoint->isDone = true;
  GetNextWaypoint();
}

void WaypointsManager::Describe(FieldList<WaypointsManager>& /*f*/) {}

}  // namespace kp

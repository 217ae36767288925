/*
 * Ties five level component types to the authored names they are registered under, so one call
 * with a registry makes the whole set known to it.
 */
#include "level/LevelComponents.h"

#include "level/Level.h"
#include "level/Stage.h"
#include "level/StageManager.h"
#include "level/Waypoint.h"
#include "level/WaypointsManager.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

void RegisterLevelComponents(TypeRegistry& registry) {
  registry.Register<Stage>("Stage");
  registry.Register<StageManager>("StageManager");
  registry.Register<Level>("Level");
  registry.Register<Waypoint>("Waypoint");
  registry.Register<WaypointsManager>("WaypointsManager");
}

}  // namespace kp

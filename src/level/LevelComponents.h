#pragma once

namespace kp {

class TypeRegistry;

// Registers the components of the levels under their authored names:
// "Stage", "StageManager", "Level", "Waypoint", "WaypointsManager".
void RegisterLevelComponents(TypeRegistry& registry);

}  // namespace kp

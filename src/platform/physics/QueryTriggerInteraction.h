#pragma once

namespace kp {

// Whether a query sees trigger colliders: UseGlobal follows
// PhysicsSettings::queriesHitTriggers (true unless authored otherwise).
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

}  // namespace kp

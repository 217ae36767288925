#pragma once

#include <array>

#include "platform/scene/FieldTraits.h"

namespace kp {

// Discrete bodies are tested at the poses of each step and may pass through
// thin or small colliders when fast. The continuous modes sweep the body over
// the step so that it stops at the first solid collider in its way (one
// mechanism serves all three; the names are kept for authored data).
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };

constexpr std::array<EnumName<CollisionDetectionMode>, 4> EnumNames(CollisionDetectionMode) {
  return {{{"Discrete", CollisionDetectionMode::Discrete},
           {"Continuous", CollisionDetectionMode::Continuous},
           {"ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic},
           {"ContinuousSpeculative", CollisionDetectionMode::ContinuousSpeculative}}};
}

}  // namespace kp

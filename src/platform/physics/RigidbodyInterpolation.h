#pragma once

#include <array>

#include "platform/scene/FieldTraits.h"

namespace kp {

// Interpolate draws a body between the poses of the last two physics steps,
// one step behind the simulation, so that motion looks smooth when frames and
// steps do not line up.
enum class RigidbodyInterpolation { None = 0, Interpolate = 1 };

constexpr std::array<EnumName<RigidbodyInterpolation>, 2> EnumNames(RigidbodyInterpolation) {
  return {{{"None", RigidbodyInterpolation::None}, {"Interpolate", RigidbodyInterpolation::Interpolate}}};
}

}  // namespace kp

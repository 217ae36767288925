#pragma once

#include <array>
#include <cstdint>

#include "platform/scene/FieldTraits.h"

namespace kp {

// The look of the escape vehicle, which also decides how it idles and leaves.
enum class TransportType : std::int32_t { Helycopter = 0, SpaceShip = 1, Ship = 2 };
constexpr std::array<EnumName<TransportType>, 3> EnumNames(TransportType) {
  return {{{"Helycopter", TransportType::Helycopter},
           {"SpaceShip", TransportType::SpaceShip},
           {"Ship", TransportType::Ship}}};
}

}  // namespace kp

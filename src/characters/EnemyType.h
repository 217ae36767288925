/*
 * Pairs each enemy kind with its text name; a new kind must also grow the two-entry array.
 */
#pragma once

#include <array>
#include <cstdint>

#include "platform/scene/FieldTraits.h"

namespace kp {

enum class EnemyType : std::int32_t { classic = 0, big = 1 };
constexpr std::array<EnumName<EnemyType>, 2> EnumNames(EnemyType) {
  return {{{"classic", EnemyType::classic}, {"big", EnemyType::big}}};
}

}  // namespace kp

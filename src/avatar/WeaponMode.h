#pragma once

#include <array>
#include <cstdint>

#include "platform/scene/FieldTraits.h"

namespace kp {

// What a tap does with the weapon held. The numbers are stored in booster assets.
enum class WeaponMode : std::int32_t {
  default_throw = 0,       // the knife
  weapon_shot = 1,         // a gun held in the hands that fires shells
  weapon_throw = 2,        // a thrown booster object
  hands_shot = 3,          // a weapon model with its own hands, fired
  boss_kill_cutscene = 4,  // the bazooka of the boss finish
  crossbow = 5,
};
constexpr std::array<EnumName<WeaponMode>, 6> EnumNames(WeaponMode) {
  return {{{"default_throw", WeaponMode::default_throw},
           {"weapon_shot", WeaponMode::weapon_shot},
           {"weapon_throw", WeaponMode::weapon_throw},
           {"hands_shot", WeaponMode::hands_shot},
           {"boss_kill_cutscene", WeaponMode::boss_kill_cutscene},
           {"crossbow", WeaponMode::crossbow}}};
}

}  // namespace kp

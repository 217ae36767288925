#pragma once

#include <array>
#include <cstdint>

#include "platform/scene/FieldTraits.h"

namespace kp {

// Axes along which a Rigidbody may not move or about which it may not turn.
// The axes are world axes.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};

// Authored by name, or as the number of a combination.
constexpr std::array<EnumName<RigidbodyConstraints>, 10> EnumNames(RigidbodyConstraints) {
  return {{{"None", RigidbodyConstraints::None},
           {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
           {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
           {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
           {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
           {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
           {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
           {"FreezePosition", RigidbodyConstraints::FreezePosition},
           {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
           {"FreezeAll", RigidbodyConstraints::FreezeAll}}};
}

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<uint32_t>(a) & static_cast<uint32_t>(RigidbodyConstraints::FreezeAll));
}
// True when every axis of `flags` is frozen in `c`.
constexpr bool HasConstraint(RigidbodyConstraints c, RigidbodyConstraints flags) {
  return (static_cast<uint32_t>(c) & static_cast<uint32_t>(flags)) == static_cast<uint32_t>(flags);
}

}  // namespace kp

#pragma once

#include <array>

#include "platform/scene/FieldTraits.h"

namespace kp {

// How an Animation component repeats its clip: as the clip says, once, or looped.
enum class AnimationWrapMode { Default, Once, Loop };

constexpr std::array<EnumName<AnimationWrapMode>, 3> EnumNames(AnimationWrapMode) {
  return {
      {{"Default", AnimationWrapMode::Default}, {"Once", AnimationWrapMode::Once}, {"Loop", AnimationWrapMode::Loop}}};
}

}  // namespace kp

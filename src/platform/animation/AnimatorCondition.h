#pragma once

#include <array>
#include <string>

#include "platform/scene/FieldList.h"

namespace kp {

// What a condition asks of its parameter; the mode also says which type of
// parameter it reads: Trigger a trigger, If / IfNot a bool, Greater / Less a
// float (or an int when no float has that name), Equals / NotEqual an int.
enum class AnimatorConditionMode { Trigger, If, IfNot, Greater, Less, Equals, NotEqual };

constexpr std::array<EnumName<AnimatorConditionMode>, 7> EnumNames(AnimatorConditionMode) {
  return {{{"Trigger", AnimatorConditionMode::Trigger},
           {"If", AnimatorConditionMode::If},
           {"IfNot", AnimatorConditionMode::IfNot},
           {"Greater", AnimatorConditionMode::Greater},
           {"Less", AnimatorConditionMode::Less},
           {"Equals", AnimatorConditionMode::Equals},
           {"NotEqual", AnimatorConditionMode::NotEqual}}};
}

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::Trigger;
  // Compared with for Greater, Less, Equals and NotEqual (strictly for the first two).
  float threshold = 0;

  static void Describe(FieldList<AnimatorCondition>& f) {
    f.Field("parameter", &AnimatorCondition::parameter)
        .Field("mode", &AnimatorCondition::mode)
        .Field("threshold", &AnimatorCondition::threshold);
  }
};

}  // namespace kp

#pragma once

#include <array>
#include <string>

#include "platform/scene/FieldList.h"

namespace kp {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

constexpr std::array<EnumName<AnimatorParameterType>, 4> EnumNames(AnimatorParameterType) {
  return {{{"Float", AnimatorParameterType::Float},
           {"Int", AnimatorParameterType::Int},
           {"Bool", AnimatorParameterType::Bool},
           {"Trigger", AnimatorParameterType::Trigger}}};
}

// A value an animator controller's transitions read. Parameters are told apart
// by name *and* type: one controller may declare a trigger and a bool of the
// same name, and SetTrigger / SetBool reach the one of their own type.
struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Trigger;
  // The starting value: a float for Float, rounded for Int, non-zero is true
  // for Bool; triggers always start cleared.
  float defaultValue = 0;

  static void Describe(FieldList<AnimatorParameter>& f) {
    f.Field("name", &AnimatorParameter::name)
        .Field("type", &AnimatorParameter::type)
        .Field("default", &AnimatorParameter::defaultValue);
  }
};

}  // namespace kp

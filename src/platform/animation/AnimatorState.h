#pragma once

#include <string>

#include "platform/scene/FieldList.h"

namespace kp {

// A state of an animator controller: one clip played at a speed.
struct AnimatorState {
  std::string name;
  // The name of a clip of the controller; "" plays nothing (an empty state
  // that leaves the pose to the rest values).
  std::string clip;
  float speed = 1;
  // A float parameter multiplying `speed` ("Attack speed"); "" for none.
  std::string speedParameter;

  static void Describe(FieldList<AnimatorState>& f) {
    f.Field("name", &AnimatorState::name)
        .Field("clip", &AnimatorState::clip)
        .Field("speed", &AnimatorState::speed)
        .Field("speedParameter", &AnimatorState::speedParameter);
  }
};

}  // namespace kp

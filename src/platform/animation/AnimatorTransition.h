#pragma once

#include <string>
#include <vector>

#include "platform/animation/AnimatorCondition.h"
#include "platform/scene/FieldList.h"

namespace kp {

// A move from one state (or from any state) to another, taken in the first
// frame its conditions all hold and, with an exit time, the source state has
// reached it. Taking it clears the triggers its conditions read.
struct AnimatorTransition {
  // The source state's name; "" with `fromAnyState` for an any-state transition.
  std::string from;
  bool fromAnyState = false;
  std::string to;
  std::vector<AnimatorCondition> conditions;
  // Exit time in normalised time of the source state (1 = the end of its clip).
  // A looping state below 1 offers the transition once per loop, as it passes
  // that point; otherwise it stays open from that point on.
  bool hasExitTime = false;
  float exitTime = 1;
  // Cross-fade length in seconds; 0 switches at once.
  float duration = 0.25f;
  // Where the destination starts, in its normalised time.
  float offset = 0;
  // Any-state transitions only: whether it may restart the state it leads to.
  bool canTransitionToSelf = false;

  static void Describe(FieldList<AnimatorTransition>& f) {
    f.Field("from", &AnimatorTransition::from)
        .Field("fromAnyState", &AnimatorTransition::fromAnyState)
        .Field("to", &AnimatorTransition::to)
        .Field("conditions", &AnimatorTransition::conditions)
        .Field("hasExitTime", &AnimatorTransition::hasExitTime)
        .Field("exitTime", &AnimatorTransition::exitTime)
        .Field("duration", &AnimatorTransition::duration)
        .Field("offset", &AnimatorTransition::offset)
        .Field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
  }
};

}  // namespace kp

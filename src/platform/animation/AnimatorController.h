#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorParameter.h"
#include "platform/animation/AnimatorState.h"
#include "platform/animation/AnimatorTransition.h"
#include "platform/scene/FieldList.h"

namespace kp {

// The authored graph an Animator plays: its parameters, its clips, its states
// and the transitions between them. Plain data, shared read-only
// (std::shared_ptr<const AnimatorController>) by every animator that uses it;
// problems (unknown states, clips or parameters) are reported by the animator
// that is given the controller.
struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimationClip> clips;
  std::vector<AnimatorState> states;
  // The state entered first; "" for the first state.
  std::string defaultState;
  // Checked in order: any-state transitions first, then those of the current state.
  std::vector<AnimatorTransition> transitions;

  // A graph of one state named after the clip, playing it (what a component
  // that plays a single clip once builds).
  static std::shared_ptr<const AnimatorController> ForClip(const AnimationClip& clip);

  const AnimatorState* FindState(std::string_view stateName) const;
  const AnimationClip* FindClip(std::string_view clipName) const;

  // --- Building in code (tests, tools). ---
  AnimatorController& AddParameter(std::string parameterName, AnimatorParameterType type, float defaultValue = 0);
  // Adds the clip and a state of the same name playing it.
  AnimatorController& AddState(const AnimationClip& clip, float speed = 1, std::string speedParameter = {});
  AnimatorTransition& AddTransition(std::string from, std::string to);
  AnimatorTransition& AddAnyStateTransition(std::string to);

  static void Describe(FieldList<AnimatorController>& f) {
    f.Field("name", &AnimatorController::name)
        .Field("parameters", &AnimatorController::parameters)
        .Field("clips", &AnimatorController::clips)
        .Field("states", &AnimatorController::states)
        .Field("defaultState", &AnimatorController::defaultState)
        .Field("transitions", &AnimatorController::transitions);
  }
};

// Controllers are authored inline (an object of the fields above) and shared once read.
template <>
struct FieldTraits<std::shared_ptr<const AnimatorController>> {
  static void Read(FieldReader& r, std::shared_ptr<const AnimatorController>& v) {
    if (r.kind() == FieldReader::Kind::Null) {
      v.reset();
      return;
    }
    auto controller = std::make_shared<AnimatorController>();
    FieldListOf<AnimatorController>().Read(r, *controller, "AnimatorController");
    if (!r.failed()) v = std::move(controller);
  }
};

}  // namespace kp

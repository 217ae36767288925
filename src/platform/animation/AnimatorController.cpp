/*
 * Builds animator graphs in code and looks up their states and clips by name. States, clips and
 * transitions refer to each other by plain strings that are stored unchecked, so they may be added
 * in any order. AddParameter and AddState return the controller for chaining, while the transition
 * builders return the new entry for the caller to fill in.
 */
#include "platform/animation/AnimatorController.h"

namespace kp {

std::shared_ptr<const AnimatorController> AnimatorController::ForClip(const AnimationClip& clip) {
  auto controller = std::make_shared<AnimatorController>();
  controller->name = clip.name;
  controller->AddState(clip);
  return controller;
}

const AnimatorState* AnimatorController::FindState(std::string_view stateName) const {
  // The first of several equal names wins. The pointer refers into `states`, so adding a state may
  // invalidate it.
  for (const AnimatorState& s : states)
    if (s.name == stateName) return &s;
  return nullptr;
}

const AnimationClip* AnimatorController::FindClip(std::string_view clipName) const {
  for (const AnimationClip& c : clips)
    if (c.name == clipName) return &c;
  return nullptr;
}

AnimatorController& AnimatorController::AddParameter(std::string parameterName, AnimatorParameterType type,
                                                     float defaultValue) {
  parameters.push_back(AnimatorParameter{std::move(parameterName), type, defaultValue});
  return *this;
}

AnimatorController& AnimatorController::AddState(const AnimationClip& clip, float speed, std::string speedParameter) {
  clips.push_back(clip);
  states.push_back(AnimatorState{clip.name, clip.name, speed, std::move(speedParameter)});
  return *this;
}

// The reference points into `transitions`: finish filling it in before adding another transition,
// which may move the elements.
AnimatorTransition& AnimatorController::AddTransition(std::string from, std::string to) {
  AnimatorTransition& t = transitions.emplace_back();
  t.from = std::move(from);
  t.to = std::move(to);
  return t;
}

AnimatorTransition& AnimatorController::AddAnyStateTransition(std::string to) {
  AnimatorTransition& t = transitions.emplace_back();
  t.fromAnyState = true;
  t.to = std::move(to);
  return t;
}

}  // namespace kp

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/PoseBinding.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"

namespace kp {

// Plays an AnimatorController on its object and the objects below it.
//
// Each Update (scaled time, or real time with `unscaledTime`) advances the
// current state by deltaTime * speed * the state's speed (times its speed
// parameter), then, unless a cross-fade is running, takes the first
// transition that is open: any-state transitions first, then those of the
// current state, in authored order. A cross-fade blends the two states' poses
// linearly over the transition's duration, both states advancing; no other
// transition is taken until it ends. Then the pose is written to the local
// transforms (and animated float properties) of the bound objects.
//
// Triggers stay set until a transition whose conditions read them is taken,
// or ResetTrigger clears them. Parameters are keyed by name and type; setting
// one the controller does not declare does nothing, with one warning per
// name and type.
//
// Swapping the controller (SetController) puts back the rest values of what
// the old one animated, starts the new one in its default state, and keeps the
// values of parameters both controllers declare with the same name and type
// (set triggers included); the others start at the new controller's defaults.
//
// Bones are bound lazily at the first update after the controller is set;
// call Rebind() after adding or replacing objects below the animator (an
// instantiated weapon model). Disabling the component stops evaluation and
// leaves the pose as it is; enabling it again continues where it was.
class Animator : public Component {
 public:
  Animator() = default;

  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  // Null stops playback and restores the rest values of what was animated.
  void SetController(std::shared_ptr<const AnimatorController> controller);

  // --- Parameters. ---
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetTrigger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  bool HasParameter(std::string_view name, AnimatorParameterType type) const;

  // --- Playback. ---
  // Jumps to the state at once (ending any cross-fade), `normalizedTime` into
  // it. An unknown state gives a warning and changes nothing.
  void Play(std::string_view state, float normalizedTime = 0);
  // Cross-fades from the current state to `state` over `durationSeconds`.
  void CrossFade(std::string_view state, float durationSeconds, float normalizedTime = 0);
  // No state plays and nothing is written until Play or SetController.
  void Stop();
  bool isPlaying() const;
  // Resolves the clips' bone paths again on the next update.
  void Rebind();
  // Advances by `deltaSeconds` and writes the pose; what Update does. For
  // graphs driven by hand (tools, tests).
  void Evaluate(float deltaSeconds);

  // --- What plays. ---
  // The current state's name; "" when stopped or without a controller.
  std::string_view currentState() const;
  bool IsInState(std::string_view state) const { return isPlaying() && currentState() == state; }
  // Time in the current state over its clip's length (1 = one pass; keeps
  // growing past 1).
  float normalizedTime() const;
  bool IsInTransition() const;
  // The state being faded to; "" outside a cross-fade.
  std::string_view nextState() const;

  // Multiplies every state's speed.
  float speed = 1;
  // Advance by real time (screens shown while the game is paused).
  bool unscaledTime = false;

  void Update() override;

  static void Describe(FieldList<Animator>& f) {
    f.Field("controller", &Animator::controller_)
        .Field("speed", &Animator::speed)
        .Field("unscaledTime", &Animator::unscaledTime);
  }

 private:
  struct Parameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float floatValue = 0;
    int intValue = 0;
    bool boolValue = false;  // bools and triggers
  };
  struct Condition {
    int parameter = -1;
    AnimatorConditionMode mode = AnimatorConditionMode::Trigger;
    float threshold = 0;
  };
  struct Transition {
    int from = -1;  // -1: any state
    int to = -1;
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0;
    float offset = 0;
    bool canTransitionToSelf = false;
  };
  struct State {
    const AnimatorState* authored = nullptr;
    const AnimationClip* clip = nullptr;
    int clipIndex = -1;
    int speedParameter = -1;
  };
  struct Playing {
    int state = -1;
    float time = 0;  // seconds in the state, unwrapped
    float previousNormalized = 0;
  };

  // Compiles a controller that arrived through the authored field; queries call it too.
  void EnsureCompiled() const;
  void Compile();
  void EnsureBound();
  int FindParameter(std::string_view name, AnimatorParameterType type) const;
  // The parameter to write, or null after warning once.
  Parameter* Writable(std::string_view name, AnimatorParameterType type);
  const Parameter* Readable(std::string_view name, AnimatorParameterType type) const;
  int FindStateIndex(std::string_view name) const;
  bool StateLoops(int state) const;
  float StateLength(int state) const;
  float NormalizedOf(const Playing& p) const;
  void Advance(Playing& p, float delta);
  bool ConditionsHold(const Transition& t) const;
  bool ExitReached(const Transition& t) const;
  void Take(const Transition& t);
  void Enter(int state, float normalizedTime, float fadeSeconds);
  void WritePose();
  std::string OwnerName() const;
  // Logs each distinct message once in this animator's life.
  void WarnOnce(std::string message) const;

  std::shared_ptr<const AnimatorController> controller_;
  const AnimatorController* compiledFor_ = nullptr;
  std::vector<Parameter> parameters_;
  std::vector<State> states_;
  std::vector<Transition> transitions_;
  int defaultState_ = -1;

  Playing current_;
  Playing next_;
  float fadeTime_ = 0;
  float fadeDuration_ = 0;

  PoseBinding binding_;
  bool bindingDirty_ = true;
  PoseBinding::Pose poseA_;
  PoseBinding::Pose poseB_;
  PoseBinding::Pose blended_;
  mutable std::vector<std::string> warned_;
};

}  // namespace kp

/*
 * Turns a controller's authored names into index tables once, then plays them as a state machine.
 * Compile resolves parameters, states and transitions; Evaluate compiles and binds if needed,
 * advances the playing state and any fade target, takes at most one transition and writes the
 * pose. The authored data stays in the shared controller and states_ points into it, so the tables
 * are valid only while controller_ holds it. An index of -1 means none, except in a transition's
 * from, where it means any state. Setters and queries compile on demand, so they work before the
 * first update.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Clock.h"

namespace kp {

namespace {

const char* TypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  return "?";
}

}  // namespace

// --- Controller. ---

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  // The same pointer is skipped only once compiled; a controller that arrived through the authored
  // field still has to go through Compile.
  if (controller == controller_ && compiledFor_ == controller_.get()) return;
  // Rest values go back before the swap, while controller_ still holds the clips the binding was
  // made from.
  binding_.Restore();
  bindingDirty_ = true;
  controller_ = std::move(controller);
  Compile();
}

// A const query can end up here and rebuild the tables, which also puts playback back in the
// default state.
void Animator::EnsureCompiled() const {
  if (compiledFor_ != controller_.get()) const_cast<Animator*>(this)->Compile();
}

// Works in dependency order: parameters first, because states and conditions store parameter
// indices, then states, because transitions store state indices. Without a controller the tables
// stay empty and current_ has no state, so Evaluate does nothing.
void Animator::Compile() {
  compiledFor_ = controller_.get();
  std::vector<Parameter> previous = std::move(parameters_);
  parameters_.clear();
  states_.clear();
  transitions_.clear();
  defaultState_ = -1;
  current_ = Playing{};
  next_ = Playing{};
  bindingDirty_ = true;
  if (!controller_) return;
  const AnimatorController& c = *controller_;
  const std::string owner = OwnerName();

  for (const AnimatorParameter& authored : c.parameters) {
    // parameters_ holds only what this loop has added so far, so a hit is a duplicate. The same
    // name with another type is a separate parameter.
    if (FindParameter(authored.name, authored.type) >= 0) {
      WarnOnce(fmt::format("{}: controller '{}' declares the {} '{}' twice; the first is kept", owner, c.name,
                           TypeName(authored.type), authored.name));
      continue;
    }
    Parameter p;
    p.name = authored.name;
    p.type = authored.type;
    // The one authored number seeds each kind of value: 2.6 gives the float 2.6 and the int 3. A
    // trigger starts unset whatever its default.
    p.floatValue = authored.defaultValue;
    p.intValue = static_cast<int>(std::lround(authored.defaultValue));
    p.boolValue = authored.type == AnimatorParameterType::Bool && authored.defaultValue != 0;
    for (const Parameter& old : previous) {
      if (old.name == p.name && old.type == p.type) {
        p = old;
        break;
      }
    }
    parameters_.push_back(std::move(p));
  }

  for (const AnimatorState& authored : c.states) {
    // A state is added even when its clip or speed parameter is not found, so indices in states_
    // match those in the controller.
    State s;
    s.authored = &authored;
    if (!authored.clip.empty()) {
      for (size_t i = 0; i < c.clips.size(); ++i) {
        if (c.clips[i].name == authored.clip) {
          s.clip = &c.clips[i];
          s.clipIndex = static_cast<int>(i);
          break;
        }
      }
      if (!s.clip)
        WarnOnce(
            fmt::format("{}: state '{}' of controller '{}' plays clip '{}', which it does "
                        "not hold; the state plays nothing",
                        owner, authored.name, c.name, authored.clip));
    }
    if (!authored.speedParameter.empty()) {
      s.speedParameter = FindParameter(authored.speedParameter, AnimatorParameterType::Float);
      if (s.speedParameter < 0)
        WarnOnce(
            fmt::format("{}: state '{}' of controller '{}' takes its speed from '{}', which is no float "
                        "parameter; the speed parameter is ignored",
                        owner, authored.name, c.name, authored.speedParameter));
    }
    states_.push_back(s);
  }

  if (!states_.empty()) {
    // An empty default name means the first authored state.
    defaultState_ = c.defaultState.empty() ? 0 : FindStateIndex(c.defaultState);
    if (defaultState_ < 0) {
      WarnOnce(fmt::format("{}: controller '{}' starts in '{}', which is no state; it starts in '{}'", owner, c.name,
                           c.defaultState, c.states.front().name));
      defaultState_ = 0;
    }
  }

  for (const AnimatorTransition& authored : c.transitions) {
    const std::string label = fmt::format("{} -> {}", authored.fromAnyState ? "any state" : authored.from, authored.to);
    Transition t;
    t.from = authored.fromAnyState ? -1 : FindStateIndex(authored.from);
    t.to = FindStateIndex(authored.to);
    if ((!authored.fromAnyState && t.from < 0) || t.to < 0) {
      WarnOnce(
          fmt::format("{}: transition '{}' of controller '{}' names a state it does not "
                      "hold; it is never taken",
                      owner, label, c.name));
      continue;
    }
    bool ok = true;
    for (const AnimatorCondition& ac : authored.conditions) {
      Condition cond;
      cond.mode = ac.mode;
      cond.threshold = ac.threshold;
      switch (ac.mode) {
        case AnimatorConditionMode::Trigger:
          cond.parameter = FindParameter(ac.parameter, AnimatorParameterType::Trigger);
          break;
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::IfNot:
          cond.parameter = FindParameter(ac.parameter, AnimatorParameterType::Bool);
          break;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
          cond.parameter = FindParameter(ac.parameter, AnimatorParameterType::Float);
          // Ordering tests prefer a float parameter and equality tests an int one, each falling
          // back to the other kind. If "Speed" is declared as both, Greater reads the float and
          // Equals the int.
          if (cond.parameter < 0) cond.parameter = FindParameter(ac.parameter, AnimatorParameterType::Int);
          break;
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual:
          cond.parameter = FindParameter(ac.parameter, AnimatorParameterType::Int);
          if (cond.parameter < 0) cond.parameter = FindParameter(ac.parameter, AnimatorParameterType::Float);
          break;
      }
      if (cond.parameter < 0) {
        WarnOnce(
            fmt::format("{}: transition '{}' of controller '{}' reads '{}', which is no parameter of the "
                        "kind its condition needs; it is never taken",
                        owner, label, c.name, ac.parameter));
        ok = false;
        break;
      }
      t.conditions.push_back(cond);
    }
    if (!ok) continue;
    // With no conditions and no exit time, both ConditionsHold and ExitReached would answer true
    // and the transition would fire whenever its state was current.
    if (!authored.hasExitTime && t.conditions.empty()) {
      WarnOnce(
          fmt::format("{}: transition '{}' of controller '{}' has neither conditions nor an exit "
                      "time; it is never taken",
                      owner, label, c.name));
      continue;
    }
    t.hasExitTime = authored.hasExitTime;
    t.exitTime = authored.exitTime;
    // A negative duration becomes 0, which Enter treats as an immediate jump.
    t.duration = std::max(0.0f, authored.duration);
    t.offset = authored.offset;
    t.canTransitionToSelf = authored.canTransitionToSelf;
    transitions_.push_back(std::move(t));
  }

  current_.state = defaultState_;
}

// Clips are passed in the controller's order, so State::clipIndex also selects the right clip in
// binding_.
void Animator::EnsureBound() {
  if (!bindingDirty_ || !gameObject()) return;
  std::vector<const AnimationClip*> clips;
  if (controller_)
    for (const AnimationClip& clip : controller_->clips) clips.push_back(&clip);
  binding_.Bind(*transform(), clips, OwnerName());
  bindingDirty_ = false;
}

// Playing time, fades and parameters are left alone; only the link to the objects is made again,
// by EnsureBound in the next Evaluate that has a state to play.
void Animator::Rebind() {
  binding_.Restore();
  bindingDirty_ = true;
}

// --- Parameters. ---

int Animator::FindParameter(std::string_view name, AnimatorParameterType type) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].type == type && parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pointer leads into parameters_ and is good only until the next Compile, so callers use it at
// once.
Animator::Parameter* Animator::Writable(std::string_view name, AnimatorParameterType type) {
  EnsureCompiled();
  const int index = FindParameter(name, type);
  if (index >= 0) return &parameters_[index];
  WarnOnce(fmt::format("{}: controller '{}' has no {} parameter '{}'", OwnerName(),
                       controller_ ? controller_->name : std::string("(none)"), TypeName(type), name));
  return nullptr;
}

// Unlike Writable this gives no warning: getters answer false or 0 for an undeclared parameter.
const Animator::Parameter* Animator::Readable(std::string_view name, AnimatorParameterType type) const {
  EnsureCompiled();
  const int index = FindParameter(name, type);
  return index >= 0 ? &parameters_[index] : nullptr;
}

// A trigger is a flag, not a counter: setting it twice before a transition consumes it counts
// once.
void Animator::SetTrigger(std::string_view name) {
  if (Parameter* p = Writable(name, AnimatorParameterType::Trigger)) p->boolValue = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (Parameter* p = Writable(name, AnimatorParameterType::Trigger)) p->boolValue = false;
}
bool Animator::GetTrigger(std::string_view name) const {
  const Parameter* p = Readable(name, AnimatorParameterType::Trigger);
  return p && p->boolValue;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (Parameter* p = Writable(name, AnimatorParameterType::Bool)) p->boolValue = value;
}
bool Animator::GetBool(std::string_view name) const {
  const Parameter* p = Readable(name, AnimatorParameterType::Bool);
  return p && p->boolValue;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (Parameter* p = Writable(name, AnimatorParameterType::Int)) p->intValue = value;
}
int Animator::GetInteger(std::string_view name) const {
  const Parameter* p = Readable(name, AnimatorParameterType::Int);
  return p ? p->intValue : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (Parameter* p = Writable(name, AnimatorParameterType::Float)) p->floatValue = value;
}
float Animator::GetFloat(std::string_view name) const {
  const Parameter* p = Readable(name, AnimatorParameterType::Float);
  return p ? p->floatValue : 0.0f;
}
bool Animator::HasParameter(std::string_view name, AnimatorParameterType type) const {
  return Readable(name, type) != nullptr;
}

// --- Playback. ---

int Animator::FindStateIndex(std::string_view name) const {
  // If two states share a name, the first one authored is found.
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].authored->name == name) return static_cast<int>(i);
  return -1;
}

void Animator::Play(std::string_view state, float normalizedTime) { CrossFade(state, 0, normalizedTime); }

void Animator::CrossFade(std::string_view state, float durationSeconds, float normalizedTime) {
  EnsureCompiled();
  const int index = FindStateIndex(state);
  if (index < 0) {
    WarnOnce(fmt::format("{}: controller '{}' has no state '{}' to play", OwnerName(),
                         controller_ ? controller_->name : std::string("(none)"), state));
    return;
  }
  // This bypasses the transition table, so naming the current state restarts it or fades it into
  // itself. The new pose is written by the next Evaluate.
  Enter(index, normalizedTime, durationSeconds);
}

// Parameters and the binding are kept, so the last written pose stays on the objects.
void Animator::Stop() {
  current_ = Playing{};
  next_ = Playing{};
}

void Animator::Enter(int state, float normalizedTime, float fadeSeconds) {
  Playing p;
  p.state = state;
  // Converts a fraction to seconds: 0.5 into a 2 s clip starts at 1 s.
  p.time = normalizedTime * StateLength(state);
  // Starting both ends of the span at the same point keeps a looping state from counting an exit
  // time before its entry point as just passed.
  p.previousNormalized = normalizedTime;
  // With nothing playing there is no pose to fade from, so even a timed fade becomes a jump.
  if (fadeSeconds <= 0 || current_.state < 0) {
    current_ = p;
    next_ = Playing{};
  } else {
    // A fade requested during another replaces its target and starts over from current_; the
    // earlier target is dropped.
    next_ = p;
    fadeTime_ = 0;
    fadeDuration_ = fadeSeconds;
  }
}

float Animator::StateLength(int state) const {
  const AnimationClip* clip = states_[state].clip;
  const float length = clip ? clip->duration() : 0.0f;
  // A state without a clip, or with one of zero length, counts as 1 s long. This keeps
  // NormalizedOf from dividing by zero and lets an exit time of 2 mean two seconds in such a
  // state.
  return length > 0 ? length : 1.0f;
}

bool Animator::StateLoops(int state) const {
  const AnimationClip* clip = states_[state].clip;
  return clip && clip->loop;
}

float Animator::NormalizedOf(const Playing& p) const { return p.time / StateLength(p.state); }

void Animator::Advance(Playing& p, float delta) {
  // Must be recorded before the time moves, as ExitReached looks at the span covered by this step.
  p.previousNormalized = NormalizedOf(p);
  const State& s = states_[p.state];
  float stateSpeed = s.authored->speed;
  // The parameter scales the authored speed: 0 freezes the state and a negative product runs it
  // backwards.
  if (s.speedParameter >= 0) stateSpeed *= parameters_[s.speedParameter].floatValue;
  p.time += delta * stateSpeed;
}

// All conditions must hold, and an empty list holds. Triggers are only read here; Take clears
// them, so a transition still waiting for its exit time does not use them up.
bool Animator::ConditionsHold(const Transition& t) const {
  for (const Condition& c : t.conditions) {
    const Parameter& p = parameters_[c.parameter];
    const bool isInt = p.type == AnimatorParameterType::Int;
    const float number = isInt ? static_cast<float>(p.intValue) : p.floatValue;
    bool holds = false;
    switch (c.mode) {
      case AnimatorConditionMode::Trigger:
      case AnimatorConditionMode::If:
        holds = p.boolValue;
        break;
      case AnimatorConditionMode::IfNot:
        holds = !p.boolValue;
        break;
      case AnimatorConditionMode::Greater:
        holds = number > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        holds = number < c.threshold;
        break;
      case AnimatorConditionMode::Equals:
        // Int parameters compare against the rounded threshold, so 2.6 matches 3; floats must
        // match exactly.
        holds = isInt ? p.intValue == static_cast<int>(std::lround(c.threshold)) : number == c.threshold;
        break;
      case AnimatorConditionMode::NotEqual:
        holds = isInt ? p.intValue != static_cast<int>(std::lround(c.threshold)) : number != c.threshold;
        break;
    }
    if (!holds) return false;
  }
  return true;
}

bool Animator::ExitReached(const Transition& t) const {
  if (!t.hasExitTime) return true;
  const float previous = current_.previousNormalized;
  const float now = NormalizedOf(current_);
  // In a looping state an exit time below 1 comes round once per pass, and counts only in the step
  // that crosses it. With exit time 0.25, going from 1.20 to 1.30 compares floor(1.05) = 1 with
  // floor(0.95) = 0 and is open; going on from 1.30 to 1.40 gives 1 and 1 and is not. If the
  // conditions fail in the crossing step, the transition waits for another pass.
  if (StateLoops(current_.state) && t.exitTime < 1)
    return std::floor(now - t.exitTime) > std::floor(previous - t.exitTime);
  // Otherwise the point stays reached once passed, so conditions may come true later.
  return now >= t.exitTime;
}

void Animator::Take(const Transition& t) {
  // Clears just the triggers this transition reads; others stay set for later transitions.
  for (const Condition& c : t.conditions)
    if (parameters_[c.parameter].type == AnimatorParameterType::Trigger) parameters_[c.parameter].boolValue = false;
  Enter(t.to, t.offset, t.duration);
}

// Order matters here: compiling marks the binding dirty, so it precedes EnsureBound, and time
// advances before transitions are tested.
void Animator::Evaluate(float deltaSeconds) {
  EnsureCompiled();
  if (current_.state < 0) return;
  EnsureBound();
  const float delta = deltaSeconds * speed;
  Advance(current_, delta);
  if (next_.state >= 0) {
    Advance(next_, delta);
    // The fade follows the animator's speed but not the states' own: at speed 2 a 0.4 s fade ends
    // after 0.2 s. The absolute value lets it finish in reverse play too.
    fadeTime_ += std::fabs(delta);
    if (fadeTime_ >= fadeDuration_) {
      // The target keeps the time it gathered during the fade. The check below then runs in the
      // same step, so another transition can follow without a gap.
      current_ = next_;
      next_ = Playing{};
    }
  }
  if (next_.state < 0) {
    const Transition* taken = nullptr;
    // Pass 0 looks at any-state transitions and pass 1 at those leaving the current state; the
    // first open one ends the search.
    for (int pass = 0; pass < 2 && !taken; ++pass) {
      for (const Transition& t : transitions_) {
        if (pass == 0 ? t.from != -1 : t.from != current_.state) continue;
        // Without this, an any-state transition whose conditions stay true would keep restarting
        // its own target. A transition authored from a state to itself is not held back by the
        // flag.
        if (pass == 0 && t.to == current_.state && !t.canTransitionToSelf) continue;
        if (ConditionsHold(t) && ExitReached(t)) {
          taken = &t;
          break;
        }
      }
    }
    if (taken) Take(*taken);
  }
  // A jump taken above shows its new state in this same step, while a timed fade starts at weight
  // 0.
  WritePose();
}

void Animator::WritePose() {
  if (!binding_.bound() || current_.state < 0) return;
  auto sample = [this](const Playing& p, PoseBinding::Pose& out) {
    const State& s = states_[p.state];
    const float clipTime = s.clip ? s.clip->WrapTime(p.time) : 0.0f;
    // A state without a clip passes clipCount(), one past the last clip index, in place of a real
    // clip.
    binding_.Sample(s.clipIndex < 0 ? binding_.clipCount() : static_cast<size_t>(s.clipIndex), clipTime, out);
  };
  sample(current_, poseA_);
  if (next_.state >= 0) {
    sample(next_, poseB_);
    // A fade 0.1 s into 0.4 s has weight 0.25.
    const float weight = fadeDuration_ > 0 ? std::clamp(fadeTime_ / fadeDuration_, 0.0f, 1.0f) : 1.0f;
    PoseBinding::Blend(poseA_, poseB_, weight, blended_);
    binding_.Write(blended_);
  } else {
    binding_.Write(poseA_);
  }
}

void Animator::Update() { Evaluate(unscaledTime ? time().unscaledDeltaTime() : time().deltaTime()); }

// --- Queries. ---

bool Animator::isPlaying() const {
  // Compiling first makes the answer right even before the first update: a controller with states
  // already counts as playing.
  EnsureCompiled();
  return current_.state >= 0;
}

bool Animator::IsInTransition() const {
  EnsureCompiled();
  return next_.state >= 0;
}

// The view points at the name inside the controller, so copy it if it must outlive a controller
// swap.
std::string_view Animator::currentState() const {
  EnsureCompiled();
  return current_.state < 0 ? std::string_view() : std::string_view(states_[current_.state].authored->name);
}

std::string_view Animator::nextState() const {
  EnsureCompiled();
  return next_.state < 0 ? std::string_view() : std::string_view(states_[next_.state].authored->name);
}

// Only the state being left is reported during a fade, until the target takes its place.
float Animator::normalizedTime() const {
  EnsureCompiled();
  return current_.state < 0 ? 0.0f : NormalizedOf(current_);
}

std::string Animator::OwnerName() const {
  return fmt::format("Animator of '{}'", gameObject() ? gameObject()->name() : std::string("(unattached)"));
}

// Messages are compared by full text, including the object's name. The list survives controller
// swaps, so going back to an earlier controller does not repeat its warnings.
void Animator::WarnOnce(std::string message) const {
  if (std::find(warned_.begin(), warned_.end(), message) != warned_.end()) return;
  LogWarning("{}", message);
  warned_.push_back(std::move(message));
}

}  // namespace kp

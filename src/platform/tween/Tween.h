#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/math/Ease.h"
#include "platform/tween/LoopType.h"
#include "platform/tween/UpdateMode.h"

namespace kp {

class AnimationCurve;
class Object;
class TweenManager;

// A handle to a tween (or, through Sequence, a sequence) living in a
// TweenManager's pool. Handles are small values: copy them freely. A handle
// whose tween has ended (completed, killed, or its target died) turns inactive
// and every call on it is a harmless no-op, even after the pool slot was
// reused by another tween. A handle must not outlive its manager.
//
// When a tween starts. A tween is created idle and starts at the first update of
// its clock (see UpdateMode) once its delay has run out; the part of that
// frame's time beyond the delay is played at once. Only then are the start value
// read and a relative end computed (start + given), and, for speed-based tweens,
// the duration fixed (distance / speed). Changing the value during the delay
// therefore moves the starting point. Setters that shape the start (SetDelay,
// SetRelative, SetSpeedBased, From) only matter before the start. A tween created
// inside a tween callback first moves at the next update of its clock.
//
// Loops. SetLoops(n) plays n loops in all (1 = once, -1 = forever). A Yoyo loop
// counts each direction: 2 loops go there and back and end on the start value.
// OnStepComplete fires at the end of every loop, the last included.
//
// Ending. Reaching the end applies the end value, then fires OnUpdate,
// OnStepComplete, OnComplete and OnKill, in that order. Complete() does the same at
// once (from any point, even during the delay: the tween starts first), except
// that it skips OnStepComplete; with infinite loops it finishes the loop under
// way. Kill() leaves the value where it is and fires only OnKill; Kill(true) is
// Complete(). When the object the tween is linked to (SetLink, or the transform of
// a transform shortcut) is destroyed, the tween ends silently at its next update:
// no value is written and no callback of any kind runs, because the callbacks
// usually belong to the dead object. KillAll on the manager also ends everything
// silently.
//
// Easing. Unless given, a tween eases with the manager's default ease (OutQuad
// unless changed), read when the tween is created; punch and shake shortcuts and
// sequences default to Linear because their shape is their own. With an authored
// curve the value is start + (end - start) * curve(progress), progress in [0,1].
template <class Self>
class TweenHandle {
 public:
  TweenHandle() = default;

  Self& SetEase(Ease ease);
  // An ease by its enumerator name, ignoring case; an unknown name logs a
  // warning and leaves the manager's default ease.
  Self& SetEase(std::string_view easeName);
  // Copies the curve. Progress 0..1 reads curve(0)..curve(1); values outside
  // [0,1] overshoot the way the curve does.
  Self& SetEase(const AnimationCurve& curve);
  // Seconds on the tween's own clock before it starts.
  Self& SetDelay(float seconds);
  // loops: total number of plays, -1 for endless (see above). 0 is taken as 1.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart);
  Self& SetUpdate(UpdateMode mode);
  // The given end is an offset from the start value, added when the tween starts.
  Self& SetRelative(bool relative = true);
  // The duration given at creation is a speed instead: value units (or degrees)
  // per second. Not allowed for tweens placed in a sequence.
  Self& SetSpeedBased(bool speedBased = true);
  // Any identity for Kill(target) and IsTweening(target): a transform, a material,
  // a canvas group. Transform shortcuts set their transform.
  Self& SetTarget(const void* target);
  // Ends the tween silently when `object` is destroyed; null removes the link.
  // The tween holds the object's life token, not the object.
  Self& SetLink(const Object* object);
  // For shortcut writers: sets the target and ties the tween to `owner` for
  // good (SetLink cannot undo it), so a getter or setter that touches `owner`
  // is never called after it died.
  Self& BindTarget(const void* target, const Object& owner);
  // Multiplies the clock of this tween; 0 holds it. Negative values are refused.
  Self& SetTimeScale(float scale);

  // Callbacks (each replaces the one set before). See above for when they fire.
  Self& OnStart(std::function<void()> callback);  // when the tween starts after its delay
  Self& OnUpdate(std::function<void()> callback);  // after every change of the value
  Self& OnStepComplete(std::function<void()> callback);
  Self& OnComplete(std::function<void()> callback);
  Self& OnKill(std::function<void()> callback);

  void Kill(bool complete = false);
  void Complete();
  void Pause();
  void Play();

  // Alive: idle in its delay, playing or paused (nested ones while their sequence lives).
  bool IsActive() const;
  // Alive and not paused.
  bool IsPlaying() const;
  // Seconds per loop; for speed-based tweens known once started (0 before).
  float Duration() const;
  int CompletedLoops() const;
  const void* target() const;

  bool operator==(const TweenHandle& other) const = default;

 protected:
  TweenHandle(TweenManager* manager, uint32_t id, uint32_t generation)
      : manager_(manager), id_(id), generation_(generation) {}

  TweenManager* manager_ = nullptr;
  uint32_t id_ = 0;
  uint32_t generation_ = 0;

 private:
  friend class Sequence;
  Self& self() { return static_cast<Self&>(*this); }
};

class Tween : public TweenHandle<Tween> {
 public:
  Tween() = default;
  Tween(TweenManager* manager, uint32_t id, uint32_t generation) : TweenHandle(manager, id, generation) {}

  // Value and move/scale tweens: plays from the given end back to the current
  // value. Unlike other start values this one is read now, and the given value
  // is written at once (so nothing shows the old value during a delay). Call
  // SetRelative first for "from current + offset".
  Tween& From();
};

extern template class TweenHandle<Tween>;

}  // namespace kp

#pragma once

#include <memory>

#include "platform/math/Ease.h"

namespace kp {

class Engine;
class TweenPool;

// Owns and advances every tween and sequence of an engine (reach it through
// Engine::tweens()). Tweens live in a pool sized up front; when more are alive
// at once than the capacity the pool grows and logs one warning (once per
// manager for tweens and once for sequences), so a stage that needs more shows
// up in the log without failing. Create tweens with the shortcuts in
// ValueTweens.h, TransformTweens.h, DelayedCall.h and Sequence.h.
class TweenManager {
 public:
  explicit TweenManager(Engine& engine);
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Frame loop (see Lifecycle.h for the order). Seconds. Tweens advance in the
  // order they were created, so of two tweens on one value the later one wins.
  void UpdatePhysicsStep(float step);                       // UpdateMode::Physics
  void Update(float scaledDelta, float unscaledDelta);      // Scaled and Unscaled
  void LateUpdate(float scaledDelta, float unscaledDelta);  // Late and LateUnscaled
  // Ends every tween and sequence silently: no value written, no callback
  // (scene restart and engine shutdown, when the callbacks' owners may be gone).
  void KillAll();

  // Tweens and sequences the pool holds without growing (1500 and 300 unless
  // set). Call at start; lowering it never frees what already exists.
  void SetCapacity(int tweens, int sequences);
  int tweenCapacity() const;
  int sequenceCapacity() const;
  // Alive now, nested ones included.
  int activeTweenCount() const;
  int activeSequenceCount() const;

  // The ease of tweens created from now on without SetEase.
  void SetDefaultEase(Ease ease);
  Ease defaultEase() const;

  // Ends every tween and sequence with this target (nested ones included; their
  // sequences play on without them): Kill() or, when `complete`, Complete()
  // (a nested tween cannot be completed alone, so it is killed). Returns how many.
  int Kill(const void* target, bool complete = false);
  // Whether any alive tween has this target; with playingOnly, a paused one
  // does not count.
  bool IsTweening(const void* target, bool playingOnly = false) const;
  // Sets the time scale of every tween and sequence alive now (e.g. 0 while an
  // advert plays, then 1); tweens created later start at 1.
  void SetTimeScaleOfAll(float scale);

  // Internal to the tween module and its shortcut writers (TweenPool is only
  // defined inside the module).
  TweenPool& pool() { return *pool_; }
  const TweenPool& pool() const { return *pool_; }

 private:
  std::unique_ptr<TweenPool> pool_;
};

}  // namespace kp

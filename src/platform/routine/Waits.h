#pragma once

#include <coroutine>
#include <functional>
#include <utility>

// What a routine can co_await besides another Routine. Each wait resumes the
// routine in one pass of the frame (see Lifecycle.h for their order):
//
//  after Update    WaitForSeconds, WaitForSecondsRealtime, NextFrame,
//                  WaitUntil, WaitWhile
//  each fixed step WaitForFixedUpdate (after the physics step)
//  end of frame    WaitForEndOfFrame (after rendering)
//
// A routine is never resumed twice in one pass: a wait begun during a pass
// (by a routine that pass resumed, or one started from it) is first looked at
// by the next run of that pass.
//
// Waits hold no reference to the routine and may be kept and awaited again;
// each co_await starts a new wait from the current clock.
//
// Name a WaitUntil / WaitWhile whose lambda captures anything before awaiting it:
//   WaitWhile busy([handle] { return handle && handle->busy; });
//   co_await busy;
// GCC 12 destroys a capturing temporary inside a co_await expression twice
// (`co_await WaitWhile([handle] {...})` frees the capture early and corrupts the heap).

namespace kp {

namespace detail {
struct RoutinePromise;
using RoutineCoroutine = std::coroutine_handle<RoutinePromise>;
}  // namespace detail

// Scaled seconds. A wait begun at scaled time t (clock time(), which inside a
// fixed step reads the fixed time) resumes in the first after-Update pass of a
// later frame where time() >= t + seconds. Never in the frame it began, even
// for seconds <= 0; frozen while the time scale is 0. "Reached" allows one
// microsecond of rounding, so sixty 1/60 s frames end a one-second wait
// whatever the float sums. Non-finite seconds are refused with a warning and
// wait one frame.
class WaitForSeconds {
 public:
  explicit WaitForSeconds(float seconds) : seconds_(seconds) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(detail::RoutineCoroutine routine) const;
  void await_resume() const noexcept {}

 private:
  float seconds_;
};

// Like WaitForSeconds on unscaled time: unscaledTime() >= t + seconds, and it
// keeps running while the time scale is 0.
class WaitForSecondsRealtime {
 public:
  explicit WaitForSecondsRealtime(float seconds) : seconds_(seconds) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(detail::RoutineCoroutine routine) const;
  void await_resume() const noexcept {}

 private:
  float seconds_;
};

// Resumes in the after-Update pass of the next frame (also when awaited
// inside a fixed step or at the end of a frame: always a later frame).
class NextFrame {
 public:
  bool await_ready() const noexcept { return false; }
  void await_suspend(detail::RoutineCoroutine routine) const;
  void await_resume() const noexcept {}
};

// Resumes once `condition` returns true. The condition is tested at the
// co_await first: when it already holds, the routine does not suspend at all
// and carries on in the same call. Otherwise it is tested once per frame in
// the after-Update pass (from the first such pass that begins after the
// co_await), and not after the routine ended. A condition that throws ends the
// routine like an exception in its body. An empty std::function is a mistake
// (asserted); in release it counts as satisfied.
class WaitUntil {
 public:
  explicit WaitUntil(std::function<bool()> condition) : condition_(std::move(condition)) {}
  bool await_ready() const;
  void await_suspend(detail::RoutineCoroutine routine) const;
  void await_resume() const noexcept {}

 private:
  std::function<bool()> condition_;
};

// Resumes once `condition` returns false; otherwise exactly like WaitUntil
// (a condition already false at the co_await does not suspend).
class WaitWhile {
 public:
  explicit WaitWhile(std::function<bool()> condition) : condition_(std::move(condition)) {}
  bool await_ready() const;
  void await_suspend(detail::RoutineCoroutine routine) const;
  void await_resume() const noexcept {}

 private:
  std::function<bool()> condition_;
};

// Resumes after the next physics step, inside that fixed step (the clock reads
// the fixed time there). With several fixed steps in a frame a looping routine
// resumes once per step; at time scale 0 there are no steps, so it waits.
class WaitForFixedUpdate {
 public:
  bool await_ready() const noexcept { return false; }
  void await_suspend(detail::RoutineCoroutine routine) const;
  void await_resume() const noexcept {}
};

// Resumes after this frame is rendered (the next frame's, when awaited during
// the end-of-frame pass itself), before deferred destruction.
class WaitForEndOfFrame {
 public:
  bool await_ready() const noexcept { return false; }
  void await_suspend(detail::RoutineCoroutine routine) const;
  void await_resume() const noexcept {}
};

}  // namespace kp

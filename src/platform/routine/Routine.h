#pragma once

#include <coroutine>
#include <exception>
#include <utility>

#include "platform/routine/RoutineHandle.h"
#include "platform/routine/Waits.h"

// Routines: behaviour spread over frames, written as C++20 coroutines that a
// component owns.
//
//   Routine Flash() {
//     renderer->SetColor(white);
//     co_await WaitForSeconds(0.1f);
//     renderer->SetColor(normal);
//   }
//   ...
//   RoutineHandle flashing = StartRoutine(Flash());
//
// Calling a routine function only creates it; StartRoutine runs it at once, in
// the caller, up to its first wait that suspends, and the scheduler resumes it
// from then on (see Waits.h for when each wait resumes).
//
// Nesting. `co_await Other();` runs Other as a child of this routine: the
// parent resumes, in the same call, when the child finishes. Stopping the
// parent stops the child. An exception escaping the child is rethrown at the
// parent's co_await.
//
// Ending. A routine ends when it returns, when it is stopped (by handle or by
// StopAllRoutines of its component), when its component is disabled, its
// object deactivated, or either destroyed. A routine that stops itself (or its
// own component's routines) keeps executing up to its next co_await that would
// suspend, and is destroyed there; nothing after that point runs. A routine is
// never resumed once its component is destroyed. An exception escaping a
// routine is logged as an error naming the object and ends that routine.
//
// Lifetime. The coroutine frame holds copies of by-value parameters; anything
// passed by reference or pointer must outlive the routine. `this` of the owning
// component is safe: its routines end before it dies. Never start a capturing
// lambda as a routine (`[x]() -> Routine {...}()`): the captures live in the
// lambda object, which dies at the end of that statement; pass values as
// parameters instead.

namespace kp {

class Routine;

namespace detail {

struct RoutineTask;

struct RoutinePromise {
  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    // A child hands control straight back to its parent; a top-level routine
    // returns to whoever resumed it.
    std::coroutine_handle<> await_suspend(RoutineCoroutine self) const noexcept {
      std::coroutine_handle<> parent = self.promise().continuation;
      return parent ? parent : std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };

  Routine get_return_object() noexcept;
  std::suspend_always initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  void return_void() const noexcept {}
  void unhandled_exception() noexcept { exception = std::current_exception(); }

  // The started routine this frame belongs to (set when started or awaited).
  RoutineTask* task = nullptr;
  // The routine awaiting this one as a child, if any.
  std::coroutine_handle<> continuation;
  std::exception_ptr exception;
};

}  // namespace detail

// The return type of a routine function. Move-only; owns the coroutine until
// it is started (StartRoutine) or awaited as a child. A Routine destroyed
// without being started never runs.
class Routine {
 public:
  using promise_type = detail::RoutinePromise;

  Routine() = default;
  Routine(Routine&& other) noexcept : coroutine_(std::exchange(other.coroutine_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      coroutine_ = std::exchange(other.coroutine_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  // Nothing to run (default constructed or moved from).
  bool empty() const { return !coroutine_; }

  // Awaiting a Routine runs it as a child; an empty or finished one completes
  // at once.
  bool await_ready() const noexcept { return !coroutine_ || coroutine_.done(); }
  std::coroutine_handle<> await_suspend(detail::RoutineCoroutine parent) noexcept;
  void await_resume();

 private:
  friend struct detail::RoutinePromise;
  friend class RoutineScheduler;

  explicit Routine(detail::RoutineCoroutine coroutine) : coroutine_(coroutine) {}
  detail::RoutineCoroutine Release() { return std::exchange(coroutine_, {}); }
  void Reset() {
    if (coroutine_) std::exchange(coroutine_, {}).destroy();
  }

  detail::RoutineCoroutine coroutine_;
};

inline Routine detail::RoutinePromise::get_return_object() noexcept {
  return Routine(RoutineCoroutine::from_promise(*this));
}

}  // namespace kp

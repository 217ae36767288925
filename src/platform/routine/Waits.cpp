/*
 * Connects each awaitable to the scheduler through RoutineAccess. Timed and frame waits always
 * suspend and hand over the coroutine with the kind of wait. The condition waits first test their
 * condition in await_ready and park only when it does not yet allow the routine to go on.
 */
#include "platform/routine/Waits.h"

#include <cassert>

#include "platform/log/Log.h"
#include "platform/routine/RoutineTask.h"

namespace kp {

using detail::RoutineAccess;
using detail::RoutineCoroutine;
using detail::RoutineWait;

void WaitForSeconds::await_suspend(RoutineCoroutine routine) const {
  RoutineAccess::Park(routine, RoutineWait::Seconds, seconds_);
}

void WaitForSecondsRealtime::await_suspend(RoutineCoroutine routine) const {
  RoutineAccess::Park(routine, RoutineWait::SecondsRealtime, seconds_);
}

void NextFrame::await_suspend(RoutineCoroutine routine) const {
  RoutineAccess::Park(routine, RoutineWait::NextFrame);
}

void WaitForFixedUpdate::await_suspend(RoutineCoroutine routine) const {
  RoutineAccess::Park(routine, RoutineWait::FixedUpdate);
}

void WaitForEndOfFrame::await_suspend(RoutineCoroutine routine) const {
  RoutineAccess::Park(routine, RoutineWait::EndOfFrame);
}

// An empty std::function would throw when called, so where asserts are compiled out it returns
// true and the routine carries on without parking.
bool WaitUntil::await_ready() const {
  assert(condition_ && "WaitUntil with an empty condition");
  if (!condition_) {
    LogWarning("WaitUntil given an empty condition; not waiting");
    return true;
  }
  return condition_();
}

// Passes the member itself because the task keeps a pointer to it; `true` is the result that ends
// the wait.
void WaitUntil::await_suspend(RoutineCoroutine routine) const {
  RoutineAccess::ParkOnCondition(routine, condition_, true);
}

bool WaitWhile::await_ready() const {
  assert(condition_ && "WaitWhile with an empty condition");
  if (!condition_) {
    LogWarning("WaitWhile given an empty condition; not waiting");
    return true;
  }
  return !condition_();
}

// Same parking as WaitUntil, but a result of `false` resumes the routine.
void WaitWhile::await_suspend(RoutineCoroutine routine) const {
  RoutineAccess::ParkOnCondition(routine, condition_, false);
}

}  // namespace kp

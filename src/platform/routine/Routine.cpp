#include "platform/routine/Routine.h"

#include "platform/routine/RoutineTask.h"

namespace kp {

std::coroutine_handle<> Routine::await_suspend(detail::RoutineCoroutine parent) noexcept {
  detail::RoutinePromise& child = coroutine_.promise();
  child.task = parent.promise().task;
  child.continuation = parent;
  // A parent stopped while executing starts no child: it is destroyed as soon
  // as control returns to whoever resumed it.
  if (detail::RoutineAccess::Ended(child.task)) return std::noop_coroutine();
  return coroutine_;
}

void Routine::await_resume() {
  if (!coroutine_) return;
  if (std::exception_ptr error = std::exchange(coroutine_.promise().exception, nullptr))
    std::rethrow_exception(error);
}

}  // namespace kp

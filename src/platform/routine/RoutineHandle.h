#pragma once

#include <memory>

namespace kp {

namespace detail {
struct RoutineTask;
}

// A weak reference to a started routine. Copies name the same routine. A
// default handle is empty; stopping an empty or ended routine does nothing.
class RoutineHandle {
 public:
  RoutineHandle() = default;

  // Started and not yet finished, stopped or ended with its component.
  // False as soon as Stop returns, even while the routine still executes up
  // to its next wait.
  bool IsRunning() const;

  // True when both name the same started routine, or both are empty.
  bool operator==(const RoutineHandle& other) const {
    return !task_.owner_before(other.task_) && !other.task_.owner_before(task_);
  }

 private:
  friend class RoutineScheduler;
  std::weak_ptr<detail::RoutineTask> task_;
};

}  // namespace kp

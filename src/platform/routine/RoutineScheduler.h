#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/routine/Routine.h"
#include "platform/routine/RoutineHandle.h"

namespace kp {

class Component;
class Engine;

namespace detail {
struct RoutineAccess;
struct RoutineTask;
}  // namespace detail

// Runs the routines of one engine. The engine calls the three passes at their
// places in the frame (see Lifecycle.h); components reach Start / Stop /
// StopAll through StartRoutine, StopRoutine and StopAllRoutines.
//
// Within a pass routines resume in the order their waits began. Starting and
// stopping routines from inside a pass (or from a routine's body) is safe: a
// routine stopped during the pass is skipped, and one whose wait began during
// the pass waits for the next run of that pass.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(Engine& engine);
  // Destroys every routine still alive without resuming it.
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // --- Frame loop (see Lifecycle.h for the order). ---
  void RunFixedStep();    // inside each fixed step, after the physics step
  void RunAfterUpdate();  // after Update: seconds, real seconds, next frame, conditions
  void RunEndOfFrame();   // after rendering

  // Runs `routine` at once up to its first suspending wait and returns a handle
  // to it (one that is no longer running when the routine ended without
  // suspending). Refused with a warning, returning an empty handle and never
  // running the routine, when `owner` is destroyed, disabled or on an object
  // inactive in the hierarchy: such a routine would end at once.
  RoutineHandle Start(Component& owner, Routine routine);
  // Stops the routine the handle names, whichever component owns it.
  void Stop(const RoutineHandle& handle);
  // Stops every routine `owner` started, and no other.
  void StopAll(Component& owner);

  // Routines started and not ended (for tests and the debug panel).
  std::size_t runningCount() const { return runningCount_; }

 private:
  friend struct detail::RoutineAccess;
  using TaskPtr = std::shared_ptr<detail::RoutineTask>;

  void Resume(const TaskPtr& task);
  // Marks the task ended; destroys its frame now unless it is executing, in
  // which case Resume does it when the routine next suspends.
  void End(detail::RoutineTask& task);
  void DestroyFrame(detail::RoutineTask& task);
  void RemoveFromOwner(detail::RoutineTask& task);
  void Park(detail::RoutineTask& task, detail::RoutineCoroutine at);
  template <class Due>
  void RunPass(std::vector<TaskPtr>& waiting, Due&& due);
  bool ConditionMet(detail::RoutineTask& task);

  Engine* engine_;
  std::unordered_map<const Component*, std::vector<TaskPtr>> byOwner_;
  std::vector<TaskPtr> afterUpdate_;
  std::vector<TaskPtr> fixedStep_;
  std::vector<TaskPtr> endOfFrame_;
  std::vector<TaskPtr> passScratch_;  // reused by RunPass to avoid allocating
  std::size_t runningCount_ = 0;
  uint64_t nextSerial_ = 0;
  // Ended tasks still listed in fixedStep_, which no pass visits at time scale 0.
  std::size_t staleFixedStep_ = 0;
  bool shuttingDown_ = false;
};

}  // namespace kp

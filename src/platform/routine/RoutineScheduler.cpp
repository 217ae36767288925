/*
 * Runs coroutines on behalf of components and resumes each when its wait falls due. Start files a
 * task under its owner and runs it to its first suspending wait, where RoutineAccess parks it in
 * one of three lists. RunFixedStep, RunAfterUpdate and RunEndOfFrame each walk one list through
 * RunPass, which calls Resume for the due tasks. Stopping marks a task as ended at once, but its
 * frame is destroyed only when none of its code is executing; otherwise the code that resumed it
 * does so afterwards. Ended tasks may linger in a wait list until a pass drops them.
 */
#include "platform/routine/RoutineScheduler.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string>
#include <typeinfo>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/routine/RoutineTask.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Clock.h"

namespace kp {

using detail::RoutineAccess;
using detail::RoutineCoroutine;
using detail::RoutineTask;
using detail::RoutineWait;

namespace {

// Rounding allowed when comparing a clock with a wait's due time (seconds).
constexpr double kDueTolerance = 1e-6;

// __cxa_demangle allocates its result with malloc, so it is copied into a string and released with
// free, which also accepts the null of a failed call.
std::string TypeName(const Component& component) {
  const char* mangled = typeid(component).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && demangled) ? demangled : mangled;
  std::free(demangled);
  return name;
}

// "Mover on 'Player'", for messages about a task's routine.
std::string Describe(const RoutineTask& task) {
  const Component* owner = task.owner.get();
  if (!owner) return "a destroyed component";
  const SceneObject* object = owner->gameObject();
  return fmt::format("{} on '{}'", TypeName(*owner), object ? object->name() : std::string("?"));
}

std::string Describe(const Component& owner) {
  const SceneObject* object = owner.gameObject();
  return fmt::format("{} on '{}'", TypeName(owner), object ? object->name() : std::string("?"));
}

// An exception_ptr gives no direct access to its exception; rethrowing it is how the message is
// reached.
std::string WhatOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception not derived from std::exception";
  }
}

}  // namespace

bool RoutineHandle::IsRunning() const {
  auto task = task_.lock();
  return task && !task->ended;
}

RoutineScheduler::RoutineScheduler(Engine& engine) : engine_(&engine) {}

RoutineScheduler::~RoutineScheduler() {
  // Destructors of the frames below may call StartRoutine; this flag makes Start refuse them.
  shuttingDown_ = true;
  std::vector<TaskPtr> all;
  for (auto& [owner, tasks] : byOwner_)
    all.insert(all.end(), std::make_move_iterator(tasks.begin()), std::make_move_iterator(tasks.end()));
  byOwner_.clear();
  // Oldest first, so that shutdown does not depend on hashing order.
  std::sort(all.begin(), all.end(), [](const TaskPtr& a, const TaskPtr& b) { return a->serial < b->serial; });
  for (auto& task : all) task->ended = true;
  for (auto& task : all) DestroyFrame(*task);
  runningCount_ = 0;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  // From here this function owns the frame, so each way out must either destroy it or pass it to a
  // task.
  RoutineCoroutine coroutine = routine.Release();
  RoutineHandle handle;
  assert(coroutine && "StartRoutine given an empty Routine");
  if (!coroutine) {
    LogWarning("StartRoutine on {} given an empty routine; nothing started", Describe(owner));
    return handle;
  }
  const SceneObject* object = owner.gameObject();
  const char* refusal = nullptr;
  if (shuttingDown_ || !owner.IsAlive() || !object || object->destroying())
    refusal = "it is destroyed";
  else if (!object->activeInHierarchy())
    refusal = "its object is inactive";
  else if (!owner.enabled())
    refusal = "it is disabled";
  if (refusal) {
    LogWarning("routine not started on {}: {}", Describe(owner), refusal);
    coroutine.destroy();
    return handle;
  }

  auto task = std::make_shared<RoutineTask>();
  task->scheduler = this;
  // The raw pointer serves as the key into byOwner_ and still finds the entry when the owner
  // handle has gone null.
  task->ownerKey = &owner;
  task->owner = Handle<Component>(&owner);
  task->serial = nextSerial_++;
  task->root = coroutine;
  task->resumePoint = coroutine;
  coroutine.promise().task = task.get();
  // The task must be filed and counted before its first run, because the routine may stop itself
  // or all routines of its owner during that run.
  byOwner_[&owner].push_back(task);
  ++runningCount_;
  handle.task_ = task;
  Resume(task);
  return handle;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  TaskPtr task = handle.task_.lock();
  if (!task || task->ended) return;
  assert(task->scheduler == this && "routine handle of another engine");
  if (task->scheduler != this) return;
  End(*task);
}

void RoutineScheduler::StopAll(Component& owner) {
  auto it = byOwner_.find(&owner);
  if (it == byOwner_.end()) return;
  // The list is taken out of the map first: frame destructors may start or stop routines, which
  // would otherwise change the vector being walked.
  std::vector<TaskPtr> tasks = std::move(it->second);
  byOwner_.erase(it);
  // Mark them all first: code run by one frame's destructors sees the others
  // as ended already.
  for (auto& task : tasks) {
    if (task->ended) continue;
    task->ended = true;
    --runningCount_;
    if (task->wait == RoutineWait::FixedUpdate) ++staleFixedStep_;
  }
  for (auto& task : tasks)
    if (!task->running) DestroyFrame(*task);
}

void RoutineScheduler::RunFixedStep() {
  RunPass(fixedStep_, [](RoutineTask&) { return true; });
}

void RoutineScheduler::RunAfterUpdate() {
  const Clock& clock = engine_->time();
  const int64_t frame = clock.frameCount();
  const double now = clock.time();
  const double unscaledNow = clock.unscaledTime();
  RunPass(afterUpdate_, [&](RoutineTask& task) {
    switch (task.wait) {
      case RoutineWait::Seconds:
        // The frame test holds a wait back until a later frame than the one it began in, even for
        // zero seconds. The tolerance lets a due time of 2.0 pass at 1.9999995.
        return frame > task.waitFrame && now + kDueTolerance >= task.dueTime;
      case RoutineWait::SecondsRealtime:
        return frame > task.waitFrame && unscaledNow + kDueTolerance >= task.dueTime;
      case RoutineWait::NextFrame:
        return frame > task.waitFrame;
      case RoutineWait::Condition:
        return ConditionMet(task);
      default:
        assert(false && "task in the after-update list with another wait");
        return true;
    }
  });
  // Drop routines stopped while waiting for a fixed step that has not come
  // (the list is not walked while time stands still).
  if (staleFixedStep_ > 0) {
    std::erase_if(fixedStep_, [](const TaskPtr& task) { return task->ended; });
    staleFixedStep_ = 0;
  }
}

void RoutineScheduler::RunEndOfFrame() {
  RunPass(endOfFrame_, [](RoutineTask&) { return true; });
}

template <class Due>
void RoutineScheduler::RunPass(std::vector<TaskPtr>& waiting, Due&& due) {
  if (waiting.empty()) return;
  // Walk a batch taken out of the list: waits that begin during the pass go
  // into the emptied list and are left for the next run of this pass.
  std::vector<TaskPtr> batch = std::move(passScratch_);
  // The scratch vector is reused between passes for its capacity. A pass started inside this one
  // would find it moved from and work on a vector of its own.
  batch.clear();
  batch.swap(waiting);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    TaskPtr& task = batch[i];
    if (task->ended) continue;
    if (!task->owner) {  // destroyed without StopAll: never resume it
      End(*task);
      continue;
    }
    const bool resume = due(*task);
    // Checking a condition runs the routine's own code, which may have stopped this task since the
    // test above.
    if (task->ended) continue;
    if (!resume) {
      // Tasks still waiting are packed to the front in their old order: if B of A, B, C resumes, C
      // moves to slot 1 and kept ends at 2.
      if (kept != i) batch[kept] = std::move(task);
      ++kept;
      continue;
    }
    Resume(task);
  }
  batch.erase(batch.begin() + static_cast<std::ptrdiff_t>(kept), batch.end());
  // Waits that began during the pass go behind the older ones, so the list stays in the order in
  // which tasks were parked.
  batch.insert(batch.end(), std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.end()));
  waiting.clear();
  waiting.swap(batch);
  passScratch_ = std::move(batch);
}

bool RoutineScheduler::ConditionMet(RoutineTask& task) {
  assert(task.condition);
  if (!task.condition) return true;
  // The condition lives in the routine's frame: keep the frame while it runs,
  // even if the condition stops the routine.
  TaskPtr keep = task.shared_from_this();
  // While this is set, End and StopAll only mark the task and leave its frame, and so the
  // condition, alive.
  task.running = true;
  bool met = false;
  try {
    met = (*task.condition)() == task.resumeWhen;
  } catch (...) {
    LogError("the wait condition of a routine of {} threw ({}); the routine ends", Describe(task),
             WhatOf(std::current_exception()));
    // The flag must drop before End, which would otherwise leave the frame undestroyed.
    task.running = false;
    End(task);
    return false;
  }
  task.running = false;
  // The condition stopped its own routine; the frame was left for this point.
  if (task.ended) {
    DestroyFrame(task);
    return false;
  }
  return met;
}

void RoutineScheduler::Resume(const TaskPtr& task) {
  // This may be the frame of a nested child rather than the root, since the innermost routine is
  // the one that suspended.
  RoutineCoroutine at = task->resumePoint;
  assert(at && !task->running && !task->ended);
  if (!at || task->running || task->ended) return;
  // The old wait is wiped before resuming because the next one writes these same fields during
  // resume(). It also keeps a stop during the run from counting as a stale fixed-step wait.
  task->resumePoint = {};
  task->wait = RoutineWait::None;
  task->condition = nullptr;
  task->running = true;
  at.resume();
  task->running = false;
  // The outermost frame alone decides whether the routine is finished; a child that ends passes
  // control to its parent within the same resume() call.
  if (task->root.done()) {
    if (std::exception_ptr error = task->root.promise().exception)
      LogError("routine of {} ended by an exception: {}", Describe(*task), WhatOf(error));
    End(*task);
  } else if (task->ended) {
    DestroyFrame(*task);
  }
}

void RoutineScheduler::End(RoutineTask& task) {
  // RemoveFromOwner may drop the last other reference to the task, which is still used below.
  TaskPtr keep = task.shared_from_this();
  if (!task.ended) {
    task.ended = true;
    --runningCount_;
    // The fixed-step list still holds this task; the count tells RunAfterUpdate that a sweep is
    // worthwhile.
    if (task.wait == RoutineWait::FixedUpdate) ++staleFixedStep_;
    RemoveFromOwner(task);
  }
  if (!task.running) DestroyFrame(task);
}

void RoutineScheduler::DestroyFrame(RoutineTask& task) {
  task.resumePoint = {};
  task.condition = nullptr;
  // Destroying the outermost frame destroys any child it awaits. Local
  // destructors may start or stop routines; the task is consistent by now.
  if (RoutineCoroutine root = std::exchange(task.root, {})) root.destroy();
}

void RoutineScheduler::RemoveFromOwner(RoutineTask& task) {
  auto it = byOwner_.find(task.ownerKey);
  if (it == byOwner_.end()) return;
  auto& tasks = it->second;
  auto found = std::find_if(tasks.begin(), tasks.end(), [&](const TaskPtr& t) { return t.get() == &task; });
  if (found != tasks.end()) tasks.erase(found);
  if (tasks.empty()) byOwner_.erase(it);
}

// The caller sets task.wait beforehand, as it selects the list. Each list shares ownership of the
// task with byOwner_.
void RoutineScheduler::Park(RoutineTask& task, RoutineCoroutine at) {
  task.resumePoint = at;
  task.waitFrame = engine_->time().frameCount();
  switch (task.wait) {
    case RoutineWait::FixedUpdate:
      fixedStep_.push_back(task.shared_from_this());
      break;
    case RoutineWait::EndOfFrame:
      endOfFrame_.push_back(task.shared_from_this());
      break;
    default:
      afterUpdate_.push_back(task.shared_from_this());
      break;
  }
}

void RoutineAccess::Park(RoutineCoroutine at, RoutineWait wait, double seconds) {
  RoutineTask* task = at.promise().task;
  assert(task && "a wait awaited outside a started routine");
  // A routine stopped while executing suspends without waiting; whoever
  // resumed it destroys it now.
  if (!task || task->ended) return;
  RoutineScheduler& scheduler = *task->scheduler;
  const Clock& clock = scheduler.engine_->time();
  if (wait == RoutineWait::Seconds || wait == RoutineWait::SecondsRealtime) {
    // A due time of NaN or plus infinity would not be reached. With zero seconds the frame test in
    // RunAfterUpdate makes this a wait of one frame.
    if (!std::isfinite(seconds)) {
      LogWarning("routine of {} waits {} seconds; waiting one frame instead", Describe(*task), seconds);
      seconds = 0;
    }
    // The due time is absolute on the clock the wait follows: 2.5 seconds begun at 10 fall due at
    // 12.5.
    task->dueTime = (wait == RoutineWait::Seconds ? clock.time() : clock.unscaledTime()) + seconds;
  }
  task->wait = wait;
  scheduler.Park(*task, at);
}

void RoutineAccess::ParkOnCondition(RoutineCoroutine at, const std::function<bool()>& condition,
                                    bool resumeWhen) {
  RoutineTask* task = at.promise().task;
  assert(task && "a wait awaited outside a started routine");
  if (!task || task->ended) return;
  task->wait = RoutineWait::Condition;
  // Only the address is kept, so it is valid no longer than the frame holding the function; Resume
  // and DestroyFrame both clear it.
  task->condition = &condition;
  task->resumeWhen = resumeWhen;
  task->scheduler->Park(*task, at);
}

}  // namespace kp

#pragma once

// Internal to the routine module: the scheduler's record of one started
// routine. Other code goes through RoutineHandle and RoutineScheduler.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/routine/Routine.h"
#include "platform/scene/Handle.h"

namespace kp {

class Component;
class RoutineScheduler;

namespace detail {

enum class RoutineWait : uint8_t {
  None,  // executing, or not started yet
  Seconds,
  SecondsRealtime,
  NextFrame,
  Condition,
  FixedUpdate,
  EndOfFrame,
};

struct RoutineTask : std::enable_shared_from_this<RoutineTask> {
  RoutineScheduler* scheduler = nullptr;
  // Map key of the owner; compared only, never dereferenced.
  const Component* ownerKey = nullptr;
  Handle<Component> owner;
  uint64_t serial = 0;  // start order
  // The started (outermost) coroutine, which owns any nested children; null
  // once destroyed.
  RoutineCoroutine root;
  // The innermost coroutine, the one suspended on `wait`.
  RoutineCoroutine resumePoint;

  RoutineWait wait = RoutineWait::None;
  int64_t waitFrame = 0;  // frameCount when the wait began
  double dueTime = 0;     // Seconds: scaled, SecondsRealtime: unscaled
  // Condition waits: points into the awaiter, which lives in the suspended
  // frame for as long as the wait does.
  const std::function<bool()>* condition = nullptr;
  bool resumeWhen = true;  // resume when the condition returns this

  bool ended = false;    // finished or stopped: never resumed again
  bool running = false;  // inside resume(): the frame must not be destroyed
};

// What the awaitables need from the scheduler.
struct RoutineAccess {
  static void Park(RoutineCoroutine at, RoutineWait wait, double seconds = 0);
  static void ParkOnCondition(RoutineCoroutine at, const std::function<bool()>& condition,
                              bool resumeWhen);
  static bool Ended(const RoutineTask* task) { return !task || task->ended; }
};

}  // namespace detail
}  // namespace kp

#pragma once

// Skeleton written by the lead: the methods below are what the engine and
// Component call. The routine module owns this file and completes it.

namespace kp {

class Component;
class Engine;
class Routine;
class RoutineHandle;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(Engine& engine);
  ~RoutineScheduler();

  // Frame loop (see Lifecycle.h for the order).
  void RunFixedStep();    // routines waiting for the fixed step
  void RunAfterUpdate();  // waits on scaled/real seconds, next frame, conditions
  void RunEndOfFrame();   // routines waiting for the end of the frame

  // Component's StartRoutine / StopRoutine / StopAllRoutines forward here.
  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(const RoutineHandle& handle);
  void StopAll(Component& owner);
};

}  // namespace kp

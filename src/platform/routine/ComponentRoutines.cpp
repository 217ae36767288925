// Component's routine members live with the routine module so that the scene
// module does not depend on the scheduler's internals.

#include <cassert>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/routine/RoutineScheduler.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace kp {

namespace {

RoutineScheduler* SchedulerOf(const Component& component) {
  const SceneObject* object = component.gameObject();
  if (!object || !object->scene()) return nullptr;
  return &object->scene()->engine().routines();
}

}  // namespace

RoutineHandle Component::StartRoutine(Routine routine) {
  RoutineScheduler* scheduler = SchedulerOf(*this);
  assert(scheduler && "StartRoutine on a component that is not on an object");
  if (!scheduler) {
    LogWarning("StartRoutine on a component that is not on an object; nothing started");
    return {};
  }
  return scheduler->Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
  if (RoutineScheduler* scheduler = SchedulerOf(*this)) scheduler->Stop(handle);
}

void Component::StopAllRoutines() {
  if (RoutineScheduler* scheduler = SchedulerOf(*this)) scheduler->StopAll(*this);
}

}  // namespace kp

#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/scene/Lifecycle.h"
#include "platform/scene/Object.h"

namespace kp {

class Clock;
class Collider;
class Engine;
struct Collision;
class Random;
class Routine;
class RoutineHandle;
class Scene;
class SceneObject;
class Transform;

// Base of every component. Override the lifecycle callbacks you need (public,
// as `override`); see Lifecycle.h for when each is called.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject* gameObject() const { return owner_; }
  Transform* transform() const;
  Scene* scene() const;
  Engine* engine() const;
  const Clock& time() const;
  Random& random() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled, its object active in the hierarchy, awakened and not destroyed.
  bool isActiveAndEnabled() const;

  // --- Lifecycle callbacks. ---
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // Contacts (raised by the physics module after each physics step, see physics/).
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}

  // --- Routines (see routine/Routine.h). Stopped when this component is
  // disabled, its object deactivated, or either destroyed. ---
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // --- Lookups on the owning object. ---
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Set by SceneObject when the component is added.
  uint32_t callbackMask() const { return callbackMask_; }

 private:
  friend class SceneObject;
  friend class Scene;
  friend class Engine;

  void CallOnEnable();
  void CallOnDisable();

  SceneObject* owner_ = nullptr;
  uint32_t callbackMask_ = 0;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool destroying_ = false;
  bool enabledCallbacksCalled_ = false;  // OnEnable seen without its OnDisable
  // Slots in the engine's update lists (-1: not listed); kept by the engine.
  int32_t listSlot_[3] = {-1, -1, -1};
  int32_t startSlot_ = -1;
};

// Which per-frame callbacks T overrides. A callback that no class between
// Component and T overrides keeps the member-pointer type of Component.
template <class T>
constexpr uint32_t ComponentCallbacksOf() {
  static_assert(std::is_base_of_v<Component, T>);
  uint32_t mask = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kCallsUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= kCallsFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= kCallsLateUpdate;
  return mask;
}

}  // namespace kp

#include "platform/scene/SceneObject.h"

namespace kp {

template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return owner_ ? owner_->GetComponentInParent<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_ ? owner_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return owner_ ? owner_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}

}  // namespace kp

/*
 * Turns changes of the enabled flag into OnEnable and OnDisable calls, using
 * enabledCallbacksCalled_ to keep the two paired, and reaches engine services through the owning
 * object.
 */
#include "platform/scene/Component.h"

#include "platform/engine/Engine.h"
#include "platform/scene/Scene.h"

namespace kp {

Component::~Component() = default;

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }
Scene* Component::scene() const { return owner_ ? owner_->scene() : nullptr; }
Engine* Component::engine() const { return owner_ ? &owner_->scene()->engine() : nullptr; }
// Requires an owner, since engine() is null without one.
const Clock& Component::time() const { return engine()->time(); }
Random& Component::random() const { return engine()->random(); }

bool Component::isActiveAndEnabled() const { return enabledCallbacksCalled_ && !destroying_; }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Without an owner, or during construction or destruction, only the flag changes and no callback
  // runs.
  if (!owner_ || owner_->underConstruction_ || destroying_) return;
  if (value) {
    if (awakened_ && owner_->activeInHierarchy() && !enabledCallbacksCalled_) CallOnEnable();
  } else if (enabledCallbacksCalled_) {
    CallOnDisable();
  }
}

void Component::CallOnEnable() {
  // Set before OnEnable so that a SetEnabled(false) made inside it still reaches CallOnDisable.
  enabledCallbacksCalled_ = true;
  if (!started_) engine()->QueueStart(this);
  OnEnable();
}

void Component::CallOnDisable() {
  enabledCallbacksCalled_ = false;
  // Routines first: OnDisable may destroy this component.
  StopAllRoutines();
  OnDisable();
}

}  // namespace kp

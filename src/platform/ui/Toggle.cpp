/*
 * Implements on/off controls together with the group that keeps them exclusive. Clicks and setters
 * meet in Toggle::Set, which asks the group whether switching off is allowed, stores the state and
 * then has the group switch the others off. The group holds no list: toggles() searches the scene
 * on every call and picks those whose handle points back to it.
 */
#include "platform/ui/Toggle.h"

#include "platform/scene/Scene.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ToggleGroup.h"

namespace kp {

void Toggle::SetGroup(ToggleGroup* group) {
  group_ = group;
  if (group && isOn_) group->NotifyToggleOn(*this);
}

void Toggle::Set(bool on, bool notify) {
  ToggleGroup* g = group_.get();
  const bool grouped = g && g->isActiveAndEnabled() && isActiveAndEnabled();
  // A group that may not be left empty keeps its last toggle on.
  if (grouped && !on && isOn_ && !g->allowSwitchOff) {
    bool otherOn = false;
    for (Toggle* t : g->toggles()) otherOn = otherOn || (t != this && t->isOn_);
    if (!otherOn) return;
  }
  if (on == isOn_) return;
  // Stored before anyone is told, so listeners already see the new state. The other toggles' off
  // events come before this one's on event.
  isOn_ = on;
  if (grouped && on) g->NotifyToggleOn(*this, notify);
  if (notify) onValueChanged.Raise(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData& /*data*/) {
  if (isActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnCanvasUpdate() {
  Selectable::OnCanvasUpdate();
  if (Graphic* g = graphic.get()) g->alphaMultiplier = isOn_ ? 1.0f : 0.0f;
}

std::vector<Toggle*> ToggleGroup::toggles() const {
  std::vector<Toggle*> out;
  if (!scene()) return out;
  for (Toggle* t : scene()->FindObjectsOfType<Toggle>())
    if (t->group_.get() == this) out.push_back(t);
  return out;
}

bool ToggleGroup::AnyTogglesOn() const {
  for (Toggle* t : toggles())
    if (t->isOn()) return true;
  return false;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool old = allowSwitchOff;
  // Lifted for the loop because Set would otherwise refuse to switch off the last toggle.
  allowSwitchOff = true;
  for (Toggle* t : toggles()) t->Set(false, notify);
  allowSwitchOff = old;
}

void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify) {
  for (Toggle* t : toggles()) {
    if (t == &on || !t->isOn_) continue;
    // Written directly, without the last-one check in Set, since the toggle passed in is already
    // on.
    t->isOn_ = false;
    if (notify) t->onValueChanged.Raise(false);
  }
}

void Toggle::Describe(FieldList<Toggle>& f) {
  f.Inherit<Selectable>().Field("graphic", &Toggle::graphic).Field("group", &Toggle::group_).Field("isOn", &Toggle::isOn_)
      .Field("onValueChanged", &Toggle::onValueChanged);
}

}  // namespace kp

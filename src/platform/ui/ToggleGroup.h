#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"

namespace kp {

class Toggle;

// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  // Toggles of this group on active objects, in scene order.
  std::vector<Toggle*> toggles() const;
  bool AnyTogglesOn() const;
  // Turns every toggle of the group off, even when switching off is not allowed.
  void SetAllTogglesOff(bool notify = true);
  // Turns the group's other toggles off (called by a toggle turning on).
  void NotifyToggleOn(Toggle& on, bool notify = true);

  static void Describe(FieldList<ToggleGroup>& f) { f.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }
};

}  // namespace kp

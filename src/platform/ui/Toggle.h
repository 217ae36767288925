#pragma once

#include "platform/scene/AuthoredEvent.h"
#include "platform/scene/Handle.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/Selectable.h"

namespace kp {

class Graphic;
class ToggleGroup;

// An on/off control: a click flips it; its graphic (a checkmark) shows while
// it is on. In a group, turning one on turns the others off.
class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Handle<Graphic> graphic;
  AuthoredEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Raises onValueChanged when the value changes.
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(const PointerEventData& data) override;
  void OnCanvasUpdate() override;

  static void Describe(FieldList<Toggle>& f);

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);

  bool isOn_ = true;
  Handle<ToggleGroup> group_;
};

}  // namespace kp

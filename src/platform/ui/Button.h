#pragma once

#include "platform/scene/AuthoredEvent.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/Selectable.h"

namespace kp {

// Raises onClick when the pointer is pressed and released over it while it is
// interactable.
class Button : public Selectable, public IPointerClickHandler {
 public:
  AuthoredEvent<> onClick;

  void OnPointerClick(const PointerEventData& data) override;

  static void Describe(FieldList<Button>& f) { f.Inherit<Selectable>().Field("onClick", &Button::onClick); }
};

}  // namespace kp

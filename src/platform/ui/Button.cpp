/*
 * Raises onClick for clicks while the button is active and interactable.
 */
#include "platform/ui/Button.h"

namespace kp {

void Button::OnPointerClick(const PointerEventData& /*data*/) {
  if (isActiveAndEnabled() && IsInteractable()) onClick.Raise();
}

}  // namespace kp

/*
 * Decides whether a control reacts to the pointer and paints the result onto its target graphic.
 * The pointer handlers and OnDisable only change pressed_; OnCanvasUpdate combines it with
 * IsInteractable into a state and writes a tint or an override sprite. That state is worked out
 * afresh at each update, so blocking a group higher up shows at the next one without any
 * notification.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/ComponentCast.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"

namespace kp {

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  for (const Transform* t = transform(); t; t = t->parent()) {
    bool stop = false;
    for (const auto& c : t->gameObject()->components()) {
      const auto* g = ComponentCast<CanvasGroup>(c.get());
      if (!g || !g->enabled()) continue;
      if (!g->interactable) return false;
      // Remembered rather than acted on here, so that another group on the same object can still
      // block, whatever the order of the components.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return true;
}

Selectable::State Selectable::currentState() const {
  if (!IsInteractable()) return State::Disabled;
  return pressed_ ? State::Pressed : State::Normal;
}

Graphic* Selectable::target() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

Image* Selectable::image() const { return dynamic_cast<Image*>(target()); }

void Selectable::OnPointerDown(const PointerEventData& /*data*/) {
  if (IsInteractable()) pressed_ = true;
}

// Does not ask IsInteractable, so a control that is blocked while held down still loses its
// pressed state on release.
void Selectable::OnPointerUp(const PointerEventData& /*data*/) { pressed_ = false; }

void Selectable::OnDisable() { pressed_ = false; }

void Selectable::OnCanvasUpdate() {
  Graphic* g = target();
  if (!g) return;
  const State state = currentState();
  switch (transition) {
    case Transition::None:
      g->tint = Color::white;
      break;
    case Transition::ColorTint: {
      const Color c = state == State::Pressed    ? colors.pressedColor
                      : state == State::Disabled ? colors.disabledColor
                                                 : colors.normalColor;
      g->tint = c * colors.colorMultiplier;
      // Alpha is restored after the multiplication, so the multiplier never changes opacity: a
      // disabled alpha of 128/255 stays so with a multiplier of 2.
      g->tint.a = c.a;
      break;
    }
    case Transition::SpriteSwap:
      g->tint = Color::white;
      if (Image* im = image()) {
        // The normal state writes null, which removes the sprite left by an earlier press.
        im->overrideSprite = state == State::Pressed    ? spriteState.pressedSprite
                             : state == State::Disabled ? spriteState.disabledSprite
                                                        : nullptr;
      }
      break;
  }
}

void Selectable::Describe(FieldList<Selectable>& f) {
  f.Field("interactable", &Selectable::interactable)
      .Field("transition", &Selectable::transition)
      .Field("targetGraphic", &Selectable::targetGraphic)
      .Field("colors", &Selectable::colors)
      .Field("spriteState", &Selectable::spriteState);
}

}  // namespace kp

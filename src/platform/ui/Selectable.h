#pragma once

#include <memory>

#include "platform/math/Color.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/ui/CanvasElement.h"
#include "platform/ui/PointerHandlers.h"

namespace kp {

class Graphic;
class Image;

// Base of the controls (button, toggle, slider, text field): whether it reacts
// to the pointer, and how its target graphic shows its state (normal,
// pressed, disabled).
class Selectable : public Component, public ICanvasElement, public IPointerDownHandler, public IPointerUpHandler {
 public:
  enum class Transition { None, ColorTint, SpriteSwap };
  enum class State { Normal, Pressed, Disabled };

  struct ColorBlock {
    Color normalColor = Color::white;
    Color pressedColor{200.0f / 255, 200.0f / 255, 200.0f / 255, 1};
    Color disabledColor{200.0f / 255, 200.0f / 255, 200.0f / 255, 128.0f / 255};
    float colorMultiplier = 1;
  };
  // Sprites shown instead of the target image's own; none keeps its own.
  struct SpriteState {
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> disabledSprite;
  };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  // The graphic that shows the state; the one on this object when empty.
  Handle<Graphic> targetGraphic;
  ColorBlock colors;
  SpriteState spriteState;

  // interactable, and every UI group above allows interaction.
  bool IsInteractable() const;
  State currentState() const;
  Graphic* target() const;
  // The target graphic as an image, or null.
  Image* image() const;

  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;
  void OnDisable() override;
  void OnCanvasUpdate() override;

 protected:
  bool pressed_ = false;
};

}  // namespace kp

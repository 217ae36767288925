#pragma once

#include <array>
#include <memory>

#include "platform/math/Color.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"
#include "platform/ui/CanvasElement.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UiAssets.h"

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
  friend constexpr std::array<EnumName<Transition>, 3> EnumNames(Transition) {
    return {{{"None", Transition::None}, {"ColorTint", Transition::ColorTint}, {"SpriteSwap", Transition::SpriteSwap}}};
  }

  struct ColorBlock {
    Color normalColor = Color::white;
    Color pressedColor{200.0f / 255, 200.0f / 255, 200.0f / 255, 1};
    Color disabledColor{200.0f / 255, 200.0f / 255, 200.0f / 255, 128.0f / 255};
    float colorMultiplier = 1;

    static void Describe(FieldList<ColorBlock>& f) {
      f.Field("normalColor", &ColorBlock::normalColor)
          .Field("pressedColor", &ColorBlock::pressedColor)
          .Field("disabledColor", &ColorBlock::disabledColor)
          .Field("colorMultiplier", &ColorBlock::colorMultiplier);
    }
  };
  // Sprites shown instead of the target image's own; none keeps its own.
  struct SpriteState {
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> disabledSprite;

    static void Describe(FieldList<SpriteState>& f) {
      f.Field("pressedSprite", &SpriteState::pressedSprite).Field("disabledSprite", &SpriteState::disabledSprite);
    }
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

  static void Describe(FieldList<Selectable>& f);

 protected:
  bool pressed_ = false;
};

}  // namespace kp

#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/render/SpriteAssets.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ILayoutElement.h"

namespace kp {

// A sprite (or, without one, a plain colour) drawn over the element's rect.
class Image : public Graphic, public ILayoutElement {
 public:
  enum class Type {
    Simple,  // the sprite stretched over the rect
    Sliced,  // nine-slice: the sprite's borders keep their size
    Filled,  // a part of the sprite, by fillMethod and fillAmount
  };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  friend constexpr std::array<EnumName<Type>, 3> EnumNames(Type) {
    return {{{"Simple", Type::Simple}, {"Sliced", Type::Sliced}, {"Filled", Type::Filled}}};
  }
  friend constexpr std::array<EnumName<FillMethod>, 3> EnumNames(FillMethod) {
    return {{{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}, {"Radial360", FillMethod::Radial360}}};
  }
  // fillOrigin values.
  enum OriginHorizontal { Left = 0, Right = 1 };
  enum OriginVertical { Bottom = 0, Top = 1 };
  enum Origin360 { Bottom360 = 0, Right360 = 1, Top360 = 2, Left360 = 3 };

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  // Simple and Filled: keep the sprite's aspect, shrunk around the pivot.
  bool preserveAspect = false;
  // Sliced: draw the middle part.
  bool fillCenter = true;
  FillMethod fillMethod = FillMethod::Radial360;
  // 0..1 of the sprite shown (Filled).
  float fillAmount = 1;
  // Radial: which way the fill grows from fillOrigin.
  bool fillClockwise = true;
  int fillOrigin = 0;

  // --- Run time: a control's sprite swap draws this instead of sprite. ---
  std::shared_ptr<Sprite> overrideSprite;

  const Sprite* activeSprite() const { return overrideSprite ? overrideSprite.get() : sprite.get(); }
  // Sizes the rect to the sprite's pixels (at 100 pixels per unit, one unit each).
  void SetNativeSize();

  void Populate(std::vector<UiQuad>& out, const UiPopulateContext& context) override;

  float preferredWidth() const override;
  float preferredHeight() const override;

  static void Describe(FieldList<Image>& f) {
    f.Inherit<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("fillCenter", &Image::fillCenter)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillOrigin", &Image::fillOrigin);
  }

 private:
  Vec2 spriteSize() const;
};

}  // namespace kp

#pragma once

#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/render/UiDrawList.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/ui/UiPopulateContext.h"

namespace kp {

class Canvas;
class RectTransform;

// Something drawn on a canvas: an image, a text. It draws (and is hit by the
// UI ray cast) only while it is enabled and its object active; the ray cast
// sees it only when raycastTarget is set. A graphic needs a RectTransform on
// its object and adds one on creation when there is none.
class Graphic : public Component {
 public:
  Color color = Color::white;
  bool raycastTarget = true;

  // --- Run time, not authored. ---
  // Multiplied into color by a control's colour transition.
  Color tint = Color::white;
  // Multiplied into the alpha: a toggle hides its checkmark this way.
  float alphaMultiplier = 1;

  void Awake() override;

  RectTransform* rectTransform() const;
  // The nearest canvas above (or on) this object, or null.
  Canvas* canvas() const;
  // color * tint, with alphaMultiplier applied.
  Color drawColor() const;

  // Appends this graphic's quads in its own space (its rect, pivot at the
  // origin); the canvas moves them to canvas space and applies group alpha
  // and clipping.
  virtual void Populate(std::vector<UiQuad>& out, const UiPopulateContext& context) = 0;
  // A point of the rect (own space) that the ray cast found: may it count as a hit?
  virtual bool IsRaycastLocationValid(Vec2 /*local*/) const { return true; }

  static void Describe(FieldList<Graphic>& f) {
    f.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
  }
};

}  // namespace kp

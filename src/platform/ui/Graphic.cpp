/*
 * Gives a graphic its rectangle on creation, looks up rectangle and canvas afresh at each call,
 * and combines the authored colour with the run-time tint and alpha.
 */
#include "platform/ui/Graphic.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace kp {

void Graphic::Awake() {
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(true); }

Color Graphic::drawColor() const {
  Color c = color * tint;
  c.a *= alphaMultiplier;
  return c;
}

}  // namespace kp

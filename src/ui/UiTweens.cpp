/*
 * Builds tweens that each animate one property of an interface element: a getter reads the current
 * value, a setter writes each new one, and BindTarget ties the tween to the element. The lambdas
 * hold the element by reference, so that binding is what stops them from being called once the
 * element is destroyed.
 */
#include "ui/UiTweens.h"

#include "platform/tween/ValueTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

namespace kp {

Tween TweenFade(TweenManager& manager, CanvasGroup& group, float end, float duration) {
  return TweenTo(
             manager, [&group] { return group.alpha; }, [&group](float a) { group.alpha = a; }, end, duration)
      .BindTarget(&group, group);
}

Tween TweenFade(TweenManager& manager, Graphic& graphic, float end, float duration) {
  return TweenTo(
             manager, [&graphic] { return graphic.color.a; }, [&graphic](float a) { graphic.color.a = a; }, end,
             duration)
      .BindTarget(&graphic, graphic);
}

Tween TweenColor(TweenManager& manager, Graphic& graphic, Color end, float duration) {
  // Writes the whole colour, alpha included, so a TweenFade running on the same graphic would
  // compete with it for alpha.
  return TweenTo(
             manager, [&graphic] { return graphic.color; }, [&graphic](Color c) { graphic.color = c; }, end,
             duration)
      .BindTarget(&graphic, graphic);
}

Tween TweenValue(TweenManager& manager, Slider& slider, float end, float duration) {
  return TweenTo(
             manager, [&slider] { return slider.value(); }, [&slider](float v) { slider.SetValue(v); }, end,
             duration)
      .BindTarget(&slider, slider);
}

}  // namespace kp

#pragma once

#include "platform/math/Color.h"
#include "platform/tween/Tween.h"

namespace kp {

class CanvasGroup;
class Graphic;
class Slider;
class TweenManager;

// Tweens of interface elements. Each targets the element itself (so
// TweenManager::Kill(&element) stops it) and ends silently when the element is
// destroyed. duration: seconds, or units per second once SetSpeedBased.

// The group's alpha.
Tween TweenFade(TweenManager& manager, CanvasGroup& group, float end, float duration);
// The alpha of the graphic's colour; the other channels are left alone.
Tween TweenFade(TweenManager& manager, Graphic& graphic, float end, float duration);
Tween TweenColor(TweenManager& manager, Graphic& graphic, Color end, float duration);
// The slider's value, raising its onValueChanged as it moves.
Tween TweenValue(TweenManager& manager, Slider& slider, float end, float duration);

}  // namespace kp

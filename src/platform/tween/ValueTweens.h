#pragma once

#include <functional>

#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/tween/Tween.h"

namespace kp {

class TweenManager;

// Tweens any value through a getter and a setter: the getter is read when the
// tween starts (see Tween.h), the setter written at every update. Both must stay
// valid while the tween lives. A module adding shortcuts (materials, interface,
// audio) builds on these and ties the tween to what the lambdas touch:
//
//   Tween TweenFade(TweenManager& m, UiGroup& g, float end, float duration) {
//     return TweenTo(m, [&g] { return g.alpha; }, [&g](float a) { g.alpha = a; }, end, duration)
//         .BindTarget(&g, g);
//   }
//
// duration: seconds, or units per second once SetSpeedBased.
Tween TweenTo(TweenManager& manager, std::function<float()> getter, std::function<void(float)> setter, float end,
              float duration);
Tween TweenTo(TweenManager& manager, std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end,
              float duration);
Tween TweenTo(TweenManager& manager, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end,
              float duration);
// Every channel, alpha included, in a straight line.
Tween TweenTo(TweenManager& manager, std::function<Color()> getter, std::function<void(Color)> setter, Color end,
              float duration);

// From `from` to `to` through the setter alone (counters, values nothing stores).
Tween TweenValue(TweenManager& manager, float from, float to, float duration, std::function<void(float)> setter);

// Shakes a value around the one it has when the tween starts, ending on it
// (see ShakeCurve for the shape). duration: seconds; strength: the largest
// offset per axis; vibrato: turns per second; randomness: degrees, 0..180.
// xyPlaneOnly keeps the offsets in the x-y plane, so z is never touched.
// Linear unless eased.
Tween TweenShakeValue(TweenManager& manager, std::function<Vec3()> getter, std::function<void(Vec3)> setter,
                      float duration, Vec3 strength, int vibrato = 10, float randomness = 90, bool fadeOut = true,
                      bool xyPlaneOnly = false);

}  // namespace kp

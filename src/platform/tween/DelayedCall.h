#pragma once

#include <functional>

#include "platform/tween/Tween.h"

namespace kp {

class TweenManager;

// Calls `callback` (as the tween's OnComplete) after `seconds` of scaled time,
// or of real time with realTime. It belongs to no object: it keeps running while
// whoever created it is inactive, and outlives it unless linked (SetLink) or
// killed. Complete() calls it at once; Kill() drops it.
Tween DelayedCall(TweenManager& manager, float seconds, std::function<void()> callback, bool realTime = false);

}  // namespace kp

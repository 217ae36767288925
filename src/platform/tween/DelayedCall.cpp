/*
 * Builds a delay from an empty tween of the given length whose completion runs the callback;
 * Linear ease and the chosen clock are set on it.
 */
#include "platform/tween/DelayedCall.h"

#include <utility>

#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenPool.h"

namespace kp {

Tween DelayedCall(TweenManager& manager, float seconds, std::function<void()> callback, bool realTime) {
  TweenRef ref = manager.pool().CreateEmpty(seconds);
  return Tween(&manager, ref.id, ref.generation)
      .SetEase(Ease::Linear)
      .SetUpdate(realTime ? UpdateMode::Unscaled : UpdateMode::Scaled)
      .OnComplete(std::move(callback));
}

}  // namespace kp

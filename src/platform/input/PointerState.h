#pragma once

#include "platform/math/Vec2.h"

namespace kp {

// The primary pointer (left mouse button or the first touch) as seen during one
// frame. A press and its release never fall into the same frame: the release
// waits for the next one, so every tap is held for at least one frame.
struct PointerState {
  bool pressedThisFrame = false;
  bool held = false;
  bool releasedThisFrame = false;
  // Pixels, origin at the bottom-left corner of the screen. Kept after release.
  Vec2 position;
};

}  // namespace kp

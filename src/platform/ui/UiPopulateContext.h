#pragma once

namespace kp {

// What a graphic may need to know while it builds its quads.
struct UiPopulateContext {
  // Screen pixels per canvas unit (text is rasterised at fontSize times this).
  float pixelsPerUnit = 1;
  // Real seconds since the engine started (caret blink).
  double unscaledTime = 0;
};

}  // namespace kp

#pragma once

namespace kp {

class Engine;

// What the engine draws to: the window's drawable area or the headless frame,
// in pixels.
struct Screen {
  int width = 720;
  int height = 1280;
  float dpi = 96;

  // From the engine's render system; these defaults (a portrait phone frame)
  // when the engine has none.
  static Screen Of(const Engine& engine);
};

}  // namespace kp

#pragma once

#include <string>

namespace kp {

struct WindowOptions {
  std::string title = "knifepath";
  // Size in screen coordinates (the drawable may have more pixels on high-DPI screens).
  int width = 450;
  int height = 800;
  // Without a display: SDL's offscreen driver, OpenGL through EGL. The window
  // is never shown; frames are read back instead.
  bool headless = false;
  bool vsync = true;
  bool resizable = true;
};

}  // namespace kp

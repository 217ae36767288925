#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/window/Window.h"

namespace kp::testing {

// One headless OpenGL context for the whole test program (SDL's offscreen
// driver on EGL). A machine without EGL fails the GL tests with the reason
// instead of skipping them.
inline Window* SharedGlWindow(std::string* error = nullptr) {
  static std::string why;
  static std::unique_ptr<Window> window = [] {
    WindowOptions o;
    o.headless = true;
    return Window::Open(o, why);
  }();
  if (error) *error = why;
  return window.get();
}

}  // namespace kp::testing

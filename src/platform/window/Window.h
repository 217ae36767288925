#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/window/WindowEvent.h"
#include "platform/window/WindowOptions.h"

namespace kp {

// The application's window and its OpenGL 3.3 core context (made current on
// the calling thread), on SDL2. Headless, the same context comes from SDL's
// offscreen driver. One window at a time; main thread only.
class Window {
 public:
  // Null with `error` set when there is no display (windowed), no EGL (headless)
  // or no OpenGL 3.3 context.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool headless() const { return headless_; }
  // SDL's video driver in use ("x11", "wayland", "offscreen").
  const std::string& driver() const { return driver_; }
  int drawableWidth() const;
  int drawableHeight() const;

  // Appends what happened since the last call.
  void PollEvents(std::vector<WindowEvent>& out);
  void SwapBuffers();
  // Turns the platform's text input (and on-screen keyboard) on or off.
  void SetTextInput(bool active);
  // Whether swaps wait for the display (vsync took effect).
  bool vsync() const { return vsync_; }

  // The GL function loader for the render system.
  static void* GetProcAddress(const char* name);

 private:
  Window() = default;

  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool headless_ = false;
  bool vsync_ = false;
  bool textInput_ = false;
  std::string driver_;
};

}  // namespace kp

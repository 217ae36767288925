/*
 * Checks both outcomes of opening a window: the shared headless one works and blocks a second, and
 * without display variables the attempt fails with a reason.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GlContext.h"
#include "platform/window/Window.h"

namespace kp {
namespace {

TEST(HeadlessWindow, GivesAGlContextThroughTheOffscreenDriverAndOnlyOne) {
  std::string error;
  Window* shared = testing::SharedGlWindow(&error);
  ASSERT_NE(shared, nullptr) << "no headless OpenGL context (SDL offscreen driver on Mesa EGL): " << error;
  EXPECT_TRUE(shared->headless());
  EXPECT_EQ(shared->driver(), "offscreen");
  EXPECT_NE(Window::GetProcAddress("glDrawElementsInstanced"), nullptr);

  // The shared window is still open at this point, so this attempt must return null and leave its
  // reason in `second`.
  WindowOptions o;
  o.headless = true;
  std::string second;
  EXPECT_EQ(Window::Open(o, second), nullptr);
  EXPECT_NE(second.find("already open"), std::string::npos) << second;
}

// In a fresh process: the shared context above must not be running there.
TEST(WindowWithoutDisplay, IsRefusedWithTheReason) {
  // The threadsafe style runs the test binary anew for the child; a plain fork would inherit the
  // parent's SDL state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Both checks must hold: exit code 0 and the printed error matching the pattern.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::string error;
        auto w = Window::Open(WindowOptions{}, error);
        std::fprintf(stderr, "error: %s\n", error.c_str());
        std::exit(w == nullptr && error.find("display") != std::string::npos ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "error: .*display");
}

}  // namespace
}  // namespace kp

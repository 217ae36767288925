/*
 * Pushes hand-built SDL events into the queue, polls the window once and checks which ones come
 * out translated, in what order and at what position. The window and SDL's queue are shared
 * between tests, so the fixture drains leftovers before each test body and reads the drawable size
 * from which expected positions are computed. The helpers push without polling, so a test can
 * queue a whole gesture and then look at the result as one list.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GlContext.h"
#include "platform/window/Window.h"

namespace kp {
namespace {

// Platform events pushed into SDL's queue come out of the shared headless
// window as the app's events, in drawable pixels with the origin bottom-left.
class WindowEvents : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so the tests can use `window_`
  // without a null check.
  void SetUp() override {
    std::string error;
    window_ = testing::SharedGlWindow(&error);
    ASSERT_NE(window_, nullptr) << "no headless OpenGL context (SDL offscreen driver on Mesa EGL): " << error;
    Poll();  // drop whatever came before
    height_ = static_cast<float>(window_->drawableHeight());
    width_ = static_cast<float>(window_->drawableWidth());
  }
  std::vector<WindowEvent> Poll() {
    std::vector<WindowEvent> out;
    window_->PollEvents(out);
    return out;
  }
  // Fills the `button` member of the event union, so `type` has to be a button press or release; a
  // motion event is laid out differently. Coordinates count from the top left, as SDL reports
  // them.
  static void Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e = {};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  // SDL gives touch positions as fractions from 0 to 1 with the origin top-left, so the tests
  // scale them by the drawable size and flip y.
  static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e = {};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  }

  // Borrowed from SharedGlWindow and not deleted here.
  Window* window_ = nullptr;
  float width_ = 1, height_ = 1;
};

// Three events go in and two come out, since the right button's press has to vanish. A press at
// SDL row 3 is expected at `height_ - 3`, while x passes through unchanged.
TEST_F(WindowEvents, LeftMouseButtonIsThePointerWithABottomLeftOrigin) {
  Mouse(SDL_MOUSEBUTTONDOWN, 4, 3);
  Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, 0, SDL_BUTTON_RIGHT);  // not the pointer
  Mouse(SDL_MOUSEBUTTONUP, 6, 2);
  const auto events = Poll();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, WindowEvent::Type::PointerDown);
  EXPECT_EQ(events[0].position, (Vec2{4, height_ - 3}));
  EXPECT_EQ(events[1].type, WindowEvent::Type::PointerUp);
  EXPECT_EQ(events[1].position, (Vec2{6, height_ - 2}));
}

// Finger 7 touches first and stays the pointer until it lifts, so the mouse copy and both events
// of finger 8 yield nothing: six in, three out. The move is what proves the flip: SDL's 0.25 from
// the top becomes 0.75 of the height, whereas the press at 0.5 is its own mirror image.
TEST_F(WindowEvents, FirstFingerIsThePointerAndTheMouseCopiesOfTouchesAreDropped) {
  Finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
  Mouse(SDL_MOUSEBUTTONDOWN, 4, 8, SDL_TOUCH_MOUSEID);  // SDL's mouse copy of the touch
  Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);                // a second finger
  Finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
  Finger(SDL_FINGERUP, 8, 0.9f, 0.9f);
  Finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
  const auto events = Poll();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, WindowEvent::Type::PointerDown);
  EXPECT_EQ(events[0].position, (Vec2{0.25f * width_, 0.5f * height_}));
  EXPECT_EQ(events[1].type, WindowEvent::Type::PointerMove);
  EXPECT_EQ(events[1].position, (Vec2{0.5f * width_, 0.75f * height_}));
  EXPECT_EQ(events[2].type, WindowEvent::Type::PointerUp);
}

TEST_F(WindowEvents, TextKeysFocusAndQuit) {
  SDL_Event text = {};
  text.type = SDL_TEXTINPUT;
  // The text is UTF-8, where é takes two bytes, so four bytes with the terminator go into SDL's
  // fixed-size array.
  std::strcpy(text.text.text, "é!");
  SDL_PushEvent(&text);
  SDL_Event key = {};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_BACKSPACE;
  SDL_PushEvent(&key);
  // SDL_PushEvent copies the event into the queue, so the same struct can be changed and pushed
  // again.
  key.key.keysym.sym = SDLK_a;  // typed letters come as text, not keys
  SDL_PushEvent(&key);
  SDL_Event focus = {};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&focus);
  focus.window.event = SDL_WINDOWEVENT_MINIMIZED;
  SDL_PushEvent(&focus);
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  const auto events = Poll();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].type, WindowEvent::Type::Text);
  EXPECT_EQ(events[0].text, "é!");
  EXPECT_EQ(events[1].type, WindowEvent::Type::Key);
  EXPECT_EQ(events[1].key, TextKey::Backspace);
  EXPECT_EQ(events[2].type, WindowEvent::Type::FocusLost);
  EXPECT_EQ(events[3].type, WindowEvent::Type::Minimized);
  EXPECT_EQ(events[4].type, WindowEvent::Type::Quit);
}

}  // namespace
}  // namespace kp

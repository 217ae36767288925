#pragma once

#include <string>

#include "platform/input/InputEvent.h"
#include "platform/math/Vec2.h"

namespace kp {

// What the platform reported since the last poll, in order.
struct WindowEvent {
  enum class Type {
    Quit,         // the window was closed or the process asked to end
    FocusLost,
    FocusGained,
    Minimized,
    Restored,
    Resized,      // width, height: the new drawable size in pixels
    PointerDown,  // position: drawable pixels, origin bottom-left
    PointerUp,
    PointerMove,  // only while held, or for the mouse at any time
    Text,         // text: UTF-8 typed while text input is on
    Key,          // key: an editing key
  };

  Type type = Type::Quit;
  Vec2 position;
  int width = 0;
  int height = 0;
  std::string text;
  TextKey key = TextKey::Return;
};

}  // namespace kp

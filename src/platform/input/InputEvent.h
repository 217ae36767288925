#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "platform/math/Vec2.h"

namespace kp {

// Editing keys that a focused text field reacts to.
enum class TextKey : uint8_t { Backspace, Delete, Return, Escape, Left, Right, Home, End };

// One raw input happening, in the order the platform reported it: the pointer's
// button state and position, typed text (UTF-8, as SDL_TEXTINPUT delivers it), or
// an editing key.
struct InputEvent {
  enum class Type : uint8_t { Pointer, Text, Key };

  Type type = Type::Pointer;
  bool down = false;  // Pointer
  Vec2 position;      // Pointer: pixels, origin bottom-left
  TextKey key = TextKey::Return;
  std::string text;

  static InputEvent Pointer(bool down, Vec2 position) {
    InputEvent e;
    e.type = Type::Pointer;
    e.down = down;
    e.position = position;
    return e;
  }
  static InputEvent Text(std::string utf8) {
    InputEvent e;
    e.type = Type::Text;
    e.text = std::move(utf8);
    return e;
  }
  static InputEvent Key(TextKey key) {
    InputEvent e;
    e.type = Type::Key;
    e.key = key;
    return e;
  }

  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

const char* TextKeyName(TextKey key);
// False (key untouched) for an unknown name.
bool ParseTextKey(std::string_view name, TextKey& key);

std::ostream& operator<<(std::ostream& os, const InputEvent& event);

}  // namespace kp

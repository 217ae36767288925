/*
 * Maps editing keys to names and back, and prints events in readable form. Both directions search
 * the one table kKeyNames, so a name that TextKeyName gives for a listed key is read back by
 * ParseTextKey as the same key.
 */
#include "platform/input/InputEvent.h"

#include <array>
#include <ostream>

namespace kp {

namespace {
constexpr std::array<std::pair<TextKey, const char*>, 8> kKeyNames{{
    {TextKey::Backspace, "Backspace"},
    {TextKey::Delete, "Delete"},
    {TextKey::Return, "Return"},
    {TextKey::Escape, "Escape"},
    {TextKey::Left, "Left"},
    {TextKey::Right, "Right"},
    {TextKey::Home, "Home"},
    {TextKey::End, "End"},
}};
}  // namespace

const char* TextKeyName(TextKey key) {
  for (const auto& [k, name] : kKeyNames)
    if (k == key) return name;
  // A key without a table entry gets this placeholder, which ParseTextKey rejects because it is no
  // entry's name.
  return "?";
}

bool ParseTextKey(std::string_view name, TextKey& key) {
  for (const auto& [k, n] : kKeyNames) {
    if (name == n) {
      key = k;
      return true;
    }
  }
  return false;
}

std::ostream& operator<<(std::ostream& os, const InputEvent& event) {
  switch (event.type) {
    case InputEvent::Type::Pointer:
      return os << "Pointer(" << (event.down ? "down" : "up") << ", " << event.position << ")";
    case InputEvent::Type::Text:
      return os << "Text(\"" << event.text << "\")";
    case InputEvent::Type::Key:
      return os << "Key(" << TextKeyName(event.key) << ")";
  }
  return os;
}

}  // namespace kp

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputEvent.h"

namespace kp {

// Input events with the frame each applied in, counted from the start of the
// recording. The text form, one event per line:
//   knifepath-input 1
//   <frame> P <0|1> <x> <y>     pointer up/down at x, y (pixels, bottom-left)
//   <frame> T <text>            typed text, percent-encoded (%20 for a space)
//   <frame> K <key>             an editing key by name (Backspace, Return, ...)
// Lines starting with '#' and blank lines are ignored. Positions are written
// with enough digits to read back the same floats.
struct InputRecording {
  struct Entry {
    int64_t frame = 0;
    InputEvent event;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  std::vector<Entry> entries;  // frames never decrease

  std::string ToText() const;
  // Bad lines are skipped with one warning each naming `sourceName` and the line.
  static InputRecording FromText(std::string_view text, std::string_view sourceName);

  // False, with a warning naming the file, when it cannot be written.
  bool Save(const std::filesystem::path& path) const;
  // Empty, with a warning naming the file, when it cannot be read.
  static std::optional<InputRecording> Load(const std::filesystem::path& path);

  // One line of the text form, without the newline.
  static std::string FormatLine(const Entry& entry);
};

}  // namespace kp

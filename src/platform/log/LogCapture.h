#pragma once

#include "platform/log/Log.h"

#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kp {

// Records every line the log emits while it lives (lines dropped by the level
// filter are not emitted, so they are not recorded). Meant for tests: "exactly one
// warning naming X". Captures may nest; each sees every line. Lines written from
// other threads are recorded too.
class LogCapture {
 public:
  // Silence keeps the console quiet while the capture lives (files still get every
  // line), for tests that provoke many lines on purpose.
  enum class Console { Keep, Silence };

  struct Line {
    LogLevel level;
    std::string text;
  };

  explicit LogCapture(Console console = Console::Keep);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> Lines() const;
  // Lines at `level` whose text contains every one of `fragments`.
  std::size_t Count(LogLevel level, std::initializer_list<std::string_view> fragments = {}) const;
  void Clear();

 private:
  friend struct LogCaptureRegistry;
  void Record(LogLevel level, std::string_view text);

  bool silencesConsole_;

  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

}  // namespace kp

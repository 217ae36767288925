/*
 * Writes log lines to stderr and, when one is open, to a log file, and hands the same lines to
 * every live LogCapture. Write and VWrite drop lines below the current level and pass the rest to
 * Emit, which does no level check of its own. The sinks, the logger and the capture list live in
 * one LogState and are touched under its mutex. Each capture guards its own lines with a second
 * mutex, taken after the first when a line is recorded.
 */
#include "platform/log/Log.h"

#include "platform/log/LogCapture.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kp {

struct LogCaptureRegistry {
  static void Record(LogCapture& capture, LogLevel level, std::string_view text) {
    capture.Record(level, text);
  }
};

namespace {

spdlog::level::level_enum ToSpdlog(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return spdlog::level::debug;
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
  }
  // A value outside the enum is logged as an error, so it isn't lost.
  return spdlog::level::err;
}

// One lock serialises writing, sink changes and the capture list, so a line is
// never half in a file that is being swapped.
struct LogState {
  // Atomic, so that IsEnabled can turn a line down without taking the mutex.
  std::atomic<int> level{static_cast<int>(LogLevel::Info)};
  std::mutex mutex;
  std::shared_ptr<spdlog::sinks::sink> console;
  std::shared_ptr<spdlog::sinks::sink> file;
  std::unique_ptr<spdlog::logger> logger;
  // Not owned. Each capture adds itself in its constructor and removes itself in its destructor,
  // both under the mutex.
  std::vector<LogCapture*> captures;
  // Number of live captures that silence the console; it is muted while this is above zero.
  int silencingCaptures = 0;

  LogState() {
    // The _st sinks do no locking themselves and rely on the mutex above.
    console = std::make_shared<spdlog::sinks::stderr_color_sink_st>();
    console->set_pattern("%H:%M:%S.%e %^%l%$: %v");
    // Not registered with spdlog's registry: nothing outside this file can reach
    // or replace it.
    logger = std::make_unique<spdlog::logger>("knifepath", console);
    // Lets every level through, since filtering has already happened in Write and VWrite.
    logger->set_level(spdlog::level::trace);
    // Debug lines may stay buffered until a line of info or above, or a call to Flush, pushes them
    // out.
    logger->flush_on(spdlog::level::info);
  }
};

// Never destroyed: lines logged from static destructors still have a logger.
LogState& State() {
  static LogState* state = new LogState();
  return *state;
}

// Holds the lock across both the write and the captures, so a capture cannot be destroyed while a
// line is being recorded into it, and captures see lines in the order they were written. The mutex
// is not recursive: nothing called from here may log.
void Emit(LogState& state, LogLevel level, std::string_view text) {
  std::lock_guard lock(state.mutex);
  try {
    state.logger->log(ToSpdlog(level), spdlog::string_view_t(text.data(), text.size()));
  } catch (...) {
    // A full disk or a closed stderr must not take the game down.
  }
  for (LogCapture* capture : state.captures) {
    LogCaptureRegistry::Record(*capture, level, text);
  }
}

}  // namespace

namespace Log {

void SetLevel(LogLevel level) { State().level.store(static_cast<int>(level)); }

LogLevel GetLevel() { return static_cast<LogLevel>(State().level.load()); }

bool IsEnabled(LogLevel level) { return static_cast<int>(level) >= State().level.load(); }

// Builds the new sink before touching the old one, so when the file cannot be opened, logging goes
// on to the previous file.
bool OpenFile(const std::filesystem::path& path) {
  LogState& state = State();
  std::shared_ptr<spdlog::sinks::sink> file;
  std::string failure;
  try {
    // The false means no truncation: an existing file is appended to.
    file = std::make_shared<spdlog::sinks::basic_file_sink_st>(path.string(), false);
    file->set_pattern("%Y-%m-%d %H:%M:%S.%e %l: %v");
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (!file) {
    // Reported before the lock is taken, because Emit locks the same mutex.
    LogError("log: cannot open log file '{}': {}", path.string(), failure);
    return false;
  }
  std::lock_guard lock(state.mutex);
  auto& sinks = state.logger->sinks();
  if (state.file) {
    sinks.erase(std::remove(sinks.begin(), sinks.end(), state.file), sinks.end());
  }
  state.file = std::move(file);
  sinks.push_back(state.file);
  return true;
}

void CloseFile() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  if (!state.file) {
    return;
  }
  auto& sinks = state.logger->sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), state.file), sinks.end());
  state.file.reset();
}

void Flush() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  try {
    state.logger->flush();
  } catch (...) {
  }
}

void Write(LogLevel level, std::string_view text) {
  if (IsEnabled(level)) {
    Emit(State(), level, text);
  }
}

// Checks the level before formatting, so a disabled line costs no formatting.
void VWrite(LogLevel level, fmt::string_view format, fmt::format_args args) {
  if (!IsEnabled(level)) {
    return;
  }
  std::string text;
  try {
    text = fmt::vformat(format, args);
  } catch (const std::exception& error) {
    // Formats are checked at compile time; this is a formatter that threw.
    text = fmt::format("(log line could not be formatted: {})", error.what());
    // Emit does not check the level again, so the replacement line is written whatever the current
    // level is.
    level = LogLevel::Error;
  }
  Emit(State(), level, text);
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "error";
}

}  // namespace Log

LogCapture::LogCapture(Console console) : silencesConsole_(console == Console::Silence) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.captures.push_back(this);
  // Only the first silencing capture mutes the console. With two alive the count goes 0, 1, 2;
  // destroying either leaves 1 and the console muted, and destroying the other brings it back.
  // Other captures leave the count alone.
  if (silencesConsole_ && state.silencingCaptures++ == 0) {
    state.console->set_level(spdlog::level::off);
  }
}

LogCapture::~LogCapture() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  if (silencesConsole_ && --state.silencingCaptures == 0) {
    // Opens the console sink to every level again; the level set through SetLevel still applies
    // earlier.
    state.console->set_level(spdlog::level::trace);
  }
  auto& captures = state.captures;
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

// Counts lines of exactly this level that contain every fragment, in any order. With no fragments,
// each line of the level counts.
std::size_t LogCapture::Count(LogLevel level,
                              std::initializer_list<std::string_view> fragments) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(lines_.begin(), lines_.end(), [&](const Line& line) {
        return line.level == level &&
               std::all_of(fragments.begin(), fragments.end(), [&](std::string_view fragment) {
                 return line.text.find(fragment) != std::string::npos;
               });
      }));
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

void LogCapture::Record(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back(Line{level, std::string(text)});
}

}  // namespace kp

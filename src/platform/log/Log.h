#pragma once

#include <fmt/core.h>

#include <filesystem>
#include <string_view>
#include <utility>

namespace kp {

enum class LogLevel { Debug, Info, Warning, Error };

// The engine's one log. Safe to use from any thread and at any time, including
// static initialisation and shutdown: the logger is created on first use and never
// destroyed. Lines go to the console (stderr) and, once OpenFile succeeded, also to
// that file. Lines below the level set with SetLevel (Info by default) are dropped
// before they are formatted.
namespace Log {

void SetLevel(LogLevel level);
LogLevel GetLevel();
bool IsEnabled(LogLevel level);

// Appends every later line to `path` (created when missing), replacing any file
// opened before. Returns false, after logging an error, when the file cannot be
// opened; the console keeps working either way.
bool OpenFile(const std::filesystem::path& path);
void CloseFile();

// Writes what is buffered; lines at Info and above already reach the file as they
// are written.
void Flush();

// The non-template sinks behind LogInfo & co. Write takes finished text.
void Write(LogLevel level, std::string_view text);
void VWrite(LogLevel level, fmt::string_view format, fmt::format_args args);

const char* LevelName(LogLevel level);

}  // namespace Log

template <typename... Args>
void LogDebug(fmt::format_string<Args...> format, Args&&... args) {
  if (Log::IsEnabled(LogLevel::Debug)) {
    Log::VWrite(LogLevel::Debug, format, fmt::make_format_args(args...));
  }
}

template <typename... Args>
void LogInfo(fmt::format_string<Args...> format, Args&&... args) {
  if (Log::IsEnabled(LogLevel::Info)) {
    Log::VWrite(LogLevel::Info, format, fmt::make_format_args(args...));
  }
}

template <typename... Args>
void LogWarning(fmt::format_string<Args...> format, Args&&... args) {
  if (Log::IsEnabled(LogLevel::Warning)) {
    Log::VWrite(LogLevel::Warning, format, fmt::make_format_args(args...));
  }
}

template <typename... Args>
void LogError(fmt::format_string<Args...> format, Args&&... args) {
  if (Log::IsEnabled(LogLevel::Error)) {
    Log::VWrite(LogLevel::Error, format, fmt::make_format_args(args...));
  }
}

}  // namespace kp

#pragma once

#include "platform/prefs/PrefsBackend.h"
#include "platform/prefs/PrefsValue.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kp {

// The player's preferences: 32-bit ints, 32-bit floats and strings by key. Keys and
// strings may hold any bytes. Reads and writes touch memory only; Save() hands the
// whole state to the backend. A key read with the wrong type (GetInt of a string)
// yields the reader's default; a Set of another type replaces the stored type.
// Main thread only.
class Prefs {
 public:
  // Loads the backend's state at once.
  explicit Prefs(std::unique_ptr<PrefsBackend> backend);

  // The store file of a run (normally DataDirectory::File("prefs.sqlite")). An
  // unreadable file is moved aside and the run starts from defaults.
  static Prefs OpenFile(const std::filesystem::path& path);
  // Starts empty and keeps nothing after the process ends.
  static Prefs InMemory();

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  void SetInt(std::string_view key, std::int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the whole state as one atomic step. Returns false (already logged) when
  // the backend could not write; memory keeps the values and a later Save retries.
  bool Save();

  const PrefsValues& Values() const { return values_; }

 private:
  void Set(std::string_view key, PrefsValue value);

  std::unique_ptr<PrefsBackend> backend_;
  PrefsValues values_;
};

}  // namespace kp

#pragma once

#include "platform/prefs/PrefsBackend.h"

#include <memory>

namespace kp {

// What a MemoryPrefsBackend saves into. Shared, so that a test can create a second
// Prefs over the same storage (a "restart") and look at what reached it.
struct MemoryPrefsStorage {
  PrefsValues values;
  int saveCount = 0;
  // While true, saves fail (with the usual warning) and leave `values` untouched.
  bool failSaves = false;
};

// The in-memory twin of the file store, for tests and runs that must leave no files.
class MemoryPrefsBackend final : public PrefsBackend {
 public:
  MemoryPrefsBackend() : storage_(std::make_shared<MemoryPrefsStorage>()) {}
  explicit MemoryPrefsBackend(std::shared_ptr<MemoryPrefsStorage> storage);

  PrefsValues Load() override;
  bool Save(const PrefsValues& values) override;

  const std::shared_ptr<MemoryPrefsStorage>& Storage() const { return storage_; }

 private:
  std::shared_ptr<MemoryPrefsStorage> storage_;
};

}  // namespace kp

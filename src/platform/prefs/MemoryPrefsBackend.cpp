/*
 * Keeps preferences in a shared in-memory storage, copying whole value sets in and out, so
 * backends over one storage see the same saves.
 */
#include "platform/prefs/MemoryPrefsBackend.h"

#include "platform/log/Log.h"

#include <cassert>
#include <utility>

namespace kp {

MemoryPrefsBackend::MemoryPrefsBackend(std::shared_ptr<MemoryPrefsStorage> storage)
    : storage_(std::move(storage)) {
  assert(storage_ && "MemoryPrefsBackend needs a storage");
  // Where asserts are compiled out, a null storage is replaced by a fresh one.
  if (!storage_) {
    storage_ = std::make_shared<MemoryPrefsStorage>();
  }
}

PrefsValues MemoryPrefsBackend::Load() { return storage_->values; }

bool MemoryPrefsBackend::Save(const PrefsValues& values) {
  if (storage_->failSaves) {
    LogWarning("prefs: could not save to the in-memory store (saves are switched off)");
    return false;
  }
  storage_->values = values;
  ++storage_->saveCount;
  return true;
}

}  // namespace kp

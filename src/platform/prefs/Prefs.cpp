/*
 * Serves typed reads and writes from an in-memory map that the constructor fills from the backend
 * and that goes back there only when Save() passes the whole map. The typed setters go through Set
 * and the typed getters through Find. Deletions, too, reach storage only with the next Save().
 */
#include "platform/prefs/Prefs.h"

#include "platform/prefs/MemoryPrefsBackend.h"
#include "platform/prefs/SqlitePrefsBackend.h"

#include <cassert>
#include <utility>

namespace kp {

Prefs::Prefs(std::unique_ptr<PrefsBackend> backend) : backend_(std::move(backend)) {
  assert(backend_ && "Prefs needs a backend");
  // With NDEBUG the assert is gone, so a null backend is replaced here, before Load() dereferences
  // it.
  if (!backend_) {
    backend_ = std::make_unique<MemoryPrefsBackend>();
  }
  values_ = backend_->Load();
}

Prefs Prefs::OpenFile(const std::filesystem::path& path) {
  return Prefs(std::make_unique<SqlitePrefsBackend>(path));
}

Prefs Prefs::InMemory() { return Prefs(std::make_unique<MemoryPrefsBackend>()); }

namespace {

// Null both for a missing key and for a value of another type, which is how the getters fall back
// to their default.
template <typename T>
const T* Find(const PrefsValues& values, std::string_view key) {
  auto it = values.find(key);
  return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) const {
  const std::int32_t* value = Find<std::int32_t>(values_, key);
  return value != nullptr ? *value : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
  const float* value = Find<float>(values_, key);
  return value != nullptr ? *value : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
  const std::string* value = Find<std::string>(values_, key);
  return value != nullptr ? *value : std::string(defaultValue);
}

void Prefs::SetInt(std::string_view key, std::int32_t value) { Set(key, value); }

void Prefs::SetFloat(std::string_view key, float value) { Set(key, value); }

void Prefs::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

// The lookup by string_view means that overwriting builds no key string; only a new key needs one.
void Prefs::Set(std::string_view key, PrefsValue value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
}

// Ignores the type: true for a stored string even though GetInt returns its default.
bool Prefs::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    values_.erase(it);
  }
}

void Prefs::DeleteAll() { values_.clear(); }

bool Prefs::Save() { return backend_->Save(values_); }

}  // namespace kp

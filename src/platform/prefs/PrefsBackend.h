#pragma once

#include "platform/prefs/PrefsValue.h"

namespace kp {

// Where Prefs keeps its state between runs.
class PrefsBackend {
 public:
  virtual ~PrefsBackend() = default;

  // The stored state; called once, when Prefs is created. A backend that finds its
  // storage unreadable recovers on its own (logging why) and returns what it could
  // keep, at worst nothing.
  virtual PrefsValues Load() = 0;

  // Replaces the stored state with `values` as one atomic step: after a crash at
  // any moment the storage holds either the previous state or this one. Returns
  // false, after logging a warning, when nothing was written.
  virtual bool Save(const PrefsValues& values) = 0;
};

}  // namespace kp

/*
 * Counts and logs each pulse instead of vibrating.
 */
#include "platform/services/DesktopHaptics.h"

#include "platform/log/Log.h"

#include <cassert>

namespace kp {

void DesktopHaptics::Emit(HapticImpact impact) {
  const auto index = static_cast<std::size_t>(impact);
  assert(index < counts_.size() && "not a HapticImpact");
  // With asserts compiled out, this keeps the increment inside counts_.
  if (index >= counts_.size()) {
    return;
  }
  ++counts_[index];
  LogDebug("haptic: {}", HapticImpactName(impact));
}

}  // namespace kp

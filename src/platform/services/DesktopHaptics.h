#pragma once

#include "platform/services/Haptics.h"

#include <array>
#include <cstddef>

namespace kp {

// A desktop has no vibration motor: each pulse becomes the debug line
// "haptic: light" (medium, heavy) and is counted.
class DesktopHaptics final : public Haptics {
 public:
  // Pulses emitted (not those dropped while switched off).
  std::size_t Count(HapticImpact impact) const {
    return counts_[static_cast<std::size_t>(impact)];
  }
  std::size_t TotalCount() const { return counts_[0] + counts_[1] + counts_[2]; }

 protected:
  void Emit(HapticImpact impact) override;

 private:
  std::array<std::size_t, 3> counts_{};
};

}  // namespace kp

#pragma once

namespace kp {

enum class HapticImpact { Light, Medium, Heavy };

// "light", "medium", "heavy".
const char* HapticImpactName(HapticImpact impact);

// The device's impact pulses. Pulses asked for while switched off are dropped here,
// so implementations only ever see pulses that should be felt. Main thread only.
class Haptics {
 public:
  virtual ~Haptics() = default;

  void Pulse(HapticImpact impact) {
    if (enabled_) {
      Emit(impact);
    }
  }
  void Light() { Pulse(HapticImpact::Light); }
  void Medium() { Pulse(HapticImpact::Medium); }
  void Heavy() { Pulse(HapticImpact::Heavy); }

  // On at start; the player's setting switches it.
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsEnabled() const { return enabled_; }

 protected:
  virtual void Emit(HapticImpact impact) = 0;

 private:
  bool enabled_ = true;
};

}  // namespace kp

#pragma once

// Internal to the tween module: what a tween writes, separated from its timing.

namespace kp {

class Random;

struct DriverStart {
  bool relative = false;
  // Seconds per loop; 0 for a speed-based tween (its duration follows from Distance).
  float duration = 0;
  Random* random = nullptr;
};

// The value side of one tween. The pool guarantees that, while a driver is
// called, the tween's guard object (if any) is alive; it never calls Apply
// before Begin.
class TweenDriver {
 public:
  virtual ~TweenDriver() = default;
  // The tween starts: read the start value, fix the end.
  virtual void Begin(const DriverStart& start) = 0;
  // From Begin's start to the end, for speed-based durations (units or degrees).
  virtual float Distance() const { return 0; }
  // Write the value. `eased` is the eased progress through the loop (may leave
  // [0,1] for overshooting eases); `cycles` the number of Incremental loops
  // completed before this one (0 otherwise).
  virtual void Apply(float eased, int cycles) = 0;
  // From(): read the current value as the end, write the given one now. False
  // when this kind of tween has no "from" form.
  virtual bool MakeFrom(bool /*relative*/) { return false; }
  // Incremental loops on a driver without them play as Restart.
  virtual bool SupportsIncremental() const { return true; }
};

}  // namespace kp

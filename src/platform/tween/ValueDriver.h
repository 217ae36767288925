/*
 * Moves a value in a straight line between two endpoints, reading it through one callback and
 * writing it through another. Begin or MakeFrom fixes the endpoints, and Apply then computes each
 * value from them without calling the getter again.
 */
#pragma once

// Internal to the tween module: the driver behind getter/setter tweens.

#include <cmath>
#include <functional>
#include <utility>

#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/tween/TweenDriver.h"

namespace kp {

inline float TweenDistance(float v) { return std::fabs(v); }
inline float TweenDistance(Vec2 v) { return v.magnitude(); }
inline float TweenDistance(Vec3 v) { return v.magnitude(); }
inline float TweenDistance(Color c) { return std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a); }

// T needs +, - and * float.
template <class T>
class ValueDriver final : public TweenDriver {
 public:
  ValueDriver(std::function<T()> getter, std::function<void(T)> setter, T end)
      : getter_(std::move(getter)), setter_(std::move(setter)), given_(end) {}

  void Begin(const DriverStart& start) override {
    // MakeFrom has already fixed both ends and written the start, so reading the getter now would
    // return that start and leave nothing to travel.
    if (fromApplied_) return;
    start_ = getter_ ? getter_() : T{};
    end_ = start.relative ? start_ + given_ : given_;
  }
  float Distance() const override { return TweenDistance(end_ - start_); }
  void Apply(float eased, int cycles) override {
    // Each unit of cycles adds one whole span: from 2 to 5, cycles 1 and eased 0.5 give 2 + 3 *
    // 1.5 = 6.5.
    if (setter_) setter_(start_ + (end_ - start_) * (static_cast<float>(cycles) + eased));
  }
  bool MakeFrom(bool relative) override {
    const T current = getter_ ? getter_() : T{};
    start_ = relative ? current + given_ : given_;
    end_ = current;
    fromApplied_ = true;
    if (setter_) setter_(start_);
    return true;
  }

 private:
  std::function<T()> getter_;
  std::function<void(T)> setter_;
  T given_;
  T start_{};
  T end_{};
  bool fromApplied_ = false;
};

}  // namespace kp

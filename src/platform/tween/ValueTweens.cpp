/*
 * Builds tweens over getter and setter callbacks. The manager's pool creates the driver, and the
 * caller gets a Tween made from the manager and the new tween's id and generation. Plain values
 * run on ValueDriver; shakes run on a driver that records a base value and builds a random curve
 * when it begins, then writes base plus offset at each update.
 */
#include "platform/tween/ValueTweens.h"

#include <utility>

#include "platform/tween/ShakeCurve.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenPool.h"
#include "platform/tween/ValueDriver.h"

namespace kp {

namespace {

// The end value is passed on as given: the driver decides in Begin or MakeFrom whether it is
// absolute or an offset from the current value.
template <class T>
Tween MakeValueTween(TweenManager& manager, std::function<T()> getter, std::function<void(T)> setter, T end,
                     float duration) {
  TweenRef ref = manager.pool().CreateTween<ValueDriver<T>>(duration, std::move(getter), std::move(setter), end);
  return Tween(&manager, ref.id, ref.generation);
}

class ShakeValueDriver final : public TweenDriver {
 public:
  ShakeValueDriver(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 strength, int vibrato,
                   float randomness, bool fadeOut, bool planar)
      : getter_(std::move(getter)),
        setter_(std::move(setter)),
        strength_(strength),
        vibrato_(vibrato),
        randomness_(randomness),
        fadeOut_(fadeOut),
        planar_(planar) {}

  void Begin(const DriverStart& start) override {
    // Without a getter the shake is centred on zero.
    start_ = getter_ ? getter_() : Vec3::zero;
    // The curve has to wait until here because the random source and the duration arrive with the
    // start data.
    curve_.Build(*start.random, start.duration, strength_, vibrato_, randomness_, fadeOut_, planar_);
  }
  void Apply(float eased, int) override {
    // The offset is added to the stored base, not to the current value, so offsets do not pile up
    // from one update to the next.
    if (setter_) setter_(start_ + curve_.Offset(eased));
  }
  // Apply ignores the cycle count, so a shake has no span that a further cycle could add.
  bool SupportsIncremental() const override { return false; }

 private:
  std::function<Vec3()> getter_;
  std::function<void(Vec3)> setter_;
  Vec3 strength_;
  int vibrato_;
  float randomness_;
  bool fadeOut_;
  bool planar_;
  Vec3 start_;
  ShakeCurve curve_;
};

}  // namespace

Tween TweenTo(TweenManager& manager, std::function<float()> getter, std::function<void(float)> setter, float end,
              float duration) {
  return MakeValueTween<float>(manager, std::move(getter), std::move(setter), end, duration);
}

Tween TweenTo(TweenManager& manager, std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end,
              float duration) {
  return MakeValueTween<Vec2>(manager, std::move(getter), std::move(setter), end, duration);
}

Tween TweenTo(TweenManager& manager, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end,
              float duration) {
  return MakeValueTween<Vec3>(manager, std::move(getter), std::move(setter), end, duration);
}

Tween TweenTo(TweenManager& manager, std::function<Color()> getter, std::function<void(Color)> setter, Color end,
              float duration) {
  return MakeValueTween<Color>(manager, std::move(getter), std::move(setter), end, duration);
}

Tween TweenValue(TweenManager& manager, float from, float to, float duration, std::function<void(float)> setter) {
  // The getter returns the captured number, so Begin takes it as the start just as it would a live
  // value.
  return MakeValueTween<float>(manager, [from] { return from; }, std::move(setter), to, duration);
}

Tween TweenShakeValue(TweenManager& manager, std::function<Vec3()> getter, std::function<void(Vec3)> setter,
                      float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut, bool xyPlaneOnly) {
  TweenRef ref = manager.pool().CreateTween<ShakeValueDriver>(duration, std::move(getter), std::move(setter), strength,
                                                              vibrato, randomness, fadeOut, xyPlaneOnly);
  // Linear easing runs through the curve at an even pace; another ease would bend the timing of
  // the turns.
  return Tween(&manager, ref.id, ref.generation).SetEase(Ease::Linear);
}

}  // namespace kp

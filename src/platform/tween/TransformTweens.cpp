/*
 * Creates the tweens that move, turn, scale, jump, punch, shake or lead a transform along a path.
 * Plain values go through ValueDriver with a getter and a setter; the rest use the driver classes
 * here, which Make creates in the manager's pool and Bound ties to the transform. A driver's Begin
 * captures the start state, so it must run before Distance or Apply. Apply then computes the pose
 * from that start and the eased progress instead of adding to the previous frame's pose, so
 * playing backwards or skipping frames builds up no drift.
 */
#include "platform/tween/TransformTweens.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/log/Log.h"
#include "platform/math/CatmullRom.h"
#include "platform/math/Mathf.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/ShakeCurve.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenPool.h"
#include "platform/tween/ValueDriver.h"

namespace kp {

namespace {

// The pool only calls a driver while the transform's object lives.
Tween Bound(TweenManager& manager, TweenRef ref, Transform& transform) {
  Tween tween(&manager, ref.id, ref.generation);
  // Drivers and lambdas hold a raw Transform pointer, so the tween is tied to the owning object
  // whenever there is one. A transform without an owner can only be recorded as the target.
  if (SceneObject* owner = transform.gameObject())
    tween.BindTarget(&transform, *owner);
  else
    tween.SetTarget(&transform);
  return tween;
}

template <class T, class Get, class Set>
Tween ValueTween(TweenManager& manager, Transform& transform, T end, float duration, Get get, Set set) {
  // The lambdas outlive this call, so they capture the transform's address rather than the
  // reference parameter.
  Transform* t = &transform;
  TweenRef ref = manager.pool().CreateTween<ValueDriver<T>>(
      duration, std::function<T()>([t, get] { return get(*t); }),
      std::function<void(T)>([t, set](T v) { set(*t, v); }), end);
  return Bound(manager, ref, transform);
}

Tween MoveAxis(TweenManager& manager, Transform& transform, float end, float duration, int axis, bool local) {
  return ValueTween<float>(
      manager, transform, end, duration,
      [axis, local](Transform& t) { return (local ? t.localPosition() : t.position())[axis]; },
      [axis, local](Transform& t, float v) {
        // The position is read again on each write and just one component replaced, so tweens on
        // different axes of the same transform can run together. A full Move writes all three and
        // would override them.
        Vec3 p = local ? t.localPosition() : t.position();
        p[axis] = v;
        if (local)
          t.SetLocalPosition(p);
        else
          t.SetPosition(p);
      });
}

Tween Move(TweenManager& manager, Transform& transform, Vec3 end, float duration, bool local) {
  return ValueTween<Vec3>(
      manager, transform, end, duration, [local](Transform& t) { return local ? t.localPosition() : t.position(); },
      [local](Transform& t, Vec3 v) {
        if (local)
          t.SetLocalPosition(v);
        else
          t.SetPosition(v);
      });
}

// Reads and writes of one tween must pass the same `local` flag, or a pose taken in one space
// would be written back in the other.
Quat ReadRotation(const Transform& t, bool local) { return local ? t.localRotation() : t.rotation(); }
void WriteRotation(Transform& t, bool local, Quat q) {
  if (local)
    t.SetLocalRotation(q);
  else
    t.SetRotation(q);
}
Vec3 ReadPosition(const Transform& t, bool local) { return local ? t.localPosition() : t.position(); }
void WritePosition(Transform& t, bool local, Vec3 p) {
  if (local)
    t.SetLocalPosition(p);
  else
    t.SetPosition(p);
}

// q applied `times` times.
Quat Power(Quat q, int times) {
  // Works through angle and axis: a quarter turn taken 3 times becomes 270 degrees about the same
  // axis.
  if (times == 0) return Quat::identity;
  float angle;
  Vec3 axis;
  q.ToAngleAxis(angle, axis);
  return Quat::AngleAxis(angle * static_cast<float>(times), axis);
}

// Turns a transform towards a quaternion or by Euler angles. isQuat_ takes precedence over mode_.
// The quaternion form and Fast work from startQ_ and endQ_, FastBeyond360 from startE_ and endE_,
// and the two axis modes from startQ_ and euler_.
class RotateDriver final : public TweenDriver {
 public:
  RotateDriver(Transform& t, bool local, RotateMode mode, Vec3 euler)
      : t_(&t), local_(local), mode_(mode), euler_(euler) {}
  RotateDriver(Transform& t, bool local, Quat end) : t_(&t), local_(local), isQuat_(true), quat_(end) {}

  void Begin(const DriverStart& start) override {
    startQ_ = ReadRotation(*t_, local_);
    if (isQuat_) {
      // Multiplying on the right makes a relative quaternion turn about the object's own axes.
      endQ_ = start.relative ? startQ_ * quat_ : quat_;
      return;
    }
    const Vec3 startE = startQ_.eulerAngles();
    switch (mode_) {
      case RotateMode::Fast:
        // A relative Fast turn adds the angles to the start angles before building the end
        // rotation, so full turns vanish: 0 plus 360 degrees gives no visible turn.
        endQ_ = Quat::Euler(start.relative ? startE + euler_ : euler_);
        break;
      case RotateMode::FastBeyond360:
        startE_ = startE;
        endE_ = start.relative ? startE + euler_ : euler_;
        break;
      // Nothing to prepare, as Apply scales euler_ itself. The relative flag is not consulted,
      // since these modes are relative anyway.
      case RotateMode::LocalAxisAdd:
      case RotateMode::WorldAxisAdd:
        break;
    }
  }

  // In degrees. The Euler modes take the length of the angle vector, so (0, 720, 0) from identity
  // counts 720, where Fast would count 0.
  float Distance() const override {
    if (isQuat_ || mode_ == RotateMode::Fast) return Quat::Angle(startQ_, endQ_);
    if (mode_ == RotateMode::FastBeyond360) return (endE_ - startE_).magnitude();
    return euler_.magnitude();
  }

  void Apply(float eased, int cycles) override {
    // The whole changes already made plus the current part: 2 cycles and eased 0.5 give 2.5 times
    // the change.
    const float k = static_cast<float>(cycles) + eased;
    Quat q;
    if (isQuat_ || mode_ == RotateMode::Fast) {
      // Unclamped, so an ease that overshoots turns past the end rotation.
      q = Quat::SlerpUnclamped(startQ_, endQ_, eased);
      // The step from start to end is repeated on top of the current part. From 0 to 30 degrees
      // about one axis, 2 cycles and eased 0.5 give 15 + 60 = 75 degrees.
      if (cycles) q = Power(endQ_ * Quat::Inverse(startQ_), cycles) * q;
    } else if (mode_ == RotateMode::FastBeyond360) {
      // The angles are interpolated before the quaternion is built, which is what keeps turns
      // beyond 360 degrees visible.
      q = Quat::Euler(startE_ + (endE_ - startE_) * k);
    } else if (mode_ == RotateMode::LocalAxisAdd) {
      q = startQ_ * Quat::Euler(euler_ * k);
    } else {
      q = Quat::Euler(euler_ * k) * startQ_;
    }
    WriteRotation(*t_, local_, q);
  }

 private:
  Transform* t_;
  bool local_;
  RotateMode mode_ = RotateMode::Fast;
  bool isQuat_ = false;
  Vec3 euler_;
  Quat quat_;
  Quat startQ_;
  Quat endQ_;
  Vec3 startE_;
  Vec3 endE_;
};

// Moves along a straight line and adds a row of equal parabolic hops along +y of the space being
// written.
class JumpDriver final : public TweenDriver {
 public:
  JumpDriver(Transform& t, bool local, Vec3 end, float power, int jumps)
      : t_(&t), local_(local), given_(end), power_(power), jumps_(jumps) {}

  void Begin(const DriverStart& start) override {
    start_ = ReadPosition(*t_, local_);
    end_ = start.relative ? start_ + given_ : given_;
  }
  float Distance() const override { return (end_ - start_).magnitude(); }
  void Apply(float eased, int cycles) override {
    // cycles shifts only the line; the hops below depend on eased alone, so every cycle repeats
    // the same arcs.
    const Vec3 base = start_ + (end_ - start_) * (static_cast<float>(cycles) + eased);
    const float hops = eased * static_cast<float>(jumps_);
    const float q = hops - std::floor(hops);  // progress through the current hop
    // 4q(1 - q) is 0 at both ends of a hop and 1 in its middle, so power_ is the height of each
    // hop. With 2 jumps, eased 0.25 gives q = 0.5, the first peak; eased 1 gives q = 0, on the
    // ground at end_.
    WritePosition(*t_, local_, base + Vec3::up * (power_ * 4.0f * q * (1.0f - q)));
  }

 private:
  Transform* t_;
  bool local_;
  Vec3 given_;
  float power_;
  int jumps_;
  Vec3 start_;
  Vec3 end_;
};

// The local property that a punch or shake offsets.
enum class Channel { Position, Rotation, Scale };

// Rotation receives the scale here as well, a value WriteOffset does not use for that channel; its
// start is kept as a quaternion.
Vec3 ReadLocal(const Transform& t, Channel c) { return c == Channel::Position ? t.localPosition() : t.localScale(); }

// Applies the offset to the captured start, so a zero offset restores it. For Rotation the offset
// is Euler degrees about the object's own axes.
void WriteOffset(Transform& t, Channel c, Vec3 startValue, Quat startRotation, Vec3 offset) {
  switch (c) {
    case Channel::Position:
      t.SetLocalPosition(startValue + offset);
      break;
    case Channel::Scale:
      t.SetLocalScale(startValue + offset);
      break;
    case Channel::Rotation:
      t.SetLocalRotation(startRotation * Quat::Euler(offset));
      break;
  }
}

// Swings about the start value with a sine that fades out linearly.
class PunchDriver final : public TweenDriver {
 public:
  // vibrato counts half swings, at least one; elasticity is held to 0..1.
  PunchDriver(Transform& t, Channel channel, Vec3 punch, int vibrato, float elasticity)
      : t_(&t),
        channel_(channel),
        punch_(punch),
        halfSwings_(std::max(vibrato, 1)),
        elasticity_(Mathf::Clamp01(elasticity)) {}

  void Begin(const DriverStart&) override {
    startRotation_ = t_->localRotation();
    start_ = ReadLocal(*t_, channel_);
  }
  void Apply(float eased, int) override {
    // The clamp keeps 1 - p from turning negative when an ease overshoots, which would flip the
    // swing.
    const float p = Mathf::Clamp01(eased);
    // With 2 half swings and elasticity 0.5, p = 0.25 gives a sine of 1 and 0.75 of the punch; p =
    // 0.75 gives -1, halved and faded to -0.125.
    float swing = std::sin(Mathf::PI * static_cast<float>(halfSwings_) * p);
    // Only swings away from the punch direction are scaled; at elasticity 0 the value never passes
    // to the other side of the start.
    if (swing < 0) swing *= elasticity_;
    WriteOffset(*t_, channel_, start_, startRotation_, punch_ * (swing * (1.0f - p)));
  }
  // A punch ends where it began, so there is no change to add up from loop to loop, and Apply
  // ignores the cycle count.
  bool SupportsIncremental() const override { return false; }

 private:
  Transform* t_;
  Channel channel_;
  Vec3 punch_;
  int halfSwings_;
  float elasticity_;
  Vec3 start_;
  Quat startRotation_;
};

// Offsets the start value by a ShakeCurve.
class ShakeDriver final : public TweenDriver {
 public:
  ShakeDriver(Transform& t, Channel channel, Vec3 strength, int vibrato, float randomness, bool fadeOut)
      : t_(&t), channel_(channel), strength_(strength), vibrato_(vibrato), randomness_(randomness), fadeOut_(fadeOut) {}

  void Begin(const DriverStart& start) override {
    startRotation_ = t_->localRotation();
    start_ = ReadLocal(*t_, channel_);
    // Built here because the random source and the duration come with DriverStart. Until Begin
    // runs again, the same progress gives the same offset.
    curve_.Build(*start.random, start.duration, strength_, vibrato_, randomness_, fadeOut_, false);
  }
  void Apply(float eased, int) override { WriteOffset(*t_, channel_, start_, startRotation_, curve_.Offset(eased)); }
  // The curve returns to zero, so as with a punch there is nothing to accumulate.
  bool SupportsIncremental() const override { return false; }

 private:
  Transform* t_;
  Channel channel_;
  Vec3 strength_;
  int vibrato_;
  float randomness_;
  bool fadeOut_;
  Vec3 start_;
  Quat startRotation_;
  ShakeCurve curve_;
};

// Follows a Catmull-Rom curve at a speed measured along its length. Begin fills samples_ and
// lengths_ in parallel: lengths_[i] is the distance travelled on reaching samples_[i].
class PathDriver final : public TweenDriver {
 public:
  PathDriver(Transform& t, std::vector<Vec3> points, PathOptions options)
      : t_(&t), points_(std::move(points)), options_(options) {}

  void Begin(const DriverStart& start) override {
    const Vec3 origin = ReadPosition(*t_, options_.local);
    std::vector<Vec3> controls;
    controls.reserve(points_.size() + 1);
    // The current position is the first control point, so the object does not jump when the tween
    // starts.
    controls.push_back(origin);
    // Relative points are each measured from the origin, not from the point before.
    for (Vec3 p : points_) controls.push_back(start.relative ? origin + p : p);
    samples_ = CatmullRomPath(controls, std::max(options_.resolution, 1), options_.closed);
    // Repeating the first sample turns the way back into a measured segment like the others.
    if (options_.closed && samples_.size() > 1) samples_.push_back(samples_.front());
    lengths_.assign(samples_.size(), 0.0f);
    // Running totals: samples at x = 0, 3 and 7 give lengths 0, 3 and 7.
    for (size_t i = 1; i < samples_.size(); ++i)
      lengths_[i] = lengths_[i - 1] + Vec3::Distance(samples_[i - 1], samples_[i]);
  }

  float Distance() const override { return lengths_.empty() ? 0.0f : lengths_.back(); }

  void Apply(float eased, int cycles) override {
    if (samples_.empty()) return;
    const float total = lengths_.back();
    // Overshooting eases stop at the ends of the path, since no samples lie beyond them.
    const float along = Mathf::Clamp01(eased) * total;
    // First sample at or beyond `along`; the segment ends there.
    size_t hi = static_cast<size_t>(std::lower_bound(lengths_.begin(), lengths_.end(), along) - lengths_.begin());
    hi = std::clamp<size_t>(hi, 1, samples_.size() - 1);
    if (samples_.size() < 2) hi = 0;
    Vec3 position = samples_[hi];
    Vec3 direction = Vec3::zero;
    if (hi > 0) {
      const size_t lo = hi - 1;
      const float segment = lengths_[hi] - lengths_[lo];
      // With lengths 0, 3, 7 and along = 5, the segment is the one from 3 to 7 and f is 0.5. A
      // segment of no length takes its end point instead of dividing by zero.
      const float f = segment > 0 ? (along - lengths_[lo]) / segment : 1.0f;
      position = Vec3::LerpUnclamped(samples_[lo], samples_[hi], f);
      direction = samples_[hi] - samples_[lo];
    }
    // Each finished cycle moves the path on by the vector from its start to its end; on a closed
    // path that vector is zero.
    if (cycles) position += (samples_.back() - samples_.front()) * static_cast<float>(cycles);
    WritePosition(*t_, options_.local, position);
    // Samples that coincide give no heading, so the previous rotation stays.
    if (options_.orient == PathOrient::None || direction.sqrMagnitude() < 1e-12f) return;
    if (options_.orient == PathOrient::ToPath2D) {
      // A stretch running straight along z has length but no heading in the x-y plane.
      if (direction.x * direction.x + direction.y * direction.y < 1e-12f) return;
      // A direction of (0, 1) gives 90 degrees, which turns +x onto +y. The x and y angles are
      // written as 0.
      const float angle = std::atan2(direction.y, direction.x) * Mathf::Rad2Deg;
      WriteRotation(*t_, options_.local, Quat::Euler(0, 0, angle));
    } else {
      WriteRotation(*t_, options_.local, Quat::LookRotation(direction));
    }
  }

 private:
  Transform* t_;
  std::vector<Vec3> points_;
  PathOptions options_;
  std::vector<Vec3> samples_;
  std::vector<float> lengths_;
};

// Creates driver D in the pool. D's constructor must take the transform first and then args in the
// order given here.
template <class D, class... Args>
Tween Make(TweenManager& manager, Transform& transform, float duration, Args&&... args) {
  TweenRef ref = manager.pool().CreateTween<D>(duration, transform, std::forward<Args>(args)...);
  return Bound(manager, ref, transform);
}

Tween Jump(TweenManager& manager, Transform& transform, Vec3 end, float power, int jumps, float duration, bool local) {
  // With 0 jumps the hop count would stay 0 and the arc would vanish, leaving a plain move.
  if (jumps < 1) {
    LogWarning("tween: {} jumps on '{}' taken as 1", jumps, transform.gameObject()->name());
    jumps = 1;
  }
  return Make<JumpDriver>(manager, transform, duration, local, end, power, jumps);
}

}  // namespace

Tween TweenMove(TweenManager& m, Transform& t, Vec3 end, float duration) { return Move(m, t, end, duration, false); }
Tween TweenLocalMove(TweenManager& m, Transform& t, Vec3 end, float duration) { return Move(m, t, end, duration, true); }
// The index picks the component (0 x, 1 y, 2 z) and the last flag the parent's space.
Tween TweenMoveX(TweenManager& m, Transform& t, float end, float d) { return MoveAxis(m, t, end, d, 0, false); }
Tween TweenMoveY(TweenManager& m, Transform& t, float end, float d) { return MoveAxis(m, t, end, d, 1, false); }
Tween TweenMoveZ(TweenManager& m, Transform& t, float end, float d) { return MoveAxis(m, t, end, d, 2, false); }
Tween TweenLocalMoveX(TweenManager& m, Transform& t, float end, float d) { return MoveAxis(m, t, end, d, 0, true); }
Tween TweenLocalMoveY(TweenManager& m, Transform& t, float end, float d) { return MoveAxis(m, t, end, d, 1, true); }
Tween TweenLocalMoveZ(TweenManager& m, Transform& t, float end, float d) { return MoveAxis(m, t, end, d, 2, true); }

Tween TweenJump(TweenManager& m, Transform& t, Vec3 end, float jumpPower, int numJumps, float duration) {
  return Jump(m, t, end, jumpPower, numJumps, duration, false);
}
Tween TweenLocalJump(TweenManager& m, Transform& t, Vec3 end, float jumpPower, int numJumps, float duration) {
  return Jump(m, t, end, jumpPower, numJumps, duration, true);
}

Tween TweenRotate(TweenManager& m, Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
  return Make<RotateDriver>(m, t, duration, false, mode, endEuler);
}
Tween TweenLocalRotate(TweenManager& m, Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
  return Make<RotateDriver>(m, t, duration, true, mode, endEuler);
}
Tween TweenRotateQuaternion(TweenManager& m, Transform& t, Quat end, float duration) {
  // Passing a Quat without a mode selects RotateDriver's quaternion constructor.
  return Make<RotateDriver>(m, t, duration, false, end);
}
Tween TweenLocalRotateQuaternion(TweenManager& m, Transform& t, Quat end, float duration) {
  return Make<RotateDriver>(m, t, duration, true, end);
}

Tween TweenScale(TweenManager& m, Transform& t, Vec3 end, float duration) {
  return ValueTween<Vec3>(
      m, t, end, duration, [](Transform& x) { return x.localScale(); },
      [](Transform& x, Vec3 v) { x.SetLocalScale(v); });
}
Tween TweenScale(TweenManager& m, Transform& t, float end, float duration) {
  return TweenScale(m, t, Vec3(end, end, end), duration);
}

Tween TweenPunchPosition(TweenManager& m, Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
  // Linear ease makes progress follow time, so the swings come evenly; the driver does its own
  // fading. A caller can still set another ease on the returned tween.
  return Make<PunchDriver>(m, t, duration, Channel::Position, punch, vibrato, elasticity).SetEase(Ease::Linear);
}
Tween TweenPunchScale(TweenManager& m, Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
  return Make<PunchDriver>(m, t, duration, Channel::Scale, punch, vibrato, elasticity).SetEase(Ease::Linear);
}
Tween TweenPunchRotation(TweenManager& m, Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
  return Make<PunchDriver>(m, t, duration, Channel::Rotation, punch, vibrato, elasticity).SetEase(Ease::Linear);
}

Tween TweenShakePosition(TweenManager& m, Transform& t, float duration, Vec3 strength, int vibrato, float randomness,
                         bool fadeOut) {
  // Linear again, so that the evenly spaced turns of the curve are reached at even intervals.
  return Make<ShakeDriver>(m, t, duration, Channel::Position, strength, vibrato, randomness, fadeOut)
      .SetEase(Ease::Linear);
}
Tween TweenShakePosition(TweenManager& m, Transform& t, float duration, float strength, int vibrato, float randomness,
                         bool fadeOut) {
  // A single strength applies to all three axes.
  return TweenShakePosition(m, t, duration, Vec3(strength, strength, strength), vibrato, randomness, fadeOut);
}
Tween TweenShakeRotation(TweenManager& m, Transform& t, float duration, Vec3 strength, int vibrato, float randomness,
                         bool fadeOut) {
  return Make<ShakeDriver>(m, t, duration, Channel::Rotation, strength, vibrato, randomness, fadeOut)
      .SetEase(Ease::Linear);
}
Tween TweenShakeRotation(TweenManager& m, Transform& t, float duration, float strength, int vibrato, float randomness,
                         bool fadeOut) {
  return TweenShakeRotation(m, t, duration, Vec3(strength, strength, strength), vibrato, randomness, fadeOut);
}
Tween TweenShakeScale(TweenManager& m, Transform& t, float duration, Vec3 strength, int vibrato, float randomness,
                      bool fadeOut) {
  return Make<ShakeDriver>(m, t, duration, Channel::Scale, strength, vibrato, randomness, fadeOut).SetEase(Ease::Linear);
}
Tween TweenShakeScale(TweenManager& m, Transform& t, float duration, float strength, int vibrato, float randomness,
                      bool fadeOut) {
  return TweenShakeScale(m, t, duration, Vec3(strength, strength, strength), vibrato, randomness, fadeOut);
}

Tween TweenPath(TweenManager& m, Transform& t, std::vector<Vec3> points, float duration, PathOptions options) {
  // The warning is given here, at creation; PathDriver applies the same minimum silently in Begin.
  if (options.resolution < 1) {
    LogWarning("tween: path resolution {} on '{}' taken as 1", options.resolution, t.gameObject()->name());
    options.resolution = 1;
  }
  return Make<PathDriver>(m, t, duration, std::move(points), options);
}

}  // namespace kp

/*
 * Precomputes a random zig-zag as points evenly spaced in progress, which Offset then interpolates
 * without further randomness. Until Build has run, Offset returns zero.
 */
#include "platform/tween/ShakeCurve.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"
#include "platform/math/Random.h"

namespace kp {

void ShakeCurve::Build(Random& random, float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut,
                       bool planar) {
  // At least two turns, so that one point lies between the zero ends: vibrato 10 over 0.5 s gives
  // 5 turns, over 0.1 s it gives 2.
  const int turns = std::max(2, Mathf::RoundToInt(static_cast<float>(std::max(vibrato, 0)) * duration));
  const float spread = Mathf::Clamp(randomness, 0.0f, 180.0f);
  points_.assign(static_cast<size_t>(turns) + 1, Vec3::zero);

  Vec3 dir;
  if (planar) {
    const float a = random.Range(0.0f, 360.0f) * Mathf::Deg2Rad;
    dir = Vec3(std::cos(a), std::sin(a), 0);
  } else {
    dir = random.OnUnitSphere();
  }
  for (int i = 1; i < turns; ++i) {
    if (i > 1) {
      const float angle = random.Range(-spread, spread);
      Vec3 axis = Vec3::forward;
      if (!planar) {
        axis = Vec3::Cross(dir, random.OnUnitSphere()).normalized();
        // A random vector parallel to dir gives no cross product, so a fixed axis that is not
        // parallel to dir replaces it.
        if (axis == Vec3::zero) axis = Vec3::Cross(dir, std::fabs(dir.y) < 0.9f ? Vec3::up : Vec3::right).normalized();
      }
      dir = Quat::AngleAxis(angle, axis) * -dir;
      if (planar) dir.z = 0;
    }
    // With 5 turns the factors run 0.8, 0.6, 0.4, 0.2; the end points stay zero.
    const float amplitude = fadeOut ? static_cast<float>(turns - i) / static_cast<float>(turns) : 1.0f;
    Vec3 offset = Vec3::Scale(dir, strength) * amplitude;
    if (planar) offset.z = 0;
    points_[static_cast<size_t>(i)] = offset;
  }
}

Vec3 ShakeCurve::Offset(float progress) const {
  if (points_.size() < 2) return Vec3::zero;
  const int segments = static_cast<int>(points_.size()) - 1;
  const float q = Mathf::Clamp01(progress) * static_cast<float>(segments);
  // At progress 1, q equals segments; the cap keeps i + 1 in range and the fraction of 1 lands on
  // the last point.
  const int i = std::min(static_cast<int>(q), segments - 1);
  return Vec3::LerpUnclamped(points_[static_cast<size_t>(i)], points_[static_cast<size_t>(i) + 1],
                             q - static_cast<float>(i));
}

}  // namespace kp

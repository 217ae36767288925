#pragma once

// Internal to the tween module: the random path of a shake.

#include <vector>

#include "platform/math/Vec3.h"

namespace kp {

class Random;

// A zig-zag of offsets that starts and ends at zero. Each turn heads back
// roughly the way it came: the new direction is the opposite of the last one
// turned by up to `randomness` degrees (0: straight back and forth, 180: any way).
class ShakeCurve {
 public:
  // vibrato: turns per second of `duration` (at least two in all). strength:
  // the largest offset along each axis. fadeOut: the turns shrink linearly to
  // zero; otherwise they keep full strength until the last one returns to zero.
  // planar: offsets stay in the x-y plane (strength.z unused).
  void Build(Random& random, float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut, bool planar);
  // Offset at progress in [0,1] (clamped), moving linearly between turns.
  Vec3 Offset(float progress) const;

 private:
  std::vector<Vec3> points_;
};

}  // namespace kp

/*
 * Holds the clip's curve list and the time arithmetic used to sample it.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace kp {

AnimationClip& AnimationClip::SetCurve(std::string path, std::string property, AnimationCurve curve) {
  for (ClipCurve& c : curves) {
    if (c.path == path && c.property == property) {
      c.curve = std::move(curve);
      return *this;
    }
  }
  curves.push_back(ClipCurve{std::move(path), std::move(property), std::move(curve)});
  return *this;
}

float AnimationClip::duration() const {
  if (length > 0) return length;
  float last = 0;
  // Curves without keys are skipped, since back() needs at least one key.
  for (const ClipCurve& c : curves)
    if (c.curve.length() > 0) last = std::max(last, c.curve.keys().back().time);
  return last;
}

float AnimationClip::Wrap(float seconds, float length, bool loop) {
  if (length <= 0) return 0;
  if (!loop) return std::clamp(seconds, 0.0f, length);
  // fmod keeps the sign of its input: -0.5 s in a 2 s clip stays -0.5, then becomes 1.5.
  float t = std::fmod(seconds, length);
  if (t < 0) t += length;
  return t;
}

}  // namespace kp

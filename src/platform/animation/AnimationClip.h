#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/math/AnimationCurve.h"
#include "platform/scene/FieldList.h"

namespace kp {

// One animated value of a clip: `property` of the object at `path`, keyed over
// time in seconds.
//
// `path` is a chain of child names below the animated object ("Arm/Hand"); ""
// is the animated object itself, and a single name with no '/' that is not a
// direct child also matches the first descendant of that name (bone names of a
// rig are unique).
//
// Transform properties (local space; rotations in degrees):
//   localPosition.x|y|z, localScale.x|y|z, localEulerAngles.x|y|z (evaluated as
//   numbers, so 0 -> 360 is a full turn), localRotation.x|y|z|w (a quaternion,
//   normalised after evaluation). A clip animates one bone's rotation either by
//   Euler angles or by quaternion, not both.
// Any other name is a float property offered by a component of that object
// through AnimatedProperties ("_Grayscale", "color.a", ...).
struct ClipCurve {
  std::string path;
  std::string property;
  AnimationCurve curve;

  static void Describe(FieldList<ClipCurve>& f) {
    f.Field("path", &ClipCurve::path).Field("property", &ClipCurve::property).Field("curve", &ClipCurve::curve);
  }
};

// Keyframed values of an object's hierarchy over time. Plain authored data,
// shared read-only between the animators that play it.
struct AnimationClip {
  std::string name;
  // Seconds; 0 means "up to the last key of any curve".
  float length = 0;
  // Repeats from the start after `length`; otherwise holds the last pose.
  bool loop = false;
  std::vector<ClipCurve> curves;

  // Adds a curve, or replaces the one already animating that property of that path.
  AnimationClip& SetCurve(std::string path, std::string property, AnimationCurve curve);
  // The length in seconds: `length`, or the time of the last key when 0.
  float duration() const;
  // Clip time for `seconds` of playing: wrapped when looping, clamped otherwise.
  float WrapTime(float seconds) const { return Wrap(seconds, duration(), loop); }
  static float Wrap(float seconds, float length, bool loop);

  static void Describe(FieldList<AnimationClip>& f) {
    f.Field("name", &AnimationClip::name)
        .Field("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("curves", &AnimationClip::curves);
  }
};

// Clips are authored inline (an object of the fields above) and shared once read.
template <>
struct FieldTraits<std::shared_ptr<const AnimationClip>> {
  static void Read(FieldReader& r, std::shared_ptr<const AnimationClip>& v) {
    if (r.kind() == FieldReader::Kind::Null) {
      v.reset();
      return;
    }
    auto clip = std::make_shared<AnimationClip>();
    FieldListOf<AnimationClip>().Read(r, *clip, "AnimationClip");
    if (!r.failed()) v = std::move(clip);
  }
};

}  // namespace kp

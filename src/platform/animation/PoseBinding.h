#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"

namespace kp {

class AnimatedProperties;
class AnimationCurve;
struct AnimationClip;
class Transform;

// The values a set of clips animates below one root, resolved to the objects
// they name. It samples a clip into a Pose, blends poses and writes a pose back.
//
// Every property any bound clip animates is written every time; a clip that
// does not animate one of them contributes the value the property had when it
// was bound (its rest value), so a pose depends only on clip times. Position
// and scale components that no clip animates keep whatever the object holds.
// Shared by Animator and Animation. The clips must outlive the binding.
class PoseBinding {
 public:
  struct BonePose {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    Vec3 euler;  // scratch while sampling Euler curves
  };
  struct Pose {
    std::vector<BonePose> bones;
    std::vector<float> floats;
  };

  // Resolves every curve of `clips` below `root`. Curves naming missing objects
  // or properties are skipped with one warning each, naming `owner` (the
  // animated object, for messages). Replaces a previous binding without
  // restoring it.
  void Bind(Transform& root, std::span<const AnimationClip* const> clips, std::string_view owner);
  // Writes the rest values back, then forgets the binding.
  void Restore();
  void Clear();
  bool bound() const { return bound_; }
  size_t clipCount() const { return clips_.size(); }

  // The rest values of every bound property.
  void RestPose(Pose& out) const;
  // Bound clip `clip` (its index in Bind's list) at `clipTime` seconds (already wrapped).
  void Sample(size_t clip, float clipTime, Pose& out) const;
  // a at weight 0, b at weight 1.
  static void Blend(const Pose& a, const Pose& b, float weight, Pose& out);
  void Write(const Pose& pose) const;

 private:
  enum class Channel : uint8_t {
    PosX,
    PosY,
    PosZ,
    EulerX,
    EulerY,
    EulerZ,
    QuatX,
    QuatY,
    QuatZ,
    QuatW,
    ScaleX,
    ScaleY,
    ScaleZ,
    Float
  };
  struct Bone {
    Handle<Transform> target;
    Vec3 restPosition;
    Quat restRotation;
    Vec3 restEuler;
    Vec3 restScale{1, 1, 1};
    uint8_t positionMask = 0;
    uint8_t scaleMask = 0;
    bool rotates = false;
  };
  struct FloatSlot {
    Handle<AnimatedProperties> target;
    int id = -1;
    float rest = 0;
  };
  struct Track {
    const AnimationCurve* curve = nullptr;
    uint32_t slot = 0;  // a bone, or a float slot for Channel::Float
    Channel channel = Channel::Float;
  };
  struct BoundClip {
    std::vector<Track> tracks;
    std::vector<uint32_t> eulerBones;
    std::vector<uint32_t> quatBones;
  };

  static bool ParseTransformProperty(std::string_view property, Channel& channel);
  uint32_t BoneFor(Transform& target);

  std::vector<Bone> bones_;
  std::vector<FloatSlot> floats_;
  std::vector<BoundClip> clips_;
  bool bound_ = false;
};

}  // namespace kp

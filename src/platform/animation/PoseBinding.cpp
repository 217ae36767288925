/*
 * Resolves the curves of a set of clips to bone and float slots once, then samples, blends and
 * writes poses through those slots. Bind records each target's rest values, Sample lays one clip's
 * curves over them, Blend mixes two poses, and Write sends a pose to the targets that still exist.
 * A pose holds values in slot order without names, so it fits only the binding that filled it.
 */
#include "platform/animation/PoseBinding.h"

#include <algorithm>

#include "platform/animation/AnimatedProperties.h"
#include "platform/animation/AnimationClip.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace kp {

namespace {

// A bare name is tried as a child first and then through FindDescendant. A path with '/' is
// followed strictly child by child, without that fallback, and gives null at the first name that
// is missing.
Transform* ResolvePath(Transform& root, std::string_view path) {
  if (path.empty()) return &root;
  if (path.find('/') == std::string_view::npos) {
    if (Transform* child = root.Find(path)) return child;
    return root.FindDescendant(path);
  }
  Transform* at = &root;
  size_t start = 0;
  while (at && start <= path.size()) {
    // For "a/b" the names are taken at 0 and 2; `start` then becomes 4, past the size of 3, and
    // the loop ends. Clamping `end` to the size is what lets the last name, which has no '/' after
    // it, be handled like the others.
    const size_t end = std::min(path.find('/', start), path.size());
    at = at->Find(path.substr(start, end - start));
    start = end + 1;
  }
  return at;
}

float& Axis(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float Axis(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

float& Axis(Quat& q, int axis) {
  switch (axis) {
    case 0:
      return q.x;
    case 1:
      return q.y;
    case 2:
      return q.z;
    default:
      return q.w;
  }
}

}  // namespace

bool PoseBinding::ParseTransformProperty(std::string_view property, Channel& channel) {
  struct Entry {
    std::string_view name;
    Channel channel;
  };
  static constexpr Entry kEntries[] = {
      {"localPosition.x", Channel::PosX},      {"localPosition.y", Channel::PosY},
      {"localPosition.z", Channel::PosZ},      {"localEulerAngles.x", Channel::EulerX},
      {"localEulerAngles.y", Channel::EulerY}, {"localEulerAngles.z", Channel::EulerZ},
      {"localRotation.x", Channel::QuatX},     {"localRotation.y", Channel::QuatY},
      {"localRotation.z", Channel::QuatZ},     {"localRotation.w", Channel::QuatW},
      {"localScale.x", Channel::ScaleX},       {"localScale.y", Channel::ScaleY},
      {"localScale.z", Channel::ScaleZ},
  };
  for (const Entry& e : kEntries) {
    if (e.name == property) {
      channel = e.channel;
      return true;
    }
  }
  // `channel` is untouched here, and Bind passes it uninitialised, so it may be read only after a
  // true result.
  return false;
}

uint32_t PoseBinding::BoneFor(Transform& target) {
  // Slots are shared by object, not by path: curves of different clips that reach the same
  // Transform land in one bone, which is what makes their poses line up for Blend. The rest values
  // are read from the live object when its bone is first made, so a pose left behind by an earlier
  // binding would become the new rest pose unless Restore ran first.
  for (uint32_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].target.get() == &target) return i;
  Bone bone;
  bone.target = Handle<Transform>(&target, target.gameObject());
  bone.restPosition = target.localPosition();
  bone.restRotation = target.localRotation();
  bone.restEuler = target.localEulerAngles();
  bone.restScale = target.localScale();
  bones_.push_back(bone);
  return static_cast<uint32_t>(bones_.size() - 1);
}

void PoseBinding::Bind(Transform& root, std::span<const AnimationClip* const> clips, std::string_view owner) {
  Clear();
  bound_ = true;
  for (const AnimationClip* clip : clips) {
    // Added for a null clip too, so that indices into clips_ match those of the caller's list.
    BoundClip& bound = clips_.emplace_back();
    if (!clip) continue;
    for (const ClipCurve& curve : clip->curves) {
      Transform* target = ResolvePath(root, curve.path);
      if (!target) {
        LogWarning("'{}': clip '{}' animates '{}', which is not below it; the curve is skipped", owner, clip->name,
                   curve.path);
        continue;
      }
      Channel channel;
      if (ParseTransformProperty(curve.property, channel)) {
        const uint32_t bone = BoneFor(*target);
        // These range tests, and the ones in Sample, rely on the declaration order of Channel.
        const bool euler = channel >= Channel::EulerX && channel <= Channel::EulerZ;
        const bool quat = channel >= Channel::QuatX && channel <= Channel::QuatW;
        if (euler || quat) {
          // Within one clip a bone turns by Euler angles or by quaternion, whichever its first
          // accepted curve uses, because Sample derives the rotation from one form only. The lists
          // belong to the clip, so another clip may use the other form for the same bone.
          auto& mine = euler ? bound.eulerBones : bound.quatBones;
          const auto& other = euler ? bound.quatBones : bound.eulerBones;
          if (std::find(other.begin(), other.end(), bone) != other.end()) {
            LogWarning("'{}': clip '{}' turns '{}' by both Euler angles and quaternion; '{}' is skipped", owner,
                       clip->name, curve.path, curve.property);
            continue;
          }
          if (std::find(mine.begin(), mine.end(), bone) == mine.end()) mine.push_back(bone);
          bones_[bone].rotates = true;
        } else if (channel <= Channel::PosZ) {
          bones_[bone].positionMask |= static_cast<uint8_t>(1u << static_cast<int>(channel));
        } else {
          // ScaleX becomes bit 0, so ScaleZ, two places later, sets bit 2 and adds 4 to the mask.
          // The masks sit on the bone and gather the components animated by all the bound clips.
          bones_[bone].scaleMask |=
              static_cast<uint8_t>(1u << (static_cast<int>(channel) - static_cast<int>(Channel::ScaleX)));
        }
        // The track points at the curve inside the clip, so the clip's `curves` must not be
        // changed or moved while the binding is in use.
        bound.tracks.push_back(Track{&curve.curve, bone, channel});
        continue;
      }
      AnimatedProperties* found = nullptr;
      int id = -1;
      // The first component that knows the property gets the curve. The id has meaning only
      // together with that component, so the slot stores both.
      for (AnimatedProperties* candidate : target->gameObject()->GetComponents<AnimatedProperties>()) {
        id = candidate->FindAnimatedFloat(curve.property);
        if (id >= 0) {
          found = candidate;
          break;
        }
      }
      if (!found) {
        LogWarning("'{}': clip '{}' animates '{}' of '{}', which no component there offers; the curve is skipped",
                   owner, clip->name, curve.property, target->gameObject()->name());
        continue;
      }
      // A property already bound by another curve reuses its slot, so it has one rest value and
      // one place in every pose.
      uint32_t slot = 0;
      while (slot < floats_.size() && !(floats_[slot].target.get() == found && floats_[slot].id == id)) ++slot;
      if (slot == floats_.size())
        floats_.push_back(FloatSlot{Handle<AnimatedProperties>(found), id, found->GetAnimatedFloat(id)});
      bound.tracks.push_back(Track{&curve.curve, slot, Channel::Float});
    }
  }
}

void PoseBinding::Restore() {
  // Without a binding nothing is written, so calling this twice in a row is harmless.
  if (!bound_) return;
  Pose rest;
  RestPose(rest);
  Write(rest);
  Clear();
}

void PoseBinding::Clear() {
  bones_.clear();
  floats_.clear();
  clips_.clear();
  bound_ = false;
}

void PoseBinding::RestPose(Pose& out) const {
  out.bones.resize(bones_.size());
  for (size_t i = 0; i < bones_.size(); ++i) {
    const Bone& b = bones_[i];
    out.bones[i] = BonePose{b.restPosition, b.restRotation, b.restScale, b.restEuler};
  }
  out.floats.resize(floats_.size());
  for (size_t i = 0; i < floats_.size(); ++i) out.floats[i] = floats_[i].rest;
}

void PoseBinding::Sample(size_t clip, float clipTime, Pose& out) const {
  // Starting from the rest pose fills in whatever this clip does not animate. It is also the whole
  // result for an index past the list or a clip that was null in Bind.
  RestPose(out);
  if (clip >= clips_.size()) return;
  const BoundClip& bound = clips_[clip];
  for (const Track& t : bound.tracks) {
    const float value = t.curve->Evaluate(clipTime);
    if (t.channel == Channel::Float) {
      out.floats[t.slot] = value;
      continue;
    }
    BonePose& bone = out.bones[t.slot];
    // Subtracting the first channel of a group gives the axis: EulerY is 4 and EulerX is 3, so the
    // value goes to axis 1, y.
    const int c = static_cast<int>(t.channel);
    if (t.channel <= Channel::PosZ)
      Axis(bone.position, c - static_cast<int>(Channel::PosX)) = value;
    else if (t.channel <= Channel::EulerZ)
      Axis(bone.euler, c - static_cast<int>(Channel::EulerX)) = value;
    else if (t.channel <= Channel::QuatW)
      Axis(bone.rotation, c - static_cast<int>(Channel::QuatX)) = value;
    else
      Axis(bone.scale, c - static_cast<int>(Channel::ScaleX)) = value;
  }
  // Done after all the tracks because a rotation needs its three angles together; with a curve for
  // y alone, x and z come from the rest angles. Quaternion components are sampled separately and
  // need not have unit length, hence the Normalize.
  for (uint32_t b : bound.eulerBones) out.bones[b].rotation = Quat::Euler(out.bones[b].euler);
  for (uint32_t b : bound.quatBones) out.bones[b].rotation = Quat::Normalize(out.bones[b].rotation);
}

// Both poses should come from the same binding. `euler` is not blended, since Write uses only the
// finished rotation. With poses of equal size `out` may be `a` or `b`, because each element
// depends only on its own index.
void PoseBinding::Blend(const Pose& a, const Pose& b, float weight, Pose& out) {
  out.bones.resize(a.bones.size());
  for (size_t i = 0; i < a.bones.size() && i < b.bones.size(); ++i) {
    out.bones[i].position = Vec3::LerpUnclamped(a.bones[i].position, b.bones[i].position, weight);
    out.bones[i].rotation = Quat::Slerp(a.bones[i].rotation, b.bones[i].rotation, weight);
    out.bones[i].scale = Vec3::LerpUnclamped(a.bones[i].scale, b.bones[i].scale, weight);
  }
  out.floats.resize(a.floats.size());
  for (size_t i = 0; i < a.floats.size() && i < b.floats.size(); ++i)
    out.floats[i] = a.floats[i] + (b.floats[i] - a.floats[i]) * weight;
}

void PoseBinding::Write(const Pose& pose) const {
  for (size_t i = 0; i < bones_.size() && i < pose.bones.size(); ++i) {
    const Bone& bone = bones_[i];
    Transform* t = bone.target.get();
    // A destroyed target is passed over but keeps its slot, so the indices of the other bones
    // still match the pose.
    if (!t) continue;
    const BonePose& p = pose.bones[i];
    // The current value is read first so that only masked components change: a mask of 5 writes x
    // and z and keeps the object's y.
    if (bone.positionMask) {
      Vec3 v = t->localPosition();
      for (int axis = 0; axis < 3; ++axis)
        if (bone.positionMask & (1u << axis)) Axis(v, axis) = Axis(p.position, axis);
      t->SetLocalPosition(v);
    }
    // There is no mask for rotation: a curve on a single angle makes the whole rotation be
    // written.
    if (bone.rotates) t->SetLocalRotation(p.rotation);
    if (bone.scaleMask) {
      Vec3 v = t->localScale();
      for (int axis = 0; axis < 3; ++axis)
        if (bone.scaleMask & (1u << axis)) Axis(v, axis) = Axis(p.scale, axis);
      t->SetLocalScale(v);
    }
  }
  for (size_t i = 0; i < floats_.size() && i < pose.floats.size(); ++i)
    if (AnimatedProperties* target = floats_[i].target.get()) target->SetAnimatedFloat(floats_[i].id, pose.floats[i]);
}

}  // namespace kp

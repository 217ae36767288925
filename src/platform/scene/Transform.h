#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace kp {

class SceneObject;

// Pose of a scene object relative to its parent, and the ordered list of its
// children. World values are computed from the parent chain on demand.
// Left-handed, y up, z forward; Euler angles in degrees, applied z, x, then y,
// and read back in [0, 360).
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject* gameObject() const { return owner_; }

  // --- Local pose. ---
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
  // Both at once: the same as SetLocalPosition then SetLocalRotation, marking the
  // subtree changed once.
  void SetLocalPositionAndRotation(Vec3 p, Quat q);
  // The same for a writer that knows this transform and every one below it are
  // flagged changed already (an ancestor was just written): the subtree is not
  // walked again.
  void SetLocalPositionAndRotationInChangedTree(Vec3 p, Quat q);

  // --- World pose. ---
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  // The product of the scales up the chain (exact without rotated non-uniform scale).
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * Vec3::forward; }
  Vec3 up() const { return rotation() * Vec3::up; }
  Vec3 right() const { return rotation() * Vec3::right; }
  // Turns so that forward points at the target and up is as close to worldUp as possible.
  void LookAt(Vec3 target, Vec3 worldUp = Vec3::up);
  void Translate(Vec3 delta, bool inWorldSpace = false);
  void Rotate(Vec3 eulerDegrees, bool inWorldSpace = false);

  Vec3 TransformPoint(Vec3 local) const;
  // TransformPoint(local) and rotation() together, in one walk up the
  // parents, to the bit the same as asking each.
  void TransformPointAndRotation(Vec3 local, Vec3& point, Quat& rotation) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const;
  // Scale and rotation, no translation.
  Vec3 TransformVector(Vec3 local) const;
  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;

  // --- Hierarchy. ---
  Transform* parent() const { return parent_; }
  Transform* root();
  // worldPositionStays keeps the world pose; otherwise the local pose is kept.
  // Refuses (with a warning) to make an object its own ancestor.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  void DetachFromParent(bool worldPositionStays = true) { SetParent(nullptr, worldPositionStays); }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too
  // Direct child by exact name, or null.
  Transform* Find(std::string_view name) const;
  // This transform or any descendant by exact name, depth first in child order, or null.
  Transform* FindDescendant(std::string_view name);
  // This transform and every descendant, active or not, depth first in child order.
  std::vector<Transform*> GetDescendants(bool includeSelf = true);
  // Grows whenever any transform anywhere changes parent: what was worked out
  // from the hierarchy holds while this stays the same.
  static uint64_t hierarchyVersion() { return hierarchyVersion_.load(std::memory_order_relaxed); }

  // Set whenever this transform or an ancestor is written; cleared by whoever
  // consumes it (the physics sync). Starts true.
  bool hasChanged = true;

 private:
  friend class SceneObject;
  friend class Scene;
  void MarkChanged();
  void RemoveChild(Transform* child);

  static inline std::atomic<uint64_t> hierarchyVersion_{0};

  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
};

}  // namespace kp

/*
 * Stores a local pose per node of a parent/child tree and works out world values by walking up
 * parent_ at each request, so no world value is cached here. The world setters convert their
 * argument into the parent's space and end in the local setters, which store it and flag the
 * subtree through MarkChanged. SetParent relinks parent_ and children_, raises hierarchyVersion_
 * and, if asked, recomputes the local pose from world values taken before the relinking.
 */
#include "platform/scene/Transform.h"

#include <algorithm>
#include <cassert>

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"

namespace kp {

namespace {
// The sole caller is an assert, which vanishes under NDEBUG; the attribute keeps such builds free
// of an unused-function warning.
[[maybe_unused]] bool AllChanged(const Transform* t) {
  if (!t->hasChanged) return false;
  for (const Transform* c : t->children())
    if (!AllChanged(c)) return false;
  return true;
}

// A zero axis inverts to 0 instead of infinity: (2, 0, 4) gives (0.5, 0, 0.25). Points mapped back
// through a flattened axis therefore land on local 0 there.
Vec3 SafeInverseScale(Vec3 s) {
  auto inv = [](float v) { return v == 0.0f ? 0.0f : 1.0f / v; };
  return {inv(s.x), inv(s.y), inv(s.z)};
}
}  // namespace

void Transform::MarkChanged() {
  hasChanged = true;
  // The walk does not stop at a child that is already flagged: flags are public and cleared one by
  // one, so a set flag says nothing about those below it.
  for (Transform* c : children_) c->MarkChanged();
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkChanged();
}

void Transform::SetLocalRotation(Quat q) {
  // Normalised on every write, so that repeated products, as from Rotate, do not let the length
  // drift.
  localRotation_ = q.normalized();
  MarkChanged();
}

void Transform::SetLocalPositionAndRotation(Vec3 p, Quat q) {
  localPosition_ = p;
  localRotation_ = q.normalized();
  MarkChanged();
}

void Transform::SetLocalPositionAndRotationInChangedTree(Vec3 p, Quat q) {
  assert(AllChanged(this) && "a transform below was not flagged changed");
  localPosition_ = p;
  localRotation_ = q.normalized();
}

void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkChanged();
}

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

Vec3 Transform::lossyScale() const {
  return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vec3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(Quat q) { SetLocalRotation(parent_ ? Quat::Inverse(parent_->rotation()) * q : q); }

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  // Both conversions read the parent's pose and not this one's, so either order gives the same
  // result.
  SetPosition(p);
  SetRotation(q);
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  Vec3 dir = target - position();
  // Closer than 1e-6 units (1e-12 squared) there is no usable direction, and the rotation stays as
  // it is.
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quat::LookRotation(dir, worldUp));
}

void Transform::Translate(Vec3 delta, bool inWorldSpace) {
  // TransformDirection rotates without scaling, so a local delta of length 1 moves one world unit
  // even under a parent scaled by 2.
  SetPosition(position() + (inWorldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(Vec3 eulerDegrees, bool inWorldSpace) {
  Quat r = Quat::Euler(eulerDegrees);
  if (inWorldSpace) {
    // A world-space turn multiplies from the left of the world rotation; a local one multiplies
    // from the right and needs no parent.
    SetRotation(r * rotation());
  } else {
    SetLocalRotation(localRotation_ * r);
  }
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  // Scale, then rotate, then translate: with scale 2, no rotation and position (1, 0, 0), the
  // point (3, 0, 0) becomes (7, 0, 0).
  Vec3 inParent = localPosition_ + localRotation_ * Vec3::Scale(localScale_, local);
  return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

void Transform::TransformPointAndRotation(Vec3 local, Vec3& point, Quat& rotation) const {
  // The point goes up the chain as TransformPoint takes it; the rotation is
  // composed from the root down as rotation() composes it.
  constexpr int kMaxDepth = 32;
  const Transform* chain[kMaxDepth];
  int n = 0;
  point = local;
  for (const Transform* a = this; a; a = a->parent_) {
    // A 33rd level does not fit in chain; the partial result is dropped and both values are
    // computed by the recursive methods.
    if (n == kMaxDepth) {
      point = TransformPoint(local);
      rotation = this->rotation();
      return;
    }
    chain[n++] = a;
    point = a->localPosition_ + a->localRotation_ * Vec3::Scale(a->localScale_, point);
  }
  // Float products are not associative, so multiplying on the way up could differ from rotation()
  // in the last bits. The chain holds at least this transform, hence n - 1 is valid and is the
  // root.
  rotation = chain[n - 1]->localRotation_;
  for (int i = n - 2; i >= 0; --i) rotation = rotation * chain[i]->localRotation_;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  // Undoes TransformPoint in reverse: the ancestors first, then this translation, rotation and
  // scale.
  Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  return Vec3::Scale(SafeInverseScale(localScale_), Quat::Inverse(localRotation_) * (inParent - localPosition_));
}

Vec3 Transform::InverseTransformDirection(Vec3 world) const { return Quat::Inverse(rotation()) * world; }

Vec3 Transform::TransformVector(Vec3 local) const {
  Vec3 inParent = localRotation_ * Vec3::Scale(localScale_, local);
  return parent_ ? parent_->TransformVector(inParent) : inParent;
}

Mat4 Transform::localToWorldMatrix() const {
  Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Mat4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

void Transform::RemoveChild(Transform* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf is true for the transform itself too, so this also refuses self-parenting. A cycle
  // would keep root() and the upward recursions from ending.
  if (newParent && newParent->IsChildOf(this)) {
    LogWarning("'{}' cannot become a child of its own descendant '{}'", owner_->name(),
               newParent->gameObject()->name());
    return;
  }
  if (newParent && newParent->gameObject()->scene() != owner_->scene()) {
    LogWarning("'{}' cannot be parented across scenes", owner_->name());
    return;
  }
  // Must be read before parent_ changes, because these getters go through it.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  if (parent_) parent_->RemoveChild(this);
  parent_ = newParent;
  hierarchyVersion_.fetch_add(1, std::memory_order_relaxed);
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    // The fields are written directly, so the subtree is flagged just once, by the MarkChanged
    // below.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = (parent_ ? Quat::Inverse(parent_->rotation()) * worldRot : worldRot).normalized();
    // Divides per axis: world scale 6 under a parent scale of 2 becomes 3, and a zero parent axis
    // gives 0.
    localScale_ = parent_ ? Vec3::Scale(worldScale, SafeInverseScale(parent_->lossyScale())) : worldScale;
  }
  MarkChanged();
  owner_->RefreshActiveInHierarchy();
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    LogWarning("'{}' has no child {} (it has {})", owner_->name(), index, childCount());
    return nullptr;
  }
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::find(s.begin(), s.end(), this));
  // The index counts positions after the removal: moving A to 1 in A, B, C gives B, A, C. The
  // clamp also brings the childCount() passed by SetAsLastSibling, one too many by now, down to
  // the end.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(parent_->childCount());
}

Transform* Transform::Find(std::string_view name) const {
  for (Transform* c : children_)
    if (c->owner_->name() == name) return c;
  return nullptr;
}

Transform* Transform::FindDescendant(std::string_view name) {
  if (owner_->name() == name) return this;
  for (Transform* c : children_)
    if (Transform* found = c->FindDescendant(name)) return found;
  return nullptr;
}

std::vector<Transform*> Transform::GetDescendants(bool includeSelf) {
  std::vector<Transform*> out;
  if (includeSelf) out.push_back(this);
  // Depth first, children in order.
  std::vector<Transform*> stack(children_.rbegin(), children_.rend());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    out.push_back(t);
    // Pushed in reverse so that the first child is popped next, ahead of its siblings and with its
    // own subtree before theirs.
    stack.insert(stack.end(), t->children_.rbegin(), t->children_.rend());
  }
  return out;
}

}  // namespace kp

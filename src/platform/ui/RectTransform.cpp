/*
 * Turns anchors, pivot, size delta and anchored position into local positions on the Transform.
 * Sizes are worked out on demand from the parent's size, while the Push family writes positions,
 * and Pull first folds in moves made directly on the Transform by comparing it with written_.
 * Setters change the fields and then push this element, its subtree or both. The frame walk starts
 * at UpdateActiveTree and hands each size down the tree while collecting the active nodes.
 */
#include "platform/ui/RectTransform.h"

#include "platform/math/Mat4.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace kp {

RectTransform* RectTransform::Of(const SceneObject* object) {
  return object ? object->GetComponent<RectTransform>() : nullptr;
}

RectTransform* RectTransform::parentRect() const {
  const Transform* parent = transform() ? transform()->parent() : nullptr;
  if (!parent) return nullptr;
  // Asked for on every size and position: the answer is kept while the
  // parent stays the same and its rectangle lives.
  if (parent == cachedParent_)
    if (RectTransform* r = cachedParentRect_.get()) return r;
  // A null answer is not served from the cache: the lookup runs again on the next call, so a
  // rectangle added to the same parent later is found.
  RectTransform* r = Of(parent->gameObject());
  cachedParent_ = parent;
  cachedParentRect_ = r;
  return r;
}

Vec2 RectTransform::parentSize() const {
  const RectTransform* parent = parentRect();
  return parent ? parent->size() : Vec2{};
}

Vec2 RectTransform::SizeIn(Vec2 p) const {
  // With a parent 200 wide, anchors at 0.25 and 0.75 and a sizeDelta of 10, the width is 200 * 0.5
  // + 10 = 110. Equal anchors leave sizeDelta alone as the size.
  return {p.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x, p.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

Vec2 RectTransform::size() const { return SizeIn(parentSize()); }

Rect RectTransform::RectOfSize(Vec2 s) const { return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y}; }

Rect RectTransform::rect() const { return RectOfSize(size()); }

Vec2 RectTransform::ComputeLocalPosition() const {
  const RectTransform* parent = parentRect();
  return parent ? LocalPositionIn(parent->rect()) : anchoredPosition_;
}

Vec2 RectTransform::LocalPositionIn(const Rect& pr) const {
  const Vec2 reference{anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
                       anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
  // pr.x is the parent's left edge measured from its pivot, so the result is relative to that
  // pivot. For a parent from -100 to 100, a reference of 0.25 and an anchored x of 10 give -100 +
  // 50 + 10 = -40.
  return {pr.x + pr.width * reference.x + anchoredPosition_.x, pr.y + pr.height * reference.y + anchoredPosition_.y};
}

void RectTransform::Pull() const {
  const Transform* t = transform();
  // Until the first push written_ holds no real position, and comparing with it would shift an
  // anchored position that has just been loaded.
  if (!t || !pushed_) return;
  const Vec3 local = t->localPosition();
  if (local.x != written_.x || local.y != written_.y) {
    // The move is added as a difference because local and anchored positions differ by the anchor
    // reference. If 30 was written and the Transform now says 45, an anchored 10 becomes 25.
    anchoredPosition_.x += local.x - written_.x;
    anchoredPosition_.y += local.y - written_.y;
    written_ = {local.x, local.y};
  }
}

void RectTransform::Push() const {
  Transform* t = transform();
  if (!t) return;
  if (!parentRect()) {
    // A root (a canvas, or an element outside any): its Transform is the truth.
    const Vec3 local = t->localPosition();
    anchoredPosition_ = written_ = {local.x, local.y};
    pushed_ = true;
    return;
  }
  PushIn(parentRect()->rect());
}

void RectTransform::PushIn(const Rect& parent) const {
  Transform* t = transform();
  // Has to come before LocalPositionIn, which reads anchoredPosition_; otherwise a direct move of
  // the Transform would be overwritten.
  Pull();
  const Vec2 p = LocalPositionIn(parent);
  const Vec3 local = t->localPosition();
  // The anchored depth lives in the Transform's z alone, so z is carried over unchanged.
  if (!pushed_ || local.x != p.x || local.y != p.y) t->SetLocalPosition({p.x, p.y, local.z});
  written_ = p;
  pushed_ = true;
}

void RectTransform::PushChildren() const { PushChildrenIn(size()); }

void RectTransform::PushChildrenIn(Vec2 ownSize, std::vector<ActiveNode>* active) const {
  const Transform* t = transform();
  if (!t) return;
  // Down the tree each rectangle's size comes from its parent's, known here:
  // asking each one for its size would climb to the root every time.
  const Rect own = RectOfSize(ownSize);
  const auto& children = t->children();
  childRects_.resize(children.size());
  for (size_t i = 0; i < children.size(); ++i) {
    Transform* child = children[i];
    RectTransform* r = childRects_[i].get();
    // The cache goes by child index, so after children are added, removed or reordered a slot may
    // hold another child's rectangle; comparing transforms catches that.
    if (!r || r->transform() != child) {
      r = Of(child->gameObject());
      childRects_[i] = r;
    }
    SceneObject* object = child->gameObject();
    if (!r) {
      if (active && object->activeInHierarchy()) active->push_back({nullptr, object});
      continue;
    }
    const bool inactive = !object->activeInHierarchy();
    // Set only below this rectangle, so the child is still placed in it.
    if (active && inactive && r->placedInactiveUnder_ == t) continue;
    // The size passed down holds just for rectangles that resolve this one as their parent; others
    // work out their parent's size themselves.
    if (r->parentRect() != this) {
      if (active)
        r->UpdateActiveTree(*active);
      else
        r->UpdateTree();
      continue;
    }
    std::vector<ActiveNode>* walk = active;
    if (active) {
      if (inactive) {
        r->placedInactiveUnder_ = t;
        // Descendants of an inactive child are still placed, but without a list none of them is
        // collected. The mark on the child lets later walks skip the whole subtree.
        walk = nullptr;
      } else {
        r->placedInactiveUnder_ = nullptr;
        // Appended before the recursion below, which keeps parents ahead of their children in the
        // list. The parts pointer refers to a member of r, so it is valid no longer than r lives.
        active->push_back({r, nullptr, &r->canvasParts()});
      }
    }
    r->PushIn(own);
    r->PushChildrenIn(r->SizeIn(ownSize), walk);
  }
}

void RectTransform::UpdateActiveTree(std::vector<ActiveNode>& active) {
  // An inactive starting element has its subtree placed but adds nothing to the list.
  if (!gameObject()->activeInHierarchy()) {
    UpdateTree();
    return;
  }
  placedInactiveUnder_ = nullptr;
  active.push_back({this, nullptr, &canvasParts()});
  Push();
  PushChildrenIn(size(), &active);
}

const CanvasParts& RectTransform::canvasParts() const {
  parts_.Refresh(*gameObject());
  return parts_;
}

void RectTransform::PushChain() const {
  // Ancestors go first, so the chain is brought up to date from the root down; siblings along the
  // way are not touched.
  if (const RectTransform* parent = parentRect()) parent->PushChain();
  Push();
}

void RectTransform::UpdateTree() {
  Push();
  PushChildren();
}

Vec2 RectTransform::anchoredPosition() const {
  Pull();
  return anchoredPosition_;
}

Vec3 RectTransform::anchoredPosition3D() const {
  const Vec2 p = anchoredPosition();
  return {p.x, p.y, transform() ? transform()->localPosition().z : 0.0f};
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
  // Brings written_ level with the Transform before the value is replaced. Otherwise the Pull
  // inside Push would add an earlier direct move on top of v.
  Pull();
  anchoredPosition_ = v;
  // Without a parent rectangle Push copies the Transform into anchoredPosition_, so v must reach
  // the Transform first or it would be lost.
  if (Transform* t = transform(); t && !parentRect()) t->SetLocalPosition({v.x, v.y, t->localPosition().z});
  // Children are placed relative to this pivot, so moving it leaves their local positions as they
  // are.
  Push();
}

void RectTransform::SetAnchoredPosition3D(Vec3 v) {
  Pull();
  anchoredPosition_ = {v.x, v.y};
  if (Transform* t = transform()) {
    const Vec3 local = t->localPosition();
    // Under a parent rectangle x and y are left for Push to compute. Writing v.x here would look
    // like a direct move and be added to the anchored position again.
    const Vec3 wanted = parentRect() ? Vec3{local.x, local.y, v.z} : v;
    if (local != wanted) t->SetLocalPosition(wanted);
  }
  Push();
}

void RectTransform::SetAnchorMin(Vec2 v) { SetAnchors(v, anchorMax_); }
void RectTransform::SetAnchorMax(Vec2 v) { SetAnchors(anchorMin_, v); }

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  if (min == anchorMin_ && max == anchorMax_) return;
  Pull();
  anchorMin_ = min;
  anchorMax_ = max;
  UpdateTree();
}

void RectTransform::SetPivot(Vec2 v) {
  if (v == pivot_) return;
  Pull();
  pivot_ = v;
  UpdateTree();
}

void RectTransform::SetSizeDelta(Vec2 v) {
  if (v == sizeDelta_) return;
  sizeDelta_ = v;
  // Own position does not depend on own size; the children's does.
  PushChildren();
}

Vec2 RectTransform::offsetMin() const { return anchoredPosition() - Vec2::Scale(sizeDelta_, pivot_); }

Vec2 RectTransform::offsetMax() const {
  return anchoredPosition() + Vec2::Scale(sizeDelta_, Vec2{1 - pivot_.x, 1 - pivot_.y});
}

void RectTransform::SetOffsetMin(Vec2 v) {
  const Vec2 offset = v - offsetMin();
  Pull();
  // The top-right corner stays put: raising the left edge by 10 with pivot 0.5 takes 10 off
  // sizeDelta and adds 5 to the position, so offsetMax changes by 5 - 5 = 0.
  sizeDelta_ -= offset;
  anchoredPosition_ += Vec2::Scale(offset, Vec2{1 - pivot_.x, 1 - pivot_.y});
  UpdateTree();
}

void RectTransform::SetOffsetMax(Vec2 v) {
  const Vec2 offset = v - offsetMax();
  Pull();
  sizeDelta_ += offset;
  anchoredPosition_ += Vec2::Scale(offset, pivot_);
  UpdateTree();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float value) {
  const int i = static_cast<int>(axis);
  Vec2 sd = sizeDelta_;
  // Solves SizeIn for sizeDelta: a wanted 150 in a parent of 200 with anchors 0.5 apart gives 150
  // - 100 = 50.
  sd[i] = value - parentSize()[i] * (anchorMax_[i] - anchorMin_[i]);
  SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float value) {
  const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  const bool end = edge == Edge::Top || edge == Edge::Right;
  const float anchor = end ? 1.0f : 0.0f;
  Pull();
  anchorMin_[axis] = anchor;
  anchorMax_[axis] = anchor;
  sizeDelta_[axis] = value;
  // Places the pivot, not the edge. With inset 10, size 50 and pivot 0.5 it is 10 + 25 = 35 from
  // the left or bottom, and -10 - 25 = -35 from the right or top. The other axis keeps its anchors
  // and size.
  anchoredPosition_[axis] = end ? -inset - value * (1 - pivot_[axis]) : inset + value * pivot_[axis];
  UpdateTree();
}

void RectTransform::GetLocalCorners(Vec3 corners[4]) const {
  const Rect r = rect();
  corners[0] = {r.xMin(), r.yMin(), 0};
  corners[1] = {r.xMin(), r.yMax(), 0};
  corners[2] = {r.xMax(), r.yMax(), 0};
  corners[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vec3 corners[4]) const {
  GetLocalCorners(corners);
  // The matrix is built from the Transforms, so this element and its ancestors must be written
  // before it is read.
  PushChain();
  const Mat4 m = transform()->localToWorldMatrix();
  for (int i = 0; i < 4; ++i) corners[i] = m.MultiplyPoint3x4(corners[i]);
}

}  // namespace kp

/*
 * Flattens a canvas hierarchy into lists of graphics, clip rectangles and sorting layers. Walk
 * goes depth first, parents before children, and passes its state by value, so what one branch
 * changes does not reach its siblings. Nodes refer to clips and layers by index, which stays valid
 * while those lists grow.
 */
#include "platform/ui/CanvasTree.h"

#include <algorithm>

#include "platform/math/Mathf.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"

namespace kp {

namespace {

struct WalkState {
  Mat4 matrix;
  float alpha = 1;
  bool blocksRaycasts = true;
  // Index into tree.clips; -1 means no mask applies.
  int clip = -1;
  int layer = 0;
};

// The result is axis-aligned, so a rotated mask clips to its bounding box: a 100 by 100 square
// turned 45 degrees gives about 141 by 141.
Rect Bounds(const Mat4& m, const Rect& r) {
  const Vec3 corners[4] = {{r.xMin(), r.yMin(), 0}, {r.xMin(), r.yMax(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMax(), r.yMin(), 0}};
  Vec2 lo{Mathf::Infinity, Mathf::Infinity};
  Vec2 hi{Mathf::NegativeInfinity, Mathf::NegativeInfinity};
  for (const Vec3& c : corners) {
    const Vec3 p = m.MultiplyPoint3x4(c);
    lo = Vec2::Min(lo, {p.x, p.y});
    hi = Vec2::Max(hi, {p.x, p.y});
  }
  return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.xMin(), b.xMin());
  const float y0 = std::max(a.yMin(), b.yMin());
  const float x1 = std::min(a.xMax(), b.xMax());
  const float y1 = std::min(a.yMax(), b.yMax());
  // Rectangles that do not meet give an empty one, not a negative size: x ranges 0..10 and 20..30
  // become 20..20.
  return Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

void Walk(CanvasTree& tree, SceneObject* object, WalkState state, bool isRoot) {
  if (!object->activeInHierarchy()) return;
  const Transform* t = object->transform();
  // Build has already set the root's matrix and layer, so applying its local transform here would
  // count its placement twice.
  if (!isRoot) {
    state.matrix = state.matrix * Mat4::TRS(t->localPosition(), t->localRotation(), t->localScale());
    if (auto* nested = object->GetComponent<Canvas>(); nested && nested->enabled() && nested->overrideSorting) {
      tree.layers.push_back({nested, nested->sortingOrder});
      state.layer = static_cast<int>(tree.layers.size()) - 1;
    }
  }
  for (CanvasGroup* group : object->GetComponents<CanvasGroup>()) {
    if (!group->enabled()) continue;
    if (group->ignoreParentGroups) {
      // Replaces the inherited values instead of combining them. Under a parent alpha of 0.5, a
      // group at 0.8 gives 0.8 here but 0.4 in the other branch.
      state.alpha = group->alpha;
      state.blocksRaycasts = group->blocksRaycasts;
    } else {
      state.alpha *= group->alpha;
      state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
    }
  }

  const Mask* mask = object->GetComponent<Mask>();
  if (mask && !mask->enabled()) mask = nullptr;
  for (Graphic* graphic : object->GetComponents<Graphic>()) {
    if (!graphic->enabled()) continue;
    CanvasTree::Node node;
    node.graphic = graphic;
    node.toCanvas = state.matrix;
    node.alpha = state.alpha;
    node.blocksRaycasts = state.blocksRaycasts;
    node.clip = state.clip;
    node.layer = state.layer;
    // A hidden mask graphic stays in the list; only its drawing is skipped.
    node.visible = !mask || mask->showMaskGraphic;
    tree.nodes.push_back(node);
  }
  // Comes after the object's own graphics, so a mask clips its descendants but not itself.
  if (mask) {
    if (const RectTransform* rt = RectTransform::Of(object)) {
      Rect clip = Bounds(state.matrix, rt->rect());
      // Intersecting with the outer clip lets one index stand for all the nested masks.
      if (state.clip >= 0) clip = Intersect(tree.clips[static_cast<size_t>(state.clip)], clip);
      tree.clips.push_back(clip);
      state.clip = static_cast<int>(tree.clips.size()) - 1;
    }
  }
  for (Transform* child : t->children()) Walk(tree, child->gameObject(), state, false);
}

}  // namespace

void CanvasTree::Build(Canvas& root) {
  nodes.clear();
  clips.clear();
  layers.clear();
  // Layer 0 must exist before the walk, because WalkState starts on it.
  layers.push_back({&root, root.sortingOrder});
  WalkState state;
  state.matrix = root.rootToCanvas();
  Walk(*this, root.gameObject(), state, true);
}

}  // namespace kp

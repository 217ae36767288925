#pragma once

#include <vector>

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/Rect.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/FieldList.h"
#include "platform/ui/CanvasParts.h"

namespace kp {

// The rectangle of an interface element, placed in the rectangle of its parent.
//
// The anchors are two points of the parent's rectangle, normalised ((0, 0) its
// bottom-left, (1, 1) its top-right); the element's size is the distance
// between them plus sizeDelta, and its pivot (normalised in its own rectangle)
// sits at the anchors' reference point, lerp(anchorMin, anchorMax, pivot),
// plus anchoredPosition. Units are those of the canvas.
//
// The element's Transform carries the result: its local position is the
// pivot's position relative to the parent's pivot (z is the anchored z), and
// its local rotation and scale are the element's rotation and scale. Writing
// the Transform's position directly (a tween, a parent change that keeps the
// world pose) moves the anchored position with it. A rectangle whose parent
// has none (a canvas's root) is placed by its Transform alone: its anchored
// position is its local position. The canvas brings every
// rectangle up to date each frame; the getters below are always current.
class RectTransform : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left, Right, Top, Bottom };

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  Vec2 anchoredPosition() const;
  Vec3 anchoredPosition3D() const;
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetSizeDelta(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  void SetAnchoredPosition3D(Vec3 v);

  // The rectangle in the element's own space: its pivot at the origin.
  Rect rect() const;
  Vec2 size() const;
  // Edges relative to the anchors: offsetMin is the bottom-left corner minus
  // the anchorMin point, offsetMax the top-right corner minus the anchorMax point.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  // Resizes along one axis keeping the anchors (and the pivot where it is).
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors the element to one edge of its parent, `inset` from it, with
  // `size` along that edge's axis.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vec3 corners[4]) const;
  void GetLocalCorners(Vec3 corners[4]) const;

  // The parent's rectangle, or null when the parent has none (a canvas root).
  RectTransform* parentRect() const;

  // Writes the pivot position into the Transform (after taking in a move made
  // through the Transform), then does the same for every descendant rectangle.
  // The canvas calls it each frame; setters do it themselves.
  void UpdateTree();
  // What the canvas's walk found active, parents before children: each
  // element (`rect`), and each active object without a rectangle right below
  // one (`object`: the walk goes no further there).
  struct ActiveNode {
    RectTransform* rect = nullptr;
    SceneObject* object = nullptr;
    // The rectangle's parts as the walk found them.
    const CanvasParts* parts = nullptr;
  };
  // The canvas's walk each frame: UpdateTree, except that an inactive
  // subtree placed since it went inactive is left as it is until it is
  // active again or moves to another parent (nothing there is drawn or hit,
  // and the setters still place it at once). Appends what is active to
  // `active`.
  void UpdateActiveTree(std::vector<ActiveNode>& active);
  // This object's layout controllers and canvas elements.
  const CanvasParts& canvasParts() const;

  // Brings this element's Transform and those of its ancestors up to date
  // (what world-space queries need after fields were set without a setter).
  void UpdateChain() const { PushChain(); }

  // The element's RectTransform, or null.
  static RectTransform* Of(const SceneObject* object);

  static void Describe(FieldList<RectTransform>& f) {
    f.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("sizeDelta", &RectTransform::sizeDelta_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_);
  }

 private:
  // Takes in a move made through the Transform since the last write.
  void Pull() const;
  // Writes this element's pivot position into its Transform.
  void Push() const;
  void PushChildren() const;
  // Push and PushChildren given the parent's rectangle / this one's size.
  void PushIn(const Rect& parent) const;
  // With `active`, the canvas's walk (see UpdateActiveTree).
  void PushChildrenIn(Vec2 ownSize, std::vector<ActiveNode>* active = nullptr) const;
  // Push for every rectangle from the canvas root down to this one.
  void PushChain() const;
  Vec2 parentSize() const;
  Vec2 SizeIn(Vec2 parentSize) const;
  Rect RectOfSize(Vec2 size) const;
  Vec2 ComputeLocalPosition() const;
  Vec2 LocalPositionIn(const Rect& parent) const;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  mutable Vec2 anchoredPosition_;
  // What was last written into the Transform's local x, y.
  mutable Vec2 written_;
  mutable bool pushed_ = false;
  mutable const Transform* cachedParent_ = nullptr;
  mutable Handle<RectTransform> cachedParentRect_;
  // The children's rectangles as last found, by child index.
  mutable std::vector<Handle<RectTransform>> childRects_;
  // The parent under which the canvas's walk last placed this subtree while
  // it was inactive; null while it is active.
  mutable const Transform* placedInactiveUnder_ = nullptr;
  mutable CanvasParts parts_;
};

}  // namespace kp

/*
 * Computes sizes and places for UI rectangles: row, column and grid groups, the fitter that sizes
 * its own object, and the rebuild that runs them in order. A group answers size queries through
 * Totals, which reads its children, so a query on an outer group can descend through nested ones.
 * Placement goes the other way: a group reads its own rectangle, already set by its parent, and
 * writes its children's anchors, sizes and positions. The rebuild finishes the horizontal axis
 * before the vertical one, and the grid relies on this when it derives rows from its width.
 */
#include "platform/ui/LayoutGroup.h"

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

namespace kp {

// --- LayoutGroup ---

RectTransform* LayoutGroup::self() const { return GetComponent<RectTransform>(); }

// Builds a new list from the current hierarchy on each call, in child order. A disabled
// LayoutElement does not take its child out, even with ignoreLayout set.
std::vector<RectTransform*> LayoutGroup::rectChildren() const {
  std::vector<RectTransform*> out;
  for (Transform* child : transform()->children()) {
    SceneObject* o = child->gameObject();
    if (!o->activeInHierarchy()) continue;
    RectTransform* rt = RectTransform::Of(o);
    if (!rt) continue;
    const auto* element = o->GetComponent<LayoutElement>();
    if (element && element->enabled() && element->ignoreLayout) continue;
    out.push_back(rt);
  }
  return out;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  return axis == 0 ? HorizontalFraction(childAlignment) : VerticalFractionFromTop(childAlignment);
}

// Shares out the free space by the alignment fraction. With 200 available, 10 of padding on each
// side, content of 100 and a fraction of 0.5, the start is 10 + (200 - 120) * 0.5 = 50. Content
// that is too large makes the difference negative, so a fraction above 0 starts it before the
// padding's edge.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
  const RectTransform* rt = self();
  const float available = rt ? rt->rect().size()[axis] : 0.0f;
  return (axis == 0 ? padding.left : padding.top) + (available - required) * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  child.SetAnchors({0, 1}, {0, 1});
  Vec2 sd = child.sizeDelta();
  sd[axis] = size;
  child.SetSizeDelta(sd);
  // Comes after the size is stored, because the overload reads it back from sizeDelta to place the
  // pivot.
  SetChildAlongAxis(child, axis, pos);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
  child.SetAnchors({0, 1}, {0, 1});
  Vec2 p = child.anchoredPosition();
  const float size = child.sizeDelta()[axis];
  const float pivot = child.pivot()[axis];
  // The anchored position is that of the pivot, and y grows upward while `pos` counts down from
  // the top. For pos 10, size 40 and pivot 0.5 this gives 30 horizontally and -30 vertically.
  p[axis] = axis == 0 ? pos + size * pivot : -pos - size * (1 - pivot);
  child.SetAnchoredPosition(p);
}

// --- HorizontalOrVerticalLayoutGroup ---

std::vector<HorizontalOrVerticalLayoutGroup::ChildSize> HorizontalOrVerticalLayoutGroup::ChildSizes(int axis) const {
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  std::vector<ChildSize> out;
  for (RectTransform* child : rectChildren()) {
    ChildSize c{child, 0, 0, 0};
    if (!control) {
      // A child whose size is not controlled reports its present size as both minimum and
      // preferred, so it is never squeezed in the sums.
      c.min = c.preferred = child->sizeDelta()[axis];
    } else {
      const LayoutUtility::Sizes sizes = LayoutUtility::GetSizes(*child, axis);
      c.min = sizes.min;
      c.preferred = sizes.preferred;
      c.flexible = sizes.flexible;
    }
    // Applies to uncontrolled children too: their cell grows while they keep their size and are
    // aligned inside it.
    if (expand) c.flexible = Mathf::Max(c.flexible, 1.0f);
    out.push_back(c);
  }
  return out;
}

LayoutGroup::AxisTotals HorizontalOrVerticalLayoutGroup::Totals(int axis) const { return Totals(axis, ChildSizes(axis)); }

LayoutGroup::AxisTotals HorizontalOrVerticalLayoutGroup::Totals(int axis, const std::vector<ChildSize>& children) const {
  const float combinedPadding = axis == 0 ? padding.horizontal() : padding.vertical();
  // True for the axis across the stacking direction: horizontal in a vertical group, vertical in a
  // horizontal one. There the largest child decides; along the stack the children add up.
  const bool alongOtherAxis = vertical_ != (axis == 1);
  AxisTotals t{combinedPadding, combinedPadding, 0};
  for (const ChildSize& c : children) {
    if (alongOtherAxis) {
      t.min = Mathf::Max(c.min + combinedPadding, t.min);
      t.preferred = Mathf::Max(c.preferred + combinedPadding, t.preferred);
      t.flexible = Mathf::Max(c.flexible, t.flexible);
    } else {
      t.min += c.min + spacing;
      t.preferred += c.preferred + spacing;
      t.flexible += c.flexible;
    }
  }
  // The loop added a gap after each child, one too many. Three children of 20 with spacing 5 and
  // padding 10 make 10 + 75 - 5 = 80. Without children there is no gap to take back.
  if (!alongOtherAxis && !children.empty()) {
    t.min -= spacing;
    t.preferred -= spacing;
  }
  t.preferred = Mathf::Max(t.min, t.preferred);
  return t;
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
  RectTransform* rt = self();
  if (!rt) return;
  const float size = rt->rect().size()[axis];
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const float alignment = GetAlignmentOnAxis(axis);
  const bool alongOtherAxis = vertical_ != (axis == 1);
  const auto children = ChildSizes(axis);

  if (alongOtherAxis) {
    const float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
    for (const ChildSize& c : children) {
      // Across the stack each child is fitted on its own. With size 100 and 10 of padding, a child
      // of minimum 20 and preferred 50 gets 50, or 90 if it is flexible. The minimum wins over the
      // space inside the padding, so a child can overflow.
      const float required = Mathf::Clamp(inner, c.min, c.flexible > 0 ? size : c.preferred);
      const float start = GetStartOffset(axis, required);
      if (control) {
        SetChildAlongAxis(*c.rect, axis, start, required);
      } else {
        const float offsetInCell = (required - c.rect->sizeDelta()[axis]) * alignment;
        SetChildAlongAxis(*c.rect, axis, start + offsetInCell);
      }
    }
    return;
  }

  // Reuses the sizes measured above rather than querying every child again.
  const AxisTotals totals = Totals(axis, children);
  float pos = axis == 0 ? padding.left : padding.top;
  float flexibleMultiplier = 0;
  // Space beyond the preferred total goes to the children by flexible weight: a surplus of 60 over
  // weights 1 and 2 gives them 20 and 40 more. With no weights the whole block is shifted by the
  // alignment instead; the padding is subtracted there because GetStartOffset adds it again.
  const float surplus = size - totals.preferred;
  if (surplus > 0) {
    if (totals.flexible == 0)
      pos = GetStartOffset(axis, totals.preferred - (axis == 0 ? padding.horizontal() : padding.vertical()));
    else if (totals.flexible > 0)
      flexibleMultiplier = surplus / totals.flexible;
  }
  // Below the preferred total, all children shrink by the same share of their range. With size
  // 100, minimum 80 and preferred 120 the factor is 0.5, so a child of 20 to 40 gets 30. Below the
  // minimum total it stays 0 and the children overflow. Equal totals are skipped to avoid dividing
  // by zero.
  float minMaxLerp = 0;
  if (totals.min != totals.preferred) minMaxLerp = Mathf::Clamp01((size - totals.min) / (totals.preferred - totals.min));
  for (const ChildSize& c : children) {
    const float childSize = Mathf::Lerp(c.min, c.preferred, minMaxLerp) + c.flexible * flexibleMultiplier;
    if (control) {
      SetChildAlongAxis(*c.rect, axis, pos, childSize);
    } else {
      const float offsetInCell = (childSize - c.rect->sizeDelta()[axis]) * alignment;
      SetChildAlongAxis(*c.rect, axis, pos + offsetInCell);
    }
    // Steps by the cell, not by the child's own size, which may differ when it is not controlled.
    pos += childSize + spacing;
  }
}

// --- GridLayoutGroup ---

LayoutGroup::AxisTotals GridLayoutGroup::Totals(int axis) const {
  const int n = static_cast<int>(rectChildren().size());
  const int count = Mathf::Max(constraintCount, 1);
  if (axis == 0) {
    int minColumns = 1, preferredColumns = 1;
    if (constraint == Constraint::FixedColumnCount) {
      minColumns = preferredColumns = count;
    } else if (constraint == Constraint::FixedRowCount) {
      // The small subtraction keeps a rounding error from adding a column, while real remainders
      // still round up: 6 children in 3 rows need 2 columns, 7 need 3.
      minColumns = preferredColumns = Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(count) - 0.001f);
    } else {
      // Without a constraint the preferred shape is roughly square, so 10 children ask for 4
      // columns, while the minimum stays at one.
      preferredColumns = Mathf::CeilToInt(std::sqrt(static_cast<float>(n)));
    }
    return {padding.horizontal() + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
            padding.horizontal() + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x, -1};
  }
  int rows = 1;
  if (constraint == Constraint::FixedColumnCount) {
    rows = Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(count) - 0.001f);
  } else if (constraint == Constraint::FixedRowCount) {
    rows = count;
  } else {
    const RectTransform* rt = self();
    const float width = rt ? rt->rect().width : 0.0f;
    // Uses the current width, so it must be settled first. One spacing is added because the last
    // column has no gap after it: width 320 with cells of 100 and spacing 10 gives 330 / 110 = 3
    // columns.
    const int columns = Mathf::Max(
        1, Mathf::FloorToInt((width - padding.horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x)));
    rows = Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(columns));
  }
  const float space = padding.vertical() + (cellSize.y + spacing.y) * static_cast<float>(rows) - spacing.y;
  return {space, space, -1};
}

// Only sizes the children, on both axes at once. Their places wait for the vertical pass, since
// the cell counts depend on both dimensions of the rectangle.
void GridLayoutGroup::SetLayoutHorizontal() {
  for (RectTransform* child : rectChildren()) {
    child->SetAnchors({0, 1}, {0, 1});
    child->SetSizeDelta(cellSize);
  }
}

void GridLayoutGroup::SetLayoutVertical() {
  RectTransform* rt = self();
  if (!rt) return;
  const auto children = rectChildren();
  const int n = static_cast<int>(children.size());
  if (n == 0) return;
  const Vec2 size = rt->rect().size();
  const int count = Mathf::Max(constraintCount, 1);
  int cellsX = 1, cellsY = 1;
  if (constraint == Constraint::FixedColumnCount) {
    cellsX = count;
    if (n > cellsX) cellsY = n / cellsX + (n % cellsX > 0 ? 1 : 0);
  } else if (constraint == Constraint::FixedRowCount) {
    cellsY = count;
    if (n > cellsY) cellsX = n / cellsY + (n % cellsY > 0 ? 1 : 0);
  } else {
    cellsX = cellSize.x + spacing.x <= 0
                 ? n
                 : Mathf::Max(1, Mathf::FloorToInt((size.x - padding.horizontal() + spacing.x + 0.001f) /
                                                   (cellSize.x + spacing.x)));
    cellsY = cellSize.y + spacing.y <= 0
                 ? n
                 : Mathf::Max(1, Mathf::FloorToInt((size.y - padding.vertical() + spacing.y + 0.001f) /
                                                   (cellSize.y + spacing.y)));
  }
  // Splits the corner's value into two flags: an odd value mirrors the columns, and 2 or more
  // mirrors the rows.
  const int cornerX = static_cast<int>(startCorner) % 2;
  const int cornerY = static_cast<int>(startCorner) / 2;
  int perMainAxis = 0, actualX = 0, actualY = 0;
  // The actual counts cover only cells in use, so that alignment centres the filled block. Five
  // children filling rows of 3, with room for 4 rows, occupy 3 by 2.
  if (startAxis == Axis::Horizontal) {
    perMainAxis = cellsX;
    actualX = Mathf::Clamp(cellsX, 1, n);
    actualY = Mathf::Clamp(cellsY, 1, Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(perMainAxis)));
  } else {
    perMainAxis = cellsY;
    actualY = Mathf::Clamp(cellsY, 1, n);
    actualX = Mathf::Clamp(cellsX, 1, Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(perMainAxis)));
  }
  const Vec2 required{static_cast<float>(actualX) * cellSize.x + static_cast<float>(actualX - 1) * spacing.x,
                      static_cast<float>(actualY) * cellSize.y + static_cast<float>(actualY - 1) * spacing.y};
  const Vec2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
  for (int i = 0; i < n; ++i) {
    int x = 0, y = 0;
    if (startAxis == Axis::Horizontal) {
      x = i % perMainAxis;
      y = i / perMainAxis;
    } else {
      x = i / perMainAxis;
      y = i % perMainAxis;
    }
    // Mirrors within the occupied block: with 3 columns, the first child moves from column 0 to
    // column 2.
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    SetChildAlongAxis(*children[static_cast<size_t>(i)], 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(x),
                      cellSize.x);
    SetChildAlongAxis(*children[static_cast<size_t>(i)], 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(y),
                      cellSize.y);
  }
}

// --- ContentSizeFitter ---

void ContentSizeFitter::Fit(int axis) {
  const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
  RectTransform* rt = GetComponent<RectTransform>();
  if (mode == FitMode::Unconstrained || !rt) return;
  // The size includes what a layout group on the same object asks for, and therefore its
  // children's sizes.
  const float size =
      mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rt, axis) : LayoutUtility::GetPreferredSize(*rt, axis);
  rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

// --- LayoutRebuilder ---

namespace {

// One object's enabled controllers, split because the rebuild visits the two kinds in opposite
// directions. The pointers are not owned and serve a single rebuild.
struct ControlledNode {
  std::vector<ILayoutController*> selfControllers;
  std::vector<ILayoutController*> groups;
};

// Appends at most one node, and none if every controller is disabled. Callers must pass parents
// before children, as the rebuild takes its order from the list.
void AddControllers(const CanvasParts& parts, std::vector<ControlledNode>& out) {
  const auto& controllers = parts.controllers();
  if (controllers.empty()) return;
  ControlledNode node;
  for (const CanvasParts::Controller& c : controllers) {
    if (!c.component->enabled()) continue;
    (c.controller->controlsSelf() ? node.selfControllers : node.groups).push_back(c.controller);
  }
  if (!node.selfControllers.empty() || !node.groups.empty()) out.push_back(std::move(node));
}

// The active rectangles of the subtree that have layout controllers, parents
// before children.
void Collect(RectTransform& rect, std::vector<ControlledNode>& out) {
  SceneObject* o = rect.gameObject();
  // Ends the walk for the whole subtree, not just for this object.
  if (!o->activeInHierarchy()) return;
  AddControllers(rect.canvasParts(), out);
  for (Transform* child : rect.transform()->children())
    if (RectTransform* r = RectTransform::Of(child->gameObject())) Collect(*r, out);
}

void SetLayout(ILayoutController& c, int axis) {
  if (axis == 0)
    c.SetLayoutHorizontal();
  else
    c.SetLayoutVertical();
}

void Rebuild(std::vector<ControlledNode>& nodes) {
  for (int axis = 0; axis < 2; ++axis) {
    // Elements that size themselves, children before parents (a parent's
    // preferred size may be made of its children's sizes).
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
      for (ILayoutController* c : it->selfControllers) SetLayout(*c, axis);
    // Groups placing their children, parents before children.
    for (ControlledNode& node : nodes)
      for (ILayoutController* c : node.groups) SetLayout(*c, axis);
  }
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root) return;
  std::vector<ControlledNode> nodes;
  Collect(*root, nodes);
  Rebuild(nodes);
}

// Needs `active` to list parents before children, since nothing here sorts it. Entries without
// canvas parts are skipped.
void LayoutRebuilder::RebuildLayout(const std::vector<RectTransform::ActiveNode>& active) {
  std::vector<ControlledNode> nodes;
  for (const RectTransform::ActiveNode& node : active)
    if (node.parts) AddControllers(*node.parts, nodes);
  Rebuild(nodes);
}

}  // namespace kp

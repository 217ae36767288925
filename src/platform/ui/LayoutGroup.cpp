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
  SetChildAlongAxis(child, axis, pos);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
  child.SetAnchors({0, 1}, {0, 1});
  Vec2 p = child.anchoredPosition();
  const float size = child.sizeDelta()[axis];
  const float pivot = child.pivot()[axis];
  p[axis] = axis == 0 ? pos + size * pivot : -pos - size * (1 - pivot);
  child.SetAnchoredPosition(p);
}

// --- HorizontalOrVerticalLayoutGroup ---

void HorizontalOrVerticalLayoutGroup::ChildSizes(const RectTransform& child, int axis, float& min, float& preferred,
                                                 float& flexible) const {
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  if (!control) {
    min = child.sizeDelta()[axis];
    preferred = min;
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  if (expand) flexible = Mathf::Max(flexible, 1.0f);
}

LayoutGroup::AxisTotals HorizontalOrVerticalLayoutGroup::Totals(int axis) const {
  const float combinedPadding = axis == 0 ? padding.horizontal() : padding.vertical();
  const bool alongOtherAxis = vertical_ != (axis == 1);
  AxisTotals t{combinedPadding, combinedPadding, 0};
  const auto children = rectChildren();
  for (const RectTransform* child : children) {
    float min = 0, preferred = 0, flexible = 0;
    ChildSizes(*child, axis, min, preferred, flexible);
    if (alongOtherAxis) {
      t.min = Mathf::Max(min + combinedPadding, t.min);
      t.preferred = Mathf::Max(preferred + combinedPadding, t.preferred);
      t.flexible = Mathf::Max(flexible, t.flexible);
    } else {
      t.min += min + spacing;
      t.preferred += preferred + spacing;
      t.flexible += flexible;
    }
  }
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
  const auto children = rectChildren();

  if (alongOtherAxis) {
    const float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
    for (RectTransform* child : children) {
      float min = 0, preferred = 0, flexible = 0;
      ChildSizes(*child, axis, min, preferred, flexible);
      const float required = Mathf::Clamp(inner, min, flexible > 0 ? size : preferred);
      const float start = GetStartOffset(axis, required);
      if (control) {
        SetChildAlongAxis(*child, axis, start, required);
      } else {
        const float offsetInCell = (required - child->sizeDelta()[axis]) * alignment;
        SetChildAlongAxis(*child, axis, start + offsetInCell);
      }
    }
    return;
  }

  const AxisTotals totals = Totals(axis);
  float pos = axis == 0 ? padding.left : padding.top;
  float flexibleMultiplier = 0;
  const float surplus = size - totals.preferred;
  if (surplus > 0) {
    if (totals.flexible == 0)
      pos = GetStartOffset(axis, totals.preferred - (axis == 0 ? padding.horizontal() : padding.vertical()));
    else if (totals.flexible > 0)
      flexibleMultiplier = surplus / totals.flexible;
  }
  float minMaxLerp = 0;
  if (totals.min != totals.preferred) minMaxLerp = Mathf::Clamp01((size - totals.min) / (totals.preferred - totals.min));
  for (RectTransform* child : children) {
    float min = 0, preferred = 0, flexible = 0;
    ChildSizes(*child, axis, min, preferred, flexible);
    const float childSize = Mathf::Lerp(min, preferred, minMaxLerp) + flexible * flexibleMultiplier;
    if (control) {
      SetChildAlongAxis(*child, axis, pos, childSize);
    } else {
      const float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignment;
      SetChildAlongAxis(*child, axis, pos + offsetInCell);
    }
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
      minColumns = preferredColumns = Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(count) - 0.001f);
    } else {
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
    const int columns = Mathf::Max(
        1, Mathf::FloorToInt((width - padding.horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x)));
    rows = Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(columns));
  }
  const float space = padding.vertical() + (cellSize.y + spacing.y) * static_cast<float>(rows) - spacing.y;
  return {space, space, -1};
}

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
  const int cornerX = static_cast<int>(startCorner) % 2;
  const int cornerY = static_cast<int>(startCorner) / 2;
  int perMainAxis = 0, actualX = 0, actualY = 0;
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
  const float size =
      mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rt, axis) : LayoutUtility::GetPreferredSize(*rt, axis);
  rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

// --- LayoutRebuilder ---

namespace {

template <class F>
void ForEachController(SceneObject* o, bool selfControllers, F&& f) {
  for (ILayoutController* c : o->GetComponents<ILayoutController>()) {
    const auto* component = dynamic_cast<const Component*>(c);
    if ((component && !component->enabled()) || c->controlsSelf() != selfControllers) continue;
    f(*c);
  }
}

void SetLayout(ILayoutController& c, int axis) {
  if (axis == 0)
    c.SetLayoutHorizontal();
  else
    c.SetLayoutVertical();
}

// Elements that size themselves, children before parents: a parent's
// preferred size may be made of its children's sizes.
void FitPass(RectTransform& rect, int axis) {
  SceneObject* o = rect.gameObject();
  if (!o->activeInHierarchy()) return;
  for (Transform* child : rect.transform()->children())
    if (RectTransform* r = RectTransform::Of(child->gameObject())) FitPass(*r, axis);
  ForEachController(o, true, [&](ILayoutController& c) { SetLayout(c, axis); });
}

// Groups placing their children, parents before children.
void GroupPass(RectTransform& rect, int axis) {
  SceneObject* o = rect.gameObject();
  if (!o->activeInHierarchy()) return;
  ForEachController(o, false, [&](ILayoutController& c) { SetLayout(c, axis); });
  for (Transform* child : rect.transform()->children())
    if (RectTransform* r = RectTransform::Of(child->gameObject())) GroupPass(*r, axis);
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root) return;
  for (int axis = 0; axis < 2; ++axis) {
    FitPass(*root, axis);
    GroupPass(*root, axis);
  }
}

}  // namespace kp

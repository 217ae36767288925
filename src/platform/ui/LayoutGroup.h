#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/ui/ILayoutController.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/RectOffset.h"
#include "platform/ui/TextAnchor.h"

namespace kp {

class RectTransform;

// Places the children of its object (those active, with a RectTransform, and
// not ignoring layout) in its rectangle inside the padding; the children it
// places are anchored to its top-left corner. It also tells its own parent
// how much room it needs.
class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // The children that take part, in order.
  std::vector<RectTransform*> rectChildren() const;

  float minWidth() const override { return Totals(0).min; }
  float preferredWidth() const override { return Totals(0).preferred; }
  float flexibleWidth() const override { return Totals(0).flexible; }
  float minHeight() const override { return Totals(1).min; }
  float preferredHeight() const override { return Totals(1).preferred; }
  float flexibleHeight() const override { return Totals(1).flexible; }

  static void Describe(FieldList<LayoutGroup>& f) {
    f.Field("padding", &LayoutGroup::padding).Field("childAlignment", &LayoutGroup::childAlignment);
  }

 protected:
  struct AxisTotals {
    float min = 0;
    float preferred = 0;
    float flexible = 0;
  };
  virtual AxisTotals Totals(int axis) const = 0;

  RectTransform* self() const;
  // Where content of that size (padding excluded) starts along the axis, from
  // the left or top edge, as childAlignment says.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  float GetAlignmentOnAxis(int axis) const;
  // Anchors the child to the top-left corner, `pos` in from the left (axis 0)
  // or top (axis 1) edge, sized `size` along the axis (or keeping its size).
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos);
};

}  // namespace kp

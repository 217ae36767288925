#pragma once

#include "platform/ui/LayoutGroup.h"

namespace kp {

// A row or a column of children.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  // Leftover room is shared among the children (as if each were flexible).
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  // Children are sized from their min/preferred/flexible sizes; otherwise
  // they keep their own size and are only moved.
  bool childControlWidth = true;
  bool childControlHeight = true;

  void SetLayoutHorizontal() override { SetChildrenAlongAxis(0); }
  void SetLayoutVertical() override { SetChildrenAlongAxis(1); }

  static void Describe(FieldList<HorizontalOrVerticalLayoutGroup>& f) {
    f.Inherit<LayoutGroup>()
        .Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
        .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
        .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
  }

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
  AxisTotals Totals(int axis) const override;
  void SetChildrenAlongAxis(int axis);

 private:
  struct ChildSize {
    RectTransform* rect;
    float min, preferred, flexible;
  };
  std::vector<ChildSize> ChildSizes(int axis) const;
  AxisTotals Totals(int axis, const std::vector<ChildSize>& children) const;
  bool vertical_;
};

}  // namespace kp

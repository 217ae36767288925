#pragma once

#include "platform/math/Vec2.h"
#include "platform/ui/LayoutGroup.h"

namespace kp {

// Children in cells of one size, filled row by row (or column by column) from
// a start corner.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

 protected:
  AxisTotals Totals(int axis) const override;
};

}  // namespace kp

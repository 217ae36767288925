/*
 * Holds the settings of a grid layout and connects them to authored data: Describe takes over
 * LayoutGroup's fields and adds the grid's own, with EnumNames supplying the names of the enum
 * values. The layout work goes through three overrides, one setter per axis and Totals for the
 * sums of an axis.
 */
#pragma once

#include <array>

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
  // The argument only selects the overload by its type; its value is not used. The array's size is
  // written out, so a new enumerator needs both an entry and a larger count, here and in the two
  // overloads below.
  friend constexpr std::array<EnumName<Corner>, 4> EnumNames(Corner) {
    return {{{"UpperLeft", Corner::UpperLeft}, {"UpperRight", Corner::UpperRight}, {"LowerLeft", Corner::LowerLeft}, {"LowerRight", Corner::LowerRight}}};
  }
  friend constexpr std::array<EnumName<Axis>, 2> EnumNames(Axis) {
    return {{{"Horizontal", Axis::Horizontal}, {"Vertical", Axis::Vertical}}};
  }
  friend constexpr std::array<EnumName<Constraint>, 3> EnumNames(Constraint) {
    return {{{"Flexible", Constraint::Flexible}, {"FixedColumnCount", Constraint::FixedColumnCount}, {"FixedRowCount", Constraint::FixedRowCount}}};
  }

  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;

  static void Describe(FieldList<GridLayoutGroup>& f) {
    f.Inherit<LayoutGroup>()
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
  }

 protected:
  AxisTotals Totals(int axis) const override;
};

}  // namespace kp

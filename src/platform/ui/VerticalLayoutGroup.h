#pragma once

#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

namespace kp {

// Children in a column, top to bottom.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
  static void Describe(FieldList<VerticalLayoutGroup>& f) { f.Inherit<HorizontalOrVerticalLayoutGroup>(); }
};

}  // namespace kp

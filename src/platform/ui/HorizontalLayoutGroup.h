#pragma once

#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

namespace kp {

// Children in a row, left to right.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
  static void Describe(FieldList<HorizontalLayoutGroup>& f) { f.Inherit<HorizontalOrVerticalLayoutGroup>(); }
};

}  // namespace kp

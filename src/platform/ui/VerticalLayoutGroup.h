#pragma once

#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

namespace kp {

// Children in a column, top to bottom.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

}  // namespace kp

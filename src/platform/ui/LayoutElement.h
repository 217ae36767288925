#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/ui/ILayoutElement.h"

namespace kp {

// Sizes given by hand to a layout group's child (negative: not given), above
// what the child's other components say; or, with ignoreLayout, keeps the
// child out of its parent's layout altogether.
class LayoutElement : public Component, public ILayoutElement {
 public:
  bool ignoreLayout = false;
  float minWidthValue = -1;
  float minHeightValue = -1;
  float preferredWidthValue = -1;
  float preferredHeightValue = -1;
  float flexibleWidthValue = -1;
  float flexibleHeightValue = -1;
  int priority = 1;

  float minWidth() const override { return minWidthValue; }
  float preferredWidth() const override { return preferredWidthValue; }
  float flexibleWidth() const override { return flexibleWidthValue; }
  float minHeight() const override { return minHeightValue; }
  float preferredHeight() const override { return preferredHeightValue; }
  float flexibleHeight() const override { return flexibleHeightValue; }
  int layoutPriority() const override { return priority; }

  static void Describe(FieldList<LayoutElement>& f) {
    f.Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidthValue)
        .Field("minHeight", &LayoutElement::minHeightValue)
        .Field("preferredWidth", &LayoutElement::preferredWidthValue)
        .Field("preferredHeight", &LayoutElement::preferredHeightValue)
        .Field("flexibleWidth", &LayoutElement::flexibleWidthValue)
        .Field("flexibleHeight", &LayoutElement::flexibleHeightValue)
        .Field("layoutPriority", &LayoutElement::priority);
  }
};

}  // namespace kp

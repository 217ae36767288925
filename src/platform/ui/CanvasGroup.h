#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"

namespace kp {

// A UI group: what a screen fades and switches through. Applies to its object
// and everything below it. The three flags are independent: a group faded to
// alpha 0 still catches every touch until blocksRaycasts is cleared, and a
// group that is not interactable still catches touches (its controls just do
// not react).
class CanvasGroup : public Component {
 public:
  // Multiplies the alpha of every graphic below (groups nest by product).
  float alpha = 1;
  // Controls below react to the pointer only while every group above allows it.
  bool interactable = true;
  // "Blocks touches": false lets the UI ray cast pass through every graphic below.
  bool blocksRaycasts = true;
  // Groups above this one no longer count for what is below it.
  bool ignoreParentGroups = false;

  static void Describe(FieldList<CanvasGroup>& f) {
    f.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  }
};

}  // namespace kp

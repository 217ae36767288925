#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"

namespace kp {

// Clips everything below its object to its rectangle, for drawing and for the
// UI ray cast. The clip is the rectangle's axis-aligned bounds in canvas space
// (a rotated mask clips to its bounding box); masks nest by intersection.
class Mask : public Component {
 public:
  // Whether the graphic on the mask's own object is drawn (it is hit by the
  // ray cast either way).
  bool showMaskGraphic = true;

  static void Describe(FieldList<Mask>& f) { f.Field("showMaskGraphic", &Mask::showMaskGraphic); }
};

}  // namespace kp

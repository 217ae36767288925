#pragma once

#include "platform/scene/FieldList.h"

namespace kp {

// Space kept free inside the edges of a rectangle (a layout group's padding).
struct RectOffset {
  float left = 0;
  float right = 0;
  float top = 0;
  float bottom = 0;

  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }

  static void Describe(FieldList<RectOffset>& f) {
    f.Field("left", &RectOffset::left).Field("right", &RectOffset::right).Field("top", &RectOffset::top).Field("bottom", &RectOffset::bottom);
  }
};

}  // namespace kp

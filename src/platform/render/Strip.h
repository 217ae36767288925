#pragma once

#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec3.h"

namespace kp {

class DrawList;
struct RenderView;

// One point of a ribbon that turns to face the camera (lines and trails).
struct StripPoint {
  Vec3 position;
  float width = 1;
  Color color = Color::white;
  float u = 0;  // texture coordinate along the ribbon
};

// Adds the ribbon through `points` (world space) to the open dynamic batch of
// `out`; `loop` joins the last point to the first.
void AddCameraFacingStrip(DrawList& out, const RenderView& view, const std::vector<StripPoint>& points, bool loop);

}  // namespace kp

/*
 * Turns a line of points into a flat ribbon of quads that faces the camera, with two vertices per
 * point, half its width to either side.
 */
#include "platform/render/Strip.h"

#include "platform/render/DrawList.h"
#include "platform/render/RenderView.h"

namespace kp {

void AddCameraFacingStrip(DrawList& out, const RenderView& view, const std::vector<StripPoint>& points, bool loop) {
  const size_t n = points.size();
  if (n < 2) return;
  uint32_t first = 0, previous = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vec3 p = points[i].position;
    const Vec3 before = i > 0 ? points[i - 1].position : (loop ? points[n - 1].position : p);
    const Vec3 after = i + 1 < n ? points[i + 1].position : (loop ? points[0].position : p);
    Vec3 tangent = (after - before).normalized();
    // Neighbours that coincide give no direction, so a screen axis stands in and the point still
    // gets its two vertices.
    if (tangent.sqrMagnitude() == 0) tangent = view.right;
    const Vec3 toCamera = view.orthographic ? -view.forward : (view.position - p).normalized();
    Vec3 side = Vec3::Cross(tangent, toCamera).normalized();
    // The ribbon is seen end on here: tangent and view line are parallel and their cross product
    // vanishes.
    if (side.sqrMagnitude() == 0) side = view.up;
    side *= points[i].width * 0.5f;
    const uint32_t a = out.AddVertex(DynamicVertex::Make(p - side, {points[i].u, 0}, points[i].color));
    const uint32_t b = out.AddVertex(DynamicVertex::Make(p + side, {points[i].u, 1}, points[i].color));
    if (i == 0) first = a;
    else out.AddQuad(previous, previous + 1, b, a);
    // Vertex b directly follows a, so previous + 1 names the other edge of the last point.
    previous = a;
  }
  if (loop) out.AddQuad(previous, previous + 1, first + 1, first);
}

}  // namespace kp

/*
 * Turns a list of points into a strip that faces the camera. Collect culls by bounds(), moves the
 * points to world space, works out width, colour and running length for each, and hands them to
 * AddCameraFacingStrip between BeginDynamic and EndDynamic. The strip is built anew on each call,
 * so edited points show at the next Collect.
 */
#include "platform/render/LineRenderer.h"

#include "platform/render/DefaultMaterials.h"
#include "platform/render/DrawList.h"
#include "platform/render/Material.h"
#include "platform/render/Strip.h"
#include "platform/scene/Transform.h"

namespace kp {

void LineRenderer::SetPosition(int index, Vec3 position) {
  if (index >= 0 && index < positionCount()) positions[index] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
  return (index >= 0 && index < positionCount()) ? positions[index] : Vec3::zero;
}

const Material* LineRenderer::DefaultMaterial() const { return DefaultMaterials::Unlit().get(); }

Bounds LineRenderer::bounds() const {
  if (positions.empty()) return Bounds(transform()->position(), Vec3::zero);
  const Mat4 m = useWorldSpace ? Mat4::identity : transform()->localToWorldMatrix();
  Bounds b(m.MultiplyPoint3x4(positions[0]), Vec3::zero);
  for (const Vec3& p : positions) b.Encapsulate(m.MultiplyPoint3x4(p));
  // The box so far holds just the centre line; without the width, a ribbon at the screen's edge
  // would be culled while part of it still shows.
  b.Expand(std::max(startWidth, endWidth) * widthMultiplier);
  return b;
}

void LineRenderer::Collect(const RenderView& view, DrawList& out) {
  if (positions.size() < 2) return;
  const Bounds b = bounds();
  if (!view.IsVisible(b)) {
    ++out.culled;
    return;
  }
  const Mat4 m = useWorldSpace ? Mat4::identity : transform()->localToWorldMatrix();
  std::vector<StripPoint> points;
  points.reserve(positions.size());
  float length = 0;
  for (size_t i = 0; i < positions.size(); ++i) {
    const float t = static_cast<float>(i) / (positions.size() - 1);
    StripPoint p;
    p.position = m.MultiplyPoint3x4(positions[i]);
    // Lengths add up in world units, so u follows distance however unevenly the points are spaced.
    if (i > 0) length += Vec3::Distance(p.position, points.back().position);
    p.width = (startWidth + (endWidth - startWidth) * t) * widthMultiplier;
    p.color = Color::LerpUnclamped(startColor, endColor, t);
    p.u = length;
    points.push_back(p);
  }
  out.BeginDynamic(DrawMaterial(0), sortingOrder, b.center);
  AddCameraFacingStrip(out, view, points, loop);
  out.EndDynamic();
}

}  // namespace kp

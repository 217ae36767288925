/*
 * Records where an object has been and draws the path as a fading ribbon. Each LateUpdate first
 * drops points that are too old and then lays a new one if the object has moved far enough.
 * Collect turns the remaining points into strip points, with width, colour and texture coordinate
 * taken from their age, and hands them to AddCameraFacingStrip.
 */
#include "platform/render/TrailRenderer.h"

#include <algorithm>

#include "platform/render/DefaultMaterials.h"
#include "platform/render/DrawList.h"
#include "platform/render/Material.h"
#include "platform/render/Strip.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/time/Clock.h"

namespace kp {

const Material* TrailRenderer::DefaultMaterial() const { return DefaultMaterials::Unlit().get(); }

void TrailRenderer::OnEnable() { Clear(); }

void TrailRenderer::Clear() { points_.clear(); }

Vec3 TrailRenderer::GetPosition(int index) const {
  return (index >= 0 && index < positionCount()) ? points_[index].position : Vec3::zero;
}

void TrailRenderer::Expire(double now) {
  const double oldest = now - std::max(time, 0.0f);
  // Points are stored oldest first, so the expired ones form a prefix. With time = 5 and now = 12,
  // those born at 7 or earlier go.
  auto firstAlive = std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return p.born > oldest; });
  points_.erase(points_.begin(), firstAlive);
}

void TrailRenderer::LateUpdate() {
  const double now = Component::time().time();
  Expire(now);
  if (emitting) {
    const Vec3 p = transform()->position();
    if (points_.empty() || Vec3::Distance(points_.back().position, p) >= minVertexDistance) {
      points_.push_back({p, now});
      hadPoints_ = true;
    }
  }
  // hadPoints_ spares a trail that has not laid a point yet.
  if (autodestruct && hadPoints_ && points_.empty() && !emitting) scene()->Destroy(gameObject());
}

Bounds TrailRenderer::bounds() const {
  Bounds b(transform()->position(), Vec3::zero);
  for (const Point& p : points_) b.Encapsulate(p.position);
  b.Expand(std::max(startWidth, endWidth) * widthMultiplier);
  return b;
}

void TrailRenderer::Collect(const RenderView& view, DrawList& out) {
  // The age below divides by time, and the head test reads points_.back(), so both cases must
  // leave here.
  if (points_.empty() || time <= 0) return;
  const Bounds b = bounds();
  if (!view.IsVisible(b)) {
    ++out.culled;
    return;
  }
  const double now = Component::time().time();
  std::vector<StripPoint> strip;
  strip.reserve(points_.size() + 1);
  // Head first: the object's current position, then the laid points newest first.
  auto add = [&](Vec3 position, double born) {
    const float age = std::clamp(static_cast<float>((now - born) / time), 0.0f, 1.0f);
    StripPoint s;
    s.position = position;
    // For example, a point laid 2 seconds ago with time = 5 has age 0.4; widths from 1 to 0 then
    // give 0.6.
    s.width = (startWidth + (endWidth - startWidth) * age) * widthMultiplier;
    s.color = Color::LerpUnclamped(startColor, endColor, age);
    s.u = age;
    strip.push_back(s);
  };
  const Vec3 head = transform()->position();
  // The live head closes the gap to the last laid point. It is skipped when the two coincide, as
  // that would add a segment of no length.
  if (emitting && Vec3::Distance(head, points_.back().position) > 1e-5f) add(head, now);
  for (auto it = points_.rbegin(); it != points_.rend(); ++it) add(it->position, it->born);
  out.BeginDynamic(DrawMaterial(0), sortingOrder, b.center);
  AddCameraFacingStrip(out, view, strip, false);
  out.EndDynamic();
}

}  // namespace kp

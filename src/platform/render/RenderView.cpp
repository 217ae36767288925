/*
 * Captures a camera's pose, matrices and clock once, so that culling, sorting and detail choice
 * for a pass agree with each other. Of fills the frustum planes that IsVisible tests world boxes
 * against; TransformBounds turns a local box into such a world box.
 */
#include "platform/render/RenderView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"

namespace kp {

RenderView RenderView::Of(const Camera& camera) {
  RenderView v;
  v.camera = &camera;
  const Transform* t = camera.transform();
  v.position = t->position();
  const Quat r = t->rotation();
  v.forward = r * Vec3::forward;
  v.right = r * Vec3::right;
  v.up = r * Vec3::up;
  v.view = camera.worldToCameraMatrix();
  v.projection = camera.projectionMatrix();
  v.viewProjection = v.projection * v.view;
  v.cullingMask = camera.cullingMask;
  v.orthographic = camera.orthographic;
  if (const Engine* e = camera.engine()) {
    v.time = static_cast<float>(e->time().time());
    v.unscaledTime = static_cast<float>(e->time().unscaledTime());
  }
  // Gribb-Hartmann: planes from the rows of the view-projection matrix.
  const Mat4& m = v.viewProjection;
  // Each matrix row gives two opposite planes: i = 3 takes row 1 with sign -1, which is y <= w,
  // the top.
  for (int i = 0; i < 6; ++i) {
    const int row = i / 2;
    const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
    float len = 0;
    for (int c = 0; c < 4; ++c) {
      v.planes[i][c] = m(3, c) + sign * m(row, c);
      if (c < 3) len += v.planes[i][c] * v.planes[i][c];
    }
    len = std::sqrt(len);
    // A zero normal is left alone, as dividing by it would give NaN.
    if (len > 0)
      for (float& p : v.planes[i]) p /= len;
  }
  return v;
}

bool RenderView::IsVisible(const Bounds& b) const {
  for (const auto& p : planes) {
    // r is the box's reach along the plane normal. A centre 2 outside with reach 3 gives 1, so the
    // box stays. Boxes just off a frustum corner can pass too.
    const float r = b.extents.x * std::fabs(p[0]) + b.extents.y * std::fabs(p[1]) + b.extents.z * std::fabs(p[2]);
    const float d = p[0] * b.center.x + p[1] * b.center.y + p[2] * b.center.z + p[3];
    if (d + r < 0) return false;
  }
  return true;
}

float RenderView::ProjectedRadius(Vec3 center, float radius) const {
  // At a 90 degree field of view projection(1, 1) is 1, so radius 1 at depth 4 gives 0.25. The
  // floor covers centres at or behind the camera.
  const float scale = orthographic ? projection(1, 1) : projection(1, 1) / std::max(Depth(center), 1e-3f);
  return radius * scale;
}

Bounds TransformBounds(const Mat4& model, const Bounds& local) {
  Bounds out;
  out.center = model.MultiplyPoint3x4(local.center);
  for (int row = 0; row < 3; ++row) {
    // Absolute values keep extents positive: a quarter turn about z makes (2, 1, 1) into (1, 2,
    // 1).
    out.extents[row] = std::fabs(model(row, 0)) * local.extents.x + std::fabs(model(row, 1)) * local.extents.y +
                       std::fabs(model(row, 2)) * local.extents.z;
  }
  return out;
}

}  // namespace kp

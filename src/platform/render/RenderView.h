#pragma once

#include "platform/math/Bounds.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Layers.h"

namespace kp {

class Camera;

// One camera's view of the frame being drawn, as renderers see it when they
// hand in their draws.
struct RenderView {
  const Camera* camera = nullptr;
  Vec3 position;
  Vec3 forward = Vec3::forward;
  Vec3 right = Vec3::right;
  Vec3 up = Vec3::up;
  Mat4 view;
  Mat4 projection;
  Mat4 viewProjection;
  LayerMask cullingMask = kAllLayers;
  bool orthographic = false;
  // Scaled and unscaled seconds since start (animated shaders).
  float time = 0;
  float unscaledTime = 0;

  // Builds the view of `camera` at its current pose.
  static RenderView Of(const Camera& camera);
  // False when the world-space box lies wholly outside the view frustum.
  bool IsVisible(const Bounds& worldBounds) const;
  // Distance along the view direction (for sorting transparent draws).
  float Depth(Vec3 world) const { return Vec3::Dot(world - position, forward); }
  // The radius of a sphere, or of the sphere around a world box, as a
  // fraction of the view's half height (what picks detail levels).
  float ProjectedRadius(Vec3 center, float radius) const;
  float ProjectedRadius(const Bounds& world) const { return ProjectedRadius(world.center, world.extents.magnitude()); }

  // Inward-facing frustum planes (a, b, c, d): a x + b y + c z + d >= 0 inside.
  float planes[6][4] = {};
};

// The axis-aligned box around `local` moved by `model`.
Bounds TransformBounds(const Mat4& model, const Bounds& local);

}  // namespace kp

/*
 * Turns a camera's authored fields and its object's transform into matrices, and converts points
 * between world, viewport and screen space. Viewport space is the middle step: the screen
 * functions map through pixelRect and leave the rest to the viewport functions. Sizes and matrices
 * are computed anew on each call, so a changed field or pose takes effect at once. Drawing itself
 * is passed to RenderSystem.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/scene/Scene.h"

namespace kp {

Vec2 Camera::targetSize() const {
  if (targetTexture) return {static_cast<float>(targetTexture->width()), static_cast<float>(targetTexture->height())};
  const Engine* e = engine();
  const Screen s = e ? Screen::Of(*e) : Screen{};
  return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

// Clamps the two edges rather than the size, so a rect partly off the target is cut, not shifted:
// x = -0.25 with width 0.5 on 800 pixels covers 0 to 200.
Rect Camera::pixelRect() const {
  const Vec2 size = targetSize();
  const float x0 = std::clamp(rect.x, 0.0f, 1.0f);
  const float y0 = std::clamp(rect.y, 0.0f, 1.0f);
  const float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f);
  const float y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
  return Rect::MinMax(x0 * size.x, y0 * size.y, x1 * size.x, y1 * size.y);
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

// The fallback of 1 keeps the projection from dividing by zero when the rect is empty.
float Camera::aspect() const {
  const Rect r = pixelRect();
  return (r.width > 0 && r.height > 0) ? r.width / r.height : 1.0f;
}

Mat4 Camera::cameraToWorldMatrix() const {
  const Transform* t = transform();
  return Mat4::TRS(t->position(), t->rotation(), Vec3::one);
}

// The inverse of cameraToWorldMatrix built directly: first move the camera to the origin, then
// undo its rotation.
Mat4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  const Mat4 r = Mat4::Rotate(Quat::Inverse(t->rotation()));
  return r * Mat4::Translate(-t->position());
}

Mat4 Camera::projectionMatrix() const {
  const float a = aspect();
  if (orthographic) {
    const float h = orthographicSize;
    return Mat4::Ortho(-h * a, h * a, -h, h, nearClipPlane, farClipPlane);
  }
  return Mat4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Mat4 Camera::viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

// The returned z is the distance along forward, not a clip-space depth. In perspective a point
// behind the camera has a negative z, and dividing by it mirrors x and y, so test z before using
// them.
Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Vec3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
  const Mat4 p = projectionMatrix();
  float nx, ny;
  if (orthographic) {
    nx = p(0, 0) * view.x;
    ny = p(1, 1) * view.y;
  } else {
    // Points on the camera plane have no projection; keep them finite.
    const float w = std::fabs(view.z) > 1e-7f ? view.z : (view.z < 0 ? -1e-7f : 1e-7f);
    nx = p(0, 0) * view.x / w;
    ny = p(1, 1) * view.y / w;
  }
  return {(nx + 1) * 0.5f, (ny + 1) * 0.5f, view.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const float nx = viewport.x * 2 - 1;
  const float ny = viewport.y * 2 - 1;
  const float z = viewport.z;
  Vec3 view;
  if (orthographic) {
    view = {nx * orthographicSize * aspect(), ny * orthographicSize, z};
  } else {
    // Half the view's height at distance 1. With a field of view of 60 this is about 0.577, so
    // viewport y = 0.75 gives ny = 0.5 and, at z = 10, a view height of about 2.89. At z = 0 every
    // point falls on the camera.
    const float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    view = {nx * tanHalf * aspect() * z, ny * tanHalf * z, z};
  }
  return cameraToWorldMatrix().MultiplyPoint3x4(view);
}

// Orthographic rays are parallel to forward, while perspective rays spread from the camera's
// position. The latter need a near plane other than 0, or the direction has no length.
Ray Camera::ViewportPointToRay(Vec3 viewport) const {
  const Vec3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  if (orthographic) return Ray(nearPoint, transform()->forward());
  return Ray(nearPoint, nearPoint - transform()->position());
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
  const Rect r = pixelRect();
  const float w = r.width > 0 ? r.width : 1;
  const float h = r.height > 0 ? r.height : 1;
  return {(screen.x - r.x) / w, (screen.y - r.y) / h, screen.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
  const Rect r = pixelRect();
  return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }
Ray Camera::ScreenPointToRay(Vec3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

bool Camera::Render() {
  Engine* e = engine();
  RenderSystem* renderer = e ? e->GetSystem<RenderSystem>() : nullptr;
  return renderer && renderer->RenderCamera(*this);
}

Camera* Camera::FindMain(const Scene& scene) {
  for (Camera* c : scene.FindObjectsOfType<Camera>())
    if (c->enabled() && c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::AllCameras(const Scene& scene) {
  std::vector<Camera*> out;
  for (Camera* c : scene.FindObjectsOfType<Camera>())
    if (c->enabled()) out.push_back(c);
  // A stable sort is what keeps cameras of equal depth in the order the scene returned them.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

}  // namespace kp

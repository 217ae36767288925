/*
 * Maps screen points onto interface rectangles and back. WorldRay turns a screen point into a
 * world ray, ScreenPointToLocalPointInRectangle meets that ray with the rectangle's plane, and the
 * world-point and containment queries build on its result. ScreenCenterOf goes the other way, from
 * world corners through the canvas's camera to the screen.
 */
#include "platform/ui/RectTransformUtility.h"

#include <cmath>

#include "platform/math/Mat4.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace kp {

namespace {

// The pointer's ray in world space for the canvas of `rect`.
bool WorldRay(const RectTransform& rect, Vec2 screen, Vec3& origin, Vec3& direction) {
  const Canvas* canvas = rect.GetComponentInParent<Canvas>(true);
  const Camera* camera = canvas ? canvas->eventCamera() : nullptr;
  // A rectangle with no canvas or no event camera is treated like an overlay: the ray starts at
  // the pixel and runs straight along z.
  if (!canvas || canvas->effectiveRenderMode() == CanvasRenderMode::ScreenSpaceOverlay || !camera) {
    origin = {screen.x, screen.y, 0};
    direction = {0, 0, 1};
    return true;
  }
  const Ray ray = camera->ScreenPointToRay(screen);
  origin = ray.origin;
  direction = ray.direction;
  return true;
}

}  // namespace

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, Vec2& local) {
  Vec3 origin, direction;
  if (!WorldRay(rect, screen, origin, direction)) return false;
  // Must precede the matrix, which would otherwise reflect positions not yet written to the
  // Transforms.
  rect.UpdateChain();
  const Mat4 toLocal = rect.transform()->worldToLocalMatrix();
  const Vec3 o = toLocal.MultiplyPoint3x4(origin);
  const Vec3 d = toLocal.MultiplyVector(direction);
  // In local space the rectangle lies in the plane z = 0, so a ray with almost no local z runs
  // parallel to it, and dividing by d.z would blow up.
  if (std::fabs(d.z) < 1e-9f) return false;
  // A start at local z 10 with direction z -2 gives t = 5. A negative t is accepted too, so an
  // overlay element at negative z is still met.
  const float t = -o.z / d.z;
  local = {o.x + d.x * t, o.y + d.y * t};
  return true;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screen, Vec3& world) {
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screen, local)) return false;
  world = rect.transform()->localToWorldMatrix().MultiplyPoint3x4({local.x, local.y, 0});
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen) {
  Vec2 local;
  return ScreenPointToLocalPointInRectangle(rect, screen, local) && rect.rect().Contains(local);
}

Vec2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vec3 world) {
  if (!camera) return {world.x, world.y};
  const Vec3 s = camera->WorldToScreenPoint(world);
  return {s.x, s.y};
}

Vec2 RectTransformUtility::ScreenCenterOf(const RectTransform& rect) {
  Vec3 corners[4];
  rect.GetWorldCorners(corners);
  // Opposite corners are averaged, so the result is the middle of the rectangle wherever its pivot
  // lies.
  const Vec3 centre = (corners[0] + corners[2]) * 0.5f;
  const Canvas* canvas = rect.GetComponentInParent<Canvas>(true);
  const Camera* camera = canvas && canvas->effectiveRenderMode() != CanvasRenderMode::ScreenSpaceOverlay
                             ? canvas->eventCamera()
                             : nullptr;
  return WorldToScreenPoint(camera, centre);
}

}  // namespace kp

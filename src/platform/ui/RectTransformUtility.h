#pragma once

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace kp {

class Camera;
class RectTransform;

// Screen points and interface rectangles. Screen points are pixels, origin
// bottom-left; the camera is that of the rectangle's canvas (none for an
// overlay, where screen pixels are the canvas's world space).
namespace RectTransformUtility {
// Where the pointer's ray meets the rectangle's plane, in the rectangle's own
// space (pivot at the origin). False when the ray misses the plane.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, Vec2& local);
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screen, Vec3& world);
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen);
// A world point on the screen through `camera`; without a camera (an overlay
// canvas) the world point's x and y are already pixels.
Vec2 WorldToScreenPoint(const Camera* camera, Vec3 world);
// The screen point at the centre of the rectangle, through its canvas's camera.
Vec2 ScreenCenterOf(const RectTransform& rect);
}  // namespace RectTransformUtility

}  // namespace kp

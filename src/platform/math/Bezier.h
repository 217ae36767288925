#pragma once

#include "platform/math/Vec3.h"

namespace kp {

// Quadratic Bezier from p0 to p1 pulled toward control c0:
// (1-t)^2 p0 + 2t(1-t) c0 + t^2 p1. t is not clamped.
Vec3 QuadraticBezier(Vec3 p0, Vec3 c0, Vec3 p1, float t);
// Cubic Bezier from p0 to p3 with controls p1, p2. t is not clamped.
Vec3 CubicBezier(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t);

}  // namespace kp

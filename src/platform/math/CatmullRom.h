#pragma once

#include <span>
#include <vector>

#include "platform/math/Vec3.h"

namespace kp {

// Uniform Catmull-Rom point between p1 (t = 0) and p2 (t = 1), p0 and p3
// shaping the tangents: 0.5 (2 p1 + (p2 - p0) t + (2 p0 - 5 p1 + 4 p2 - p3) t^2
// + (-p0 + 3 p1 - 3 p2 + p3) t^3). t is not clamped.
Vec3 CatmullRomPoint(float t, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3);

// Samples a smooth curve through every point, resolution samples per
// segment (at least 1). An open path runs from the first point to the last
// (the end points are doubled as their own neighbours) and ends with the last
// point itself. A closed path also joins the last point back to the first and
// does not repeat the first point at its end. Fewer than two points give the
// points as they are.
std::vector<Vec3> CatmullRomPath(std::span<const Vec3> points, int resolution, bool closed);

}  // namespace kp

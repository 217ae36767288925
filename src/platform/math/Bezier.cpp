/*
 * Evaluates quadratic and cubic Bezier points as sums of the control points under Bernstein
 * weights, which add up to one.
 */
#include "platform/math/Bezier.h"

namespace kp {

Vec3 QuadraticBezier(Vec3 p0, Vec3 c0, Vec3 p1, float t) {
    float u = 1.0f - t;
    return (u * u) * p0 + (2.0f * t * u) * c0 + (t * t) * p1;
}

Vec3 CubicBezier(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    float u = 1.0f - t;
    return (u * u * u) * p0 + (3.0f * u * u * t) * p1 + (3.0f * u * t * t) * p2 + (t * t * t) * p3;
}

}  // namespace kp

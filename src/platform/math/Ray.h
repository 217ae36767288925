#pragma once

#include "platform/math/Vec3.h"

namespace kp {

// A half-line from origin along a unit direction.
struct Ray {
    Vec3 origin;
    Vec3 direction = Vec3::forward;

    constexpr Ray() = default;
    // direction is normalised; a zero direction stays zero (the ray is a point).
    Ray(Vec3 origin, Vec3 direction) : origin(origin), direction(direction.normalized()) {}

    // The point distance units along the ray.
    constexpr Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace kp

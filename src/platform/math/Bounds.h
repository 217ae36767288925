#pragma once

#include "platform/math/Ray.h"
#include "platform/math/Vec3.h"

namespace kp {

// An axis-aligned box given by its centre and half-size (extents >= 0).
struct Bounds {
    Vec3 center;
    Vec3 extents;

    constexpr Bounds() = default;
    // size is the full edge lengths.
    constexpr Bounds(Vec3 center, Vec3 size) : center(center), extents(size * 0.5f) {}

    constexpr Vec3 size() const { return extents * 2.0f; }
    constexpr Vec3 min() const { return center - extents; }
    constexpr Vec3 max() const { return center + extents; }
    void SetMinMax(Vec3 min, Vec3 max);

    // Grows the box just enough to hold point (or other).
    void Encapsulate(Vec3 point);
    void Encapsulate(const Bounds& other);
    // Grows every edge length by amount.
    void Expand(float amount);
    // Inclusive of the faces.
    bool Contains(Vec3 point) const;
    bool Intersects(const Bounds& other) const;
    // The point of the box nearest to point; point itself when inside.
    Vec3 ClosestPoint(Vec3 point) const;
    float SqrDistance(Vec3 point) const;
    // Slab test. On a hit, distance is where the ray enters the box (0 when
    // the origin is inside).
    bool IntersectRay(const Ray& ray, float& distance) const;
};

constexpr bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
constexpr bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

}  // namespace kp

/*
 * Implements box queries and growth by deriving the min and max corners from the stored centre and
 * half-size. SetMinMax is the way back from corners to that form, and both Encapsulate overloads
 * end there.
 */
#include "platform/math/Bounds.h"

#include <cmath>
#include <limits>
#include <utility>

namespace kp {

void Bounds::SetMinMax(Vec3 mn, Vec3 mx) {
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
}

void Bounds::Encapsulate(Vec3 point) { SetMinMax(Vec3::Min(min(), point), Vec3::Max(max(), point)); }

// Two opposite corners are enough, since the box is axis-aligned.
void Bounds::Encapsulate(const Bounds& other) {
    Encapsulate(other.center - other.extents);
    Encapsulate(other.center + other.extents);
}

// Half the amount goes to each side, so an edge of 2 expanded by 1 becomes 3.
void Bounds::Expand(float amount) { extents += Vec3::one * (amount * 0.5f); }

bool Bounds::Contains(Vec3 point) const {
    Vec3 mn = min();
    Vec3 mx = max();
    return point.x >= mn.x && point.x <= mx.x && point.y >= mn.y && point.y <= mx.y && point.z >= mn.z &&
           point.z <= mx.z;
}

bool Bounds::Intersects(const Bounds& other) const {
    Vec3 amin = min(), amax = max(), bmin = other.min(), bmax = other.max();
    return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y && amin.z <= bmax.z &&
           amax.z >= bmin.z;
}

Vec3 Bounds::ClosestPoint(Vec3 point) const { return Vec3::Min(Vec3::Max(point, min()), max()); }

float Bounds::SqrDistance(Vec3 point) const { return (ClosestPoint(point) - point).sqrMagnitude(); }

// Narrows the interval [tMin, tMax] axis by axis, in multiples of ray.direction; distance is
// written only on a hit.
bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    float tMin = 0.0f;
    float tMax = std::numeric_limits<float>::infinity();
    Vec3 mn = min();
    Vec3 mx = max();
    for (int axis = 0; axis < 3; ++axis) {
        float o = ray.origin[axis];
        float d = ray.direction[axis];
        if (std::fabs(d) < 1e-12f) {
            // A ray parallel to this slab can hit only if it starts between the two faces.
            if (o < mn[axis] || o > mx[axis]) return false;
            continue;
        }
        float t1 = (mn[axis] - o) / d;
        float t2 = (mx[axis] - o) / d;
        // A negative direction meets the max face first.
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tMin) tMin = t1;
        if (t2 < tMax) tMax = t2;
        if (tMin > tMax) return false;
    }
    distance = tMin;
    return true;
}

}  // namespace kp

/*
 * Implements the Vec2 operations that need a square root, an angle or a clamp. Lengths are
 * compared squared where possible, and divisions by a length are guarded against zero.
 */
#include "platform/math/Vec2.h"

#include <ostream>

#include "platform/math/Mathf.h"

namespace kp {

Vec2 Vec2::normalized() const {
    float mag = magnitude();
    return mag > 1e-5f ? *this / mag : zero;
}

float Vec2::Distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }

Vec2 Vec2::Lerp(Vec2 a, Vec2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vec2 Vec2::MoveTowards(Vec2 current, Vec2 target, float maxDistanceDelta) {
    Vec2 toVector = target - current;
    float sqDist = toVector.sqrMagnitude();
    // The zero test prevents a division by zero below. A negative step fails the second test and
    // moves away from target.
    if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
        return target;
    float dist = std::sqrt(sqDist);
    // From (0,0) towards (3,4) with a step of 2, dist is 5 and the result is (1.2, 1.6).
    return current + toVector / dist * maxDistanceDelta;
}

float Vec2::Angle(Vec2 from, Vec2 to) {
    float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos returns NaN.
    float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

float Vec2::SignedAngle(Vec2 from, Vec2 to) {
    // The 2D cross product gives the turn direction: right to up is 1*1 - 0*0 = 1, hence +90.
    float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
    return Angle(from, to) * sign;
}

Vec2 Vec2::ClampMagnitude(Vec2 v, float maxLength) {
    float sqr = v.sqrMagnitude();
    if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
    return v;
}

std::ostream& operator<<(std::ostream& os, Vec2 v) {
    return os << '(' << v.x << ", " << v.y << ')';
}

}  // namespace kp

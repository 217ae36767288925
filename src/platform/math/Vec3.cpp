/*
 * Implements the Vec3 operations that interpolate, step, project and measure angles. The clamped
 * interpolations limit t and pass it to their unclamped forms; the spherical one splits each input
 * into direction and length, then turns the direction with RotateAbout. Nothing is stored between
 * calls, so SmoothDamp keeps its motion in the velocity the caller passes back each step.
 */
#include "platform/math/Vec3.h"

#include <ostream>

#include "platform/math/Mathf.h"

namespace kp {

namespace {

// Rotates a unit vector about a unit axis (Rodrigues), in the same sense as
// Quat::AngleAxis.
Vec3 RotateAbout(Vec3 v, Vec3 axis, float radians) {
    float c = std::cos(radians);
    float s = std::sin(radians);
    return v * c + Vec3::Cross(axis, v) * s + axis * (Vec3::Dot(axis, v) * (1.0f - c));
}

// Any unit vector perpendicular to the unit vector v.
Vec3 AnyPerpendicular(Vec3 v) {
    // Crossing with a nearly parallel axis would give a tiny, imprecise vector, so up replaces
    // right once v lies close to the x axis.
    Vec3 a = std::fabs(v.x) < 0.9f ? Vec3::right : Vec3::up;
    return Vec3::Cross(v, a).normalized();
}

}  // namespace

Vec3 Vec3::normalized() const {
    float mag = magnitude();
    return mag > 1e-5f ? *this / mag : zero;
}

float Vec3::Distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }

Vec3 Vec3::Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vec3 Vec3::Slerp(Vec3 a, Vec3 b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vec3 Vec3::SlerpUnclamped(Vec3 a, Vec3 b, float t) {
    float magA = a.magnitude();
    float magB = b.magnitude();
    // A vector this short has no usable direction, so the blend falls back to a straight line.
    if (magA < 1e-5f || magB < 1e-5f) return LerpUnclamped(a, b, t);
    Vec3 dirA = a / magA;
    Vec3 dirB = b / magB;
    float dot = Mathf::Clamp(Dot(dirA, dirB), -1.0f, 1.0f);
    float length = magA + (magB - magA) * t;
    float angle = std::acos(dot);
    // Nearly parallel directions give no reliable rotation axis, and a straight line is almost the
    // same as the arc.
    if (angle < 1e-5f) return LerpUnclamped(a, b, t);
    Vec3 axis = Cross(dirA, dirB);
    float axisLength = axis.magnitude();
    // Opposite directions have a cross product near zero and many equally short arcs, so any
    // perpendicular axis serves.
    axis = axisLength > 1e-6f ? axis / axisLength : AnyPerpendicular(dirA);
    // From forward to 3 * right at t = 0.5, the axis is up, the turn 45 degrees and the length 2,
    // giving about (1.41, 0, 1.41).
    return RotateAbout(dirA, axis, angle * t) * length;
}

Vec3 Vec3::MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta) {
    Vec3 toVector = target - current;
    float sqDist = toVector.sqrMagnitude();
    if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta))
        return target;
    float dist = std::sqrt(sqDist);
    return current + toVector / dist * maxDistanceDelta;
}

// The caller must keep currentVelocity between steps and pass it back unchanged, or the motion
// loses its momentum.
Vec3 Vec3::SmoothDamp(Vec3 current, Vec3 target, Vec3& currentVelocity, float smoothTime,
                      float maxSpeed, float deltaTime) {
    // The floor keeps the division for omega finite when smoothTime is zero or negative.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates e^-x without calling exp: x = 1 gives 1 / 2.715, about 0.368.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    Vec3 change = current - target;
    // The real target is kept for the overshoot test, because target is replaced below when the
    // change is capped.
    Vec3 originalTo = target;
    // With maxSpeed 10 and smoothTime 0.3, the spring sees a gap of at most 3 units.
    float maxChange = maxSpeed * smoothTime;
    float sqrMaxChange = maxChange * maxChange;
    float sqrMag = change.sqrMagnitude();
    if (sqrMag > sqrMaxChange) change = change / std::sqrt(sqrMag) * maxChange;
    target = current - change;

    Vec3 temp = (currentVelocity + omega * change) * deltaTime;
    // temp must be computed from the old velocity before this line overwrites it.
    currentVelocity = (currentVelocity - omega * temp) * exp;
    Vec3 output = target + (change + temp) * exp;

    // Overshoot guard: landing past the target snaps to it.
    if (Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        currentVelocity = (output - originalTo) / deltaTime;
    }
    return output;
}

Vec3 Vec3::Project(Vec3 vector, Vec3 onNormal) {
    float sqrMag = Dot(onNormal, onNormal);
    // Tested before dividing by the squared length, which lets onNormal have any other length.
    if (sqrMag < Mathf::Epsilon) return zero;
    return onNormal * (Dot(vector, onNormal) / sqrMag);
}

Vec3 Vec3::ProjectOnPlane(Vec3 vector, Vec3 planeNormal) {
    float sqrMag = Dot(planeNormal, planeNormal);
    // Without a usable normal there is no plane to remove a component for, so the vector comes
    // back unchanged.
    if (sqrMag < Mathf::Epsilon) return vector;
    return vector - planeNormal * (Dot(vector, planeNormal) / sqrMag);
}

Vec3 Vec3::Reflect(Vec3 inDirection, Vec3 inNormal) {
    // inNormal must be unit length, as nothing here divides by its length. (1,-1,0) off up becomes
    // (1,1,0).
    return inDirection - 2.0f * Dot(inNormal, inDirection) * inNormal;
}

float Vec3::Angle(Vec3 from, Vec3 to) {
    float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

float Vec3::SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    float unsignedAngle = Angle(from, to);
    // axis only picks the sign; the size is the full angle between the vectors, not the angle as
    // seen along axis.
    float sign = Mathf::Sign(Dot(axis, Cross(from, to)));
    return unsignedAngle * sign;
}

Vec3 Vec3::ClampMagnitude(Vec3 v, float maxLength) {
    float sqr = v.sqrMagnitude();
    // This branch implies sqr is above zero, so a zero vector never reaches the division.
    if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
    return v;
}

std::ostream& operator<<(std::ostream& os, Vec3 v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace kp

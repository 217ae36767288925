/*
 * Creates, combines and interpolates rotations stored as quaternions. Euler and AngleAxis work
 * from half angles, while LookRotation builds three perpendicular axes and lets FromBasis turn
 * them into a quaternion. Because q and -q are the same rotation, the blends and Angle check the
 * sign of the dot product to take the shorter way. Inputs too short to define a rotation mostly
 * fall back to identity, and results prone to rounding drift go through Normalize.
 */
#include "platform/math/Quat.h"

#include <cmath>
#include <ostream>

#include "platform/math/Mathf.h"

namespace kp {

namespace {

// Quaternion of the rotation whose matrix has the columns x, y, z (an
// orthonormal left-handed basis).
Quat FromBasis(Vec3 x, Vec3 y, Vec3 z) {
    float m00 = x.x, m10 = x.y, m20 = x.z;
    float m01 = y.x, m11 = y.y, m21 = y.z;
    float m02 = z.x, m12 = z.y, m22 = z.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch takes the square root for a component that is large enough to divide by; a fixed
    // choice would divide by nearly zero for some rotations. Identity has trace 3, so s = 4 and w
    // = 1. A half turn about x has trace -1 and m00 = 1, so the second branch gives s = 4 and x =
    // 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quat::Normalize(q);
}

// Degrees wrapped into [0,360); a value that rounds up to 360 in float reads 0.
float WrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    float result = static_cast<float>(wrapped);
    // A tiny negative angle such as -1e-20 becomes 360 after the addition above, which would break
    // the half-open range.
    return result >= 360.0f ? 0.0f : result;
}

}  // namespace

Quat Quat::Euler(float x, float y, float z) {
    float hx = x * Mathf::Deg2Rad * 0.5f;
    float hy = y * Mathf::Deg2Rad * 0.5f;
    float hz = z * Mathf::Deg2Rad * 0.5f;
    Quat qx{std::sin(hx), 0.0f, 0.0f, std::cos(hx)};
    Quat qy{0.0f, std::sin(hy), 0.0f, std::cos(hy)};
    Quat qz{0.0f, 0.0f, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}

Quat Quat::Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Vec3 Quat::eulerAngles() const {
    // Rotation matrix R = Ry * Rx * Rz; its entries give the angles:
    // m12 = -sin x, (m02, m22) = cos x (sin y, cos y), (m10, m11) = cos x (sin z, cos z).
    double qx = x, qy = y, qz = z, qw = w;
    // Scaling by 2 / n makes the matrix entries right for quaternions that are not unit length.
    double n = qx * qx + qy * qy + qz * qz + qw * qw;
    if (n < 1e-30) return Vec3::zero;
    double s = 2.0 / n;
    double m00 = 1.0 - s * (qy * qy + qz * qz);
    double m02 = s * (qx * qz + qw * qy);
    double m10 = s * (qx * qy + qw * qz);
    double m11 = 1.0 - s * (qx * qx + qz * qz);
    double m12 = s * (qy * qz - qw * qx);
    double m20 = s * (qx * qz - qw * qy);
    double m22 = 1.0 - s * (qx * qx + qy * qy);

    constexpr double toDeg = 180.0 / 3.14159265358979323846;
    double cosX = std::sqrt(m10 * m10 + m11 * m11);
    double ex, ey, ez;
    if (cosX > 1e-5) {
        // cosX is never negative, so x comes out within 90 degrees of zero before wrapping.
        // Euler(100, 0, 0) therefore reads back as about (80, 180, 180), the same rotation in
        // other angles.
        ex = std::atan2(-m12, cosX);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: y and z turn about the same axis; give it all to y.
        ex = (-m12 > 0.0 ? 0.5 : -0.5) * 3.14159265358979323846;
        // With z taken as 0, m20 is -sin y and m00 is cos y. The usual pair m02 and m22 is close
        // to zero here and cannot give the angle.
        ey = std::atan2(-m20, m00);
        ez = 0.0;
    }
    return {WrapDegrees(ex * toDeg), WrapDegrees(ey * toDeg), WrapDegrees(ez * toDeg)};
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    float mag = axis.magnitude();
    if (mag < 1e-6f) return identity;
    axis /= mag;
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

void Quat::ToAngleAxis(float& degrees, Vec3& axis) const {
    Quat q = normalized();
    // Rounding can push w just past 1, where acos would return NaN.
    float cw = Mathf::Clamp(q.w, -1.0f, 1.0f);
    // A negative w gives more than 180 degrees: w = -0.5 reads as 240. The axis is not flipped to
    // shorten the turn.
    degrees = 2.0f * std::acos(cw) * Mathf::Rad2Deg;
    // s is the sine of the half angle and the length of the vector part. Near zero the axis is
    // undefined, so a fixed one is returned.
    float s = std::sqrt(1.0f - cw * cw);
    if (s < 1e-6f) {
        axis = Vec3::right;
    } else {
        axis = Vec3{q.x / s, q.y / s, q.z / s};
    }
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    float mag = forward.magnitude();
    if (mag < 1e-5f) return identity;
    Vec3 z = forward / mag;
    Vec3 x = Vec3::Cross(up, z);
    float xMag = x.magnitude();
    // up and forward are parallel here, or up is close to zero, so no sideways axis can be
    // derived.
    if (xMag < 1e-5f) return FromToRotation(Vec3::forward, z);
    x /= xMag;
    // y is rebuilt from z and x because up need not be perpendicular to forward. Both inputs are
    // perpendicular unit vectors, so y needs no normalising.
    Vec3 y = Vec3::Cross(z, x);
    return FromBasis(x, y, z);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized();
    Vec3 b = to.normalized();
    if (a == Vec3::zero || b == Vec3::zero) return identity;
    float d = Vec3::Dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity;
    // The general formula below divides by s, which goes to zero as the directions become
    // opposite.
    if (d <= -1.0f + 1e-6f) {
        // Half turn about an axis perpendicular to a, built from the
        // coordinate axis least aligned with it.
        Vec3 abs{std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
        Vec3 pick;
        if (abs.x < abs.y) {
            pick = abs.x < abs.z ? Vec3::right : Vec3::forward;
        } else {
            pick = abs.y < abs.z ? Vec3::up : Vec3::forward;
        }
        Vec3 axis = Vec3::Cross(pick, a).normalized();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    Vec3 c = Vec3::Cross(a, b);
    // d is the cosine of the angle, so s is twice the cosine of the half angle. For perpendicular
    // directions d = 0 and s = 1.414, which gives w = 0.707, a 90 degree turn.
    float s = std::sqrt((1.0f + d) * 2.0f);
    return Normalize({c.x / s, c.y / s, c.z / s, s * 0.5f});
}

Quat Quat::Inverse(Quat q) {
    float n = Dot(q, q);
    if (n < Mathf::Epsilon) return identity;
    // Dividing by the squared length makes q * Inverse(q) the identity even when q is not unit
    // length.
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quat Quat::Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) {
    float cosTheta = Dot(a, b);
    if (cosTheta < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    // sinTheta would be nearly zero for such close rotations, and over this small arc a normalised
    // linear blend is almost the same.
    if (cosTheta > 0.9995f) return LerpUnclamped(a, b, t);
    float theta = std::acos(Mathf::Min(cosTheta, 1.0f));
    float sinTheta = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / sinTheta;
    float wb = std::sin(t * theta) / sinTheta;
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quat Quat::Lerp(Quat a, Quat b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quat Quat::LerpUnclamped(Quat a, Quat b, float t) {
    // Flipping the weight of b has the same effect as negating b, which SlerpUnclamped does.
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    float wa = 1.0f - t;
    float wb = t * sign;
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

float Quat::Angle(Quat a, Quat b) {
    float dot = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
    // The dot product is the cosine of half the angle, hence the doubling: 0.7071 gives 90
    // degrees. Rotations less than about 0.16 degrees apart read as 0.
    return dot > 1.0f - 0.000001f ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quat Quat::Normalize(Quat q) {
    float mag = std::sqrt(Dot(q, q));
    // Epsilon is the smallest positive float, so it takes a length of zero to get identity.
    if (mag < Mathf::Epsilon) return identity;
    return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

Quat Quat::RotateTowards(Quat from, Quat to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // Arrives exactly, so callers may compare against the target.
    if (angle == 0.0f || maxDegreesDelta >= angle) return to;
    // angle is not zero at this point, so the division is defined. A limit of 30 over a gap of 90
    // gives t = 1/3; a negative limit gives a negative t, which is why the unclamped version is
    // used.
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

// Expands q * v * Inverse(q) for a unit q into two cross products, which is cheaper than two
// quaternion products.
Vec3 operator*(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = 2.0f * Vec3::Cross(u, v);
    return v + q.w * t + Vec3::Cross(u, t);
}

std::ostream& operator<<(std::ostream& os, Quat q) {
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace kp

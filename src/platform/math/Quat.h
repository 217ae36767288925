#pragma once

#include <iosfwd>

#include "platform/math/Vec3.h"

namespace kp {

// A rotation as a unit quaternion (x, y, z vector part, w scalar part).
//
// Conventions: left-handed space (x right, y up, z forward), angles in
// degrees. A positive angle turns clockwise as seen from the tip of the axis
// looking back at the origin: AngleAxis(90, up) * forward = right. Euler angles apply z first,
// then x, then y (q = qy * qx * qz), so Euler(0,90,0) * forward = right,
// Euler(90,0,0) * forward = down, Euler(0,0,90) * right = up.
struct Quat {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static const Quat identity;

    static Quat Euler(Vec3 degrees);
    static Quat Euler(float x, float y, float z);
    // The Euler angles in degrees, each in [0,360): Euler(-10,0,0) reads x = 350.
    // Near x = +-90 (gimbal lock) z reads 0 and y carries the whole turn.
    Vec3 eulerAngles() const;
    // axis need not be unit length; a (near) zero axis gives identity.
    static Quat AngleAxis(float degrees, Vec3 axis);
    // Angle in degrees [0,360] and unit axis of this rotation (axis is
    // right for identity).
    void ToAngleAxis(float& degrees, Vec3& axis) const;
    // Rotation whose forward (z) is along forward and whose up is as close to
    // up as possible. A zero forward gives identity; a forward parallel to up
    // gives the shortest turn from z to forward.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::up);
    // Shortest rotation turning direction from into direction to. Opposite
    // directions turn 180 degrees about an axis perpendicular to from.
    static Quat FromToRotation(Vec3 from, Vec3 to);
    static Quat Inverse(Quat q);

    // Spherical, along the shorter arc. t clamped to [0,1].
    static Quat Slerp(Quat a, Quat b, float t);
    static Quat SlerpUnclamped(Quat a, Quat b, float t);
    // Normalised linear blend along the shorter arc; t clamped to [0,1].
    static Quat Lerp(Quat a, Quat b, float t);
    static Quat LerpUnclamped(Quat a, Quat b, float t);
    // Angle in degrees [0,180] between two rotations; 0 when they are (nearly) equal.
    static float Angle(Quat a, Quat b);
    // The 4-component dot product.
    static constexpr float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Unit quaternion, or identity when the length is (near) zero.
    static Quat Normalize(Quat q);
    Quat normalized() const { return Normalize(*this); }
    // Turns from toward to by at most maxDegreesDelta (negative turns away);
    // returns to itself once within reach.
    static Quat RotateTowards(Quat from, Quat to, float maxDegreesDelta);
};

inline constexpr Quat Quat::identity{0.0f, 0.0f, 0.0f, 1.0f};

// a * b applies b first, then a.
constexpr Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by q (q is assumed unit length).
Vec3 operator*(Quat q, Vec3 v);

// Exact comparison of the four components; q and -q are the same rotation
// but compare unequal: use Quat::Angle for rotation equality.
constexpr bool operator==(Quat a, Quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
constexpr bool operator!=(Quat a, Quat b) { return !(a == b); }

std::ostream& operator<<(std::ostream& os, Quat q);

}  // namespace kp

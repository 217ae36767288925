#pragma once

#include <cassert>
#include <cmath>
#include <iosfwd>

#include "platform/math/Vec2.h"

namespace kp {

// A 3D vector of 32-bit floats in the engine's left-handed space:
// x right, y up, z forward.
struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x, float y, float z) : x(x), y(y), z(z) {}

    static const Vec3 zero;
    static const Vec3 one;
    static const Vec3 up;
    static const Vec3 down;
    static const Vec3 left;
    static const Vec3 right;
    static const Vec3 forward;
    static const Vec3 back;

    // Index 0, 1, 2 is x, y, z; other indices assert and read z.
    float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    float operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Unit length, or zero when the length is 1e-5 or less.
    Vec3 normalized() const;
    void Normalize() { *this = normalized(); }

    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Left-handed: Cross(right, up) = forward.
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vec3 a, Vec3 b);
    static Vec3 Lerp(Vec3 a, Vec3 b, float t);  // t clamped to [0,1]
    static constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // Treats a and b as directions with lengths: the direction turns along the
    // great circle while the length is lerped. t clamped to [0,1].
    static Vec3 Slerp(Vec3 a, Vec3 b, float t);
    static Vec3 SlerpUnclamped(Vec3 a, Vec3 b, float t);
    // Steps toward target by at most maxDistanceDelta units; never passes it.
    static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta);
    // Vector SmoothDamp: the Mathf::SmoothDamp spring applied to the whole
    // vector, maxSpeed capping the length of the change.
    static Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& currentVelocity, float smoothTime,
                           float maxSpeed, float deltaTime);
    // Zero when onNormal is (near) zero.
    static Vec3 Project(Vec3 vector, Vec3 onNormal);
    static Vec3 ProjectOnPlane(Vec3 vector, Vec3 planeNormal);
    static Vec3 Reflect(Vec3 inDirection, Vec3 inNormal);
    // Unsigned angle in degrees, [0,180]; 0 when either vector is (near) zero.
    static float Angle(Vec3 from, Vec3 to);
    // Angle in degrees, positive when turning from by that angle about axis
    // (Quat::AngleAxis) leads toward to: SignedAngle(forward, right, up) = 90.
    static float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
    static Vec3 ClampMagnitude(Vec3 v, float maxLength);
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vec3 Min(Vec3 a, Vec3 b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vec3 Max(Vec3 a, Vec3 b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
};

inline constexpr Vec3 Vec3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 Vec3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 Vec3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 Vec3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 Vec3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vec3 Vec3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 Vec3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 Vec3::back{0.0f, 0.0f, -1.0f};

constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator-(Vec3 v) { return {-v.x, -v.y, -v.z}; }
constexpr Vec3 operator*(Vec3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vec3 operator*(float s, Vec3 v) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vec3 operator/(Vec3 v, float s) { return {v.x / s, v.y / s, v.z / s}; }
// Exact comparison; compare computed values with a tolerance instead.
constexpr bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
constexpr bool operator!=(Vec3 a, Vec3 b) { return !(a == b); }

// Drops z.
constexpr Vec2 ToVec2(Vec3 v) { return {v.x, v.y}; }
constexpr Vec3 ToVec3(Vec2 v, float z = 0.0f) { return {v.x, v.y, z}; }

std::ostream& operator<<(std::ostream& os, Vec3 v);

}  // namespace kp

#pragma once

#include <cassert>
#include <cmath>
#include <iosfwd>

namespace kp {

// A 2D vector of 32-bit floats: screen and interface positions, sizes.
struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x, float y) : x(x), y(y) {}

    static const Vec2 zero;
    static const Vec2 one;
    static const Vec2 up;
    static const Vec2 down;
    static const Vec2 left;
    static const Vec2 right;

    // Index 0 is x, 1 is y; other indices assert and read y.
    float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Unit length, or zero when the length is 1e-5 or less.
    Vec2 normalized() const;
    void Normalize() { *this = normalized(); }

    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr Vec2& operator/=(float s) { x /= s; y /= s; return *this; }

    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b);
    static Vec2 Lerp(Vec2 a, Vec2 b, float t);  // t clamped to [0,1]
    static constexpr Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDistanceDelta);
    // Unsigned angle in degrees, [0,180]; 0 when either vector is (near) zero.
    static float Angle(Vec2 from, Vec2 to);
    // Signed angle in degrees, positive counter-clockwise.
    static float SignedAngle(Vec2 from, Vec2 to);
    static constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vec2 Min(Vec2 a, Vec2 b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}; }
    static constexpr Vec2 Max(Vec2 a, Vec2 b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }
    // The vector rotated 90 degrees counter-clockwise.
    static constexpr Vec2 Perpendicular(Vec2 v) { return {-v.y, v.x}; }
    static Vec2 ClampMagnitude(Vec2 v, float maxLength);
};

inline constexpr Vec2 Vec2::zero{0.0f, 0.0f};
inline constexpr Vec2 Vec2::one{1.0f, 1.0f};
inline constexpr Vec2 Vec2::up{0.0f, 1.0f};
inline constexpr Vec2 Vec2::down{0.0f, -1.0f};
inline constexpr Vec2 Vec2::left{-1.0f, 0.0f};
inline constexpr Vec2 Vec2::right{1.0f, 0.0f};

constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vec2 operator-(Vec2 v) { return {-v.x, -v.y}; }
constexpr Vec2 operator*(Vec2 v, float s) { return {v.x * s, v.y * s}; }
constexpr Vec2 operator*(float s, Vec2 v) { return {v.x * s, v.y * s}; }
constexpr Vec2 operator/(Vec2 v, float s) { return {v.x / s, v.y / s}; }
// Exact comparison; use Approximately-style checks for computed values.
constexpr bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(Vec2 a, Vec2 b) { return !(a == b); }

std::ostream& operator<<(std::ostream& os, Vec2 v);

}  // namespace kp

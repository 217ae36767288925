#pragma once

#include <cmath>
#include <limits>

// Scalar helpers in single precision. Angles are degrees unless a name says
// otherwise. The formulas follow the usual game-engine definitions exactly,
// because tuned gameplay numbers (damping, angle wrapping, rounding) depend on
// them bit for bit.
namespace kp::Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// Smallest positive (denormal) float, 1.401298e-45: a "nothing happened"
// threshold, not a tolerance.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

inline float Abs(float f) { return std::fabs(f); }
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }
inline int Min(int a, int b) { return a < b ? a : b; }
inline int Max(int a, int b) { return a > b ? a : b; }
inline float Sqrt(float f) { return std::sqrt(f); }
inline float Sin(float radians) { return std::sin(radians); }
inline float Cos(float radians) { return std::cos(radians); }
inline float Pow(float f, float p) { return std::pow(f, p); }
inline float Floor(float f) { return std::floor(f); }
inline float Ceil(float f) { return std::ceil(f); }
inline bool IsNaN(float f) { return std::isnan(f); }

// 1 for zero and positive values (zero counts as positive), -1 otherwise.
inline float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

inline float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
inline int Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
inline float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Where value lies between a and b, clamped to [0,1]; 0 when a == b.
inline float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

// t wrapped into [0, length]: Repeat(-1, 360) = 359. length must be > 0.
inline float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Goes 0 -> length -> 0 as t grows by 2*length.
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

// Shortest signed difference target - current in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}
// Lerp along the shorter way round; t clamped. The result is not wrapped.
inline float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

// Steps current toward target by at most maxDelta (negative maxDelta moves away).
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
float MoveTowardsAngle(float current, float target, float maxDelta);

// Equal within a relative 1e-6, with a floor of a few denormals near zero.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < Max(0.000001f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

// Critically damped spring toward target (a fast approximation of exp()).
// smoothTime: seconds to roughly reach the target (floored at 1e-4);
// maxSpeed: units per second cap on the change; deltaTime: this frame's step.
// currentVelocity is the caller's state, carried between calls.
// Never overshoots: landing past the target snaps to it and sets the velocity
// accordingly.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed, float deltaTime);
// SmoothDamp along the shorter way round, in degrees; the result is not wrapped.
float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                      float maxSpeed, float deltaTime);

// Nearest integer value, halves to even: Round(2.5) = 2, Round(3.5) = 4.
float Round(float f);
// Float to int conversions. Out-of-range values saturate; NaN gives 0.
int RoundToInt(float f);            // nearest, halves to even (-2.5 -> -2)
int RoundHalfAwayFromZero(float f); // 2.5 -> 3, -2.5 -> -3
int TruncToInt(float f);            // toward zero
int FloorToInt(float f);
int CeilToInt(float f);

}  // namespace kp::Mathf

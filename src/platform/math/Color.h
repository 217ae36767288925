/*
 * Defines a small colour value type whose arithmetic works on all four channels alike. Nothing
 * here clamps a channel, so sums and scaled colours may leave [0,1] and callers must clamp where
 * they need that range. The operators, the named constants and LerpUnclamped are constexpr, while
 * Lerp, the HSV conversions and stream output are defined out of line.
 */
#pragma once

#include <iosfwd>

namespace kp {

// Linear RGBA colour of 32-bit floats, nominally in [0,1] (not clamped).
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    // Opaque by default, so a default-constructed colour equals black, not clear.
    float a = 1;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1.0f) : r(r), g(g), b(b), a(a) {}

    // Only declared here, because Color is still incomplete inside its own body; the constexpr
    // definitions follow the struct.
    static const Color white;
    static const Color black;
    static const Color red;
    static const Color green;
    static const Color blue;
    static const Color clear;   // transparent black
    static const Color yellow;  // the engine's warm yellow (1, 0.922, 0.016), not (1,1,0)
    static const Color gray;    // 0.5 grey
    static const Color grey;
    static const Color cyan;
    static const Color magenta;

    static Color Lerp(Color a, Color b, float t);  // t clamped to [0,1]
    // A t outside [0,1] extrapolates: from 0.2 to 0.6, t = 2 gives 1.0. Alpha is blended like the
    // other channels.
    static constexpr Color LerpUnclamped(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    // Luminance-weighted grey value (0.299 r + 0.587 g + 0.114 b).
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    // Alpha takes no part in the maximum.
    constexpr float maxColorComponent() const {
        float m = r > g ? r : g;
        return m > b ? m : b;
    }
    // Hue, saturation and value, each in [0,1].
    static void RGBToHSV(Color rgb, float& h, float& s, float& v);
    // Hue wraps around, so 1.25 reads as 0.25; s and v are not clamped at the upper end. The
    // result is opaque.
    static Color HSVToRGB(float h, float s, float v);

    constexpr Color& operator+=(Color o) { r += o.r; g += o.g; b += o.b; a += o.a; return *this; }
    constexpr Color& operator-=(Color o) { r -= o.r; g -= o.g; b -= o.b; a -= o.a; return *this; }
    // Scaling includes alpha: halving an opaque colour also leaves it with alpha 0.5. Set a again
    // afterwards if only the brightness should change.
    constexpr Color& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }
    // There is no check for zero; with IEEE floats the channels then become infinite or NaN.
    constexpr Color& operator/=(float s) { r /= s; g /= s; b /= s; a /= s; return *this; }
};

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Color::yellow{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};

constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
// Component-wise product (tinting).
constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
constexpr Color operator*(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
constexpr Color operator*(float s, Color c) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
constexpr Color operator/(Color c, float s) { return {c.r / s, c.g / s, c.b / s, c.a / s}; }
// Exact float comparison without tolerance, so colours that differ only by rounding are unequal,
// and a NaN channel makes a colour unequal to itself.
constexpr bool operator==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
constexpr bool operator!=(Color x, Color y) { return !(x == y); }

std::ostream& operator<<(std::ostream& os, Color c);

}  // namespace kp

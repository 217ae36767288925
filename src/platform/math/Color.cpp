/*
 * Converts colours between RGB and HSV, blends them with a clamped factor and prints them. Alpha
 * is not part of HSV: RGBToHSV ignores it and HSVToRGB returns 1.
 */
#include "platform/math/Color.h"

#include <cmath>
#include <ostream>

#include "platform/math/Mathf.h"

namespace kp {

Color Color::Lerp(Color a, Color b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

void Color::RGBToHSV(Color rgb, float& h, float& s, float& v) {
    float max = rgb.maxColorComponent();
    float min = Mathf::Min(rgb.r, Mathf::Min(rgb.g, rgb.b));
    float delta = max - min;
    v = max;
    s = max > 0.0f ? delta / max : 0.0f;
    // Greys have no hue, and returning here avoids dividing by zero.
    if (delta <= 0.0f) {
        h = 0.0f;
        return;
    }
    float hue;
    if (max == rgb.r) {
        hue = (rgb.g - rgb.b) / delta;
    } else if (max == rgb.g) {
        hue = 2.0f + (rgb.b - rgb.r) / delta;
    } else {
        hue = 4.0f + (rgb.r - rgb.g) / delta;
    }
    hue /= 6.0f;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6 = -0.083, stored as
    // 0.917.
    if (hue < 0.0f) hue += 1.0f;
    h = hue;
}

Color Color::HSVToRGB(float h, float s, float v) {
    if (s <= 0.0f) return {v, v, v, 1.0f};
    float hh = Mathf::Repeat(h, 1.0f) * 6.0f;
    int sector = static_cast<int>(std::floor(hh));
    float f = hh - static_cast<float>(sector);
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    // Each sixth of the hue circle has its own channel order. Hue 0.5 at full s and v gives sector
    // 3, p = 0, q = 1, so (0, 1, 1).
    switch (sector % 6) {
        case 0: return {v, t, p, 1.0f};
        case 1: return {q, v, p, 1.0f};
        case 2: return {p, v, t, 1.0f};
        case 3: return {p, q, v, 1.0f};
        case 4: return {t, p, v, 1.0f};
        default: return {v, p, q, 1.0f};
    }
}

std::ostream& operator<<(std::ostream& os, Color c) {
    return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

}  // namespace kp

#pragma once

#include <vector>

#include "platform/math/Color.h"

namespace kp {

struct GradientColorKey {
    Color color;  // alpha ignored: alpha comes from the alpha keys
    float time = 0;  // [0,1]

    constexpr GradientColorKey() = default;
    constexpr GradientColorKey(Color color, float time) : color(color), time(time) {}
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;  // [0,1]

    constexpr GradientAlphaKey() = default;
    constexpr GradientAlphaKey(float alpha, float time) : alpha(alpha), time(time) {}
};

enum class GradientMode {
    Blend,  // linear between neighbouring keys
    Fixed,  // the value of the first key at or after t (steps)
};

// A colour ramp over [0,1] from up to MaxKeys colour keys and up to MaxKeys
// alpha keys, read independently and combined. Outside the keys' time span
// the end keys hold. A new gradient is opaque white.
class Gradient {
public:
    static constexpr int MaxKeys = 8;

    Gradient();
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

    // Keys are sorted by time (stable) and their times clamped to [0,1].
    // More than MaxKeys of a kind are bad data: a warning, and only the first
    // MaxKeys given are kept. An empty list reads as opaque white.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

    // t is clamped to [0,1].
    Color Evaluate(float t) const;

    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

    GradientMode mode = GradientMode::Blend;

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace kp

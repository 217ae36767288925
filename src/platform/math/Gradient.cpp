/*
 * Keeps colour keys and alpha keys in two separate lists and reads them at a time between 0 and 1.
 * SetKeys passes both lists through Prepare, which caps, clamps and sorts them. Sample depends on
 * that order for its binary search. Evaluate samples each list with the same mode and takes red,
 * green and blue from one and alpha from the other.
 */
#include "platform/math/Gradient.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/math/Mathf.h"

namespace kp {

namespace {

template <typename Key>
void Prepare(std::vector<Key>& keys, const char* kind) {
    if (keys.size() > static_cast<size_t>(Gradient::MaxKeys)) {
        LogWarning("Gradient: {} {} keys given, only the first {} are kept", keys.size(), kind,
                     Gradient::MaxKeys);
        // Cutting before the sort keeps the first keys in the caller's order, whatever their
        // times.
        keys.resize(Gradient::MaxKeys);
    }
    for (Key& k : keys) k.time = Mathf::Clamp01(k.time);
    // Keys with equal times stay in the given order, which allows a hard step: with A at 0, B and
    // C at 0.5 and D at 1, Sample returns B at 0.5 and blends from C to D after it.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Reads one channel set (colour or alpha) at t. value(key) gives the key's
// value; keys are sorted and non-empty.
template <typename Key, typename Value, typename Get>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Get value) {
    if (t <= keys.front().time) return value(keys.front());
    if (t >= keys.back().time) return value(keys.back());
    // First key at or after t; t lies strictly inside the span so it exists
    // and is not the first.
    auto right = std::lower_bound(keys.begin(), keys.end(), t, [](const Key& k, float v) { return k.time < v; });
    if (mode == GradientMode::Fixed || right->time == t) return value(*right);
    const Key& k0 = *(right - 1);
    const Key& k1 = *right;
    float span = k1.time - k0.time;
    // For keys at 0.2 and 0.6, t = 0.3 gives s = 0.25.
    float s = span > 0.0f ? (t - k0.time) / span : 1.0f;
    return value(k0) + (value(k1) - value(k0)) * s;
}

}  // namespace

Gradient::Gradient()
    : colorKeys_{{Color::white, 0.0f}, {Color::white, 1.0f}}, alphaKeys_{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
    Prepare(colorKeys_, "colour");
    Prepare(alphaKeys_, "alpha");
}

Color Gradient::Evaluate(float t) const {
    t = Mathf::Clamp01(t);
    Color rgb = Color::white;
    if (!colorKeys_.empty()) {
        rgb = Sample<GradientColorKey, Color>(colorKeys_, t, mode, [](const GradientColorKey& k) { return k.color; });
    }
    float alpha = 1.0f;
    if (!alphaKeys_.empty()) {
        alpha = Sample<GradientAlphaKey, float>(alphaKeys_, t, mode, [](const GradientAlphaKey& k) { return k.alpha; });
    }
    return {rgb.r, rgb.g, rgb.b, alpha};
}

}  // namespace kp

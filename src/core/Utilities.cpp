/*
 * Implements the game's shared helpers for rotation smoothing, curves, timestamps, gradients and
 * placing interface elements over world points. They keep no state between calls except the call
 * counter behind ShuffleSeed; smoothing velocity stays with the caller. Fade is the one that works
 * on after it returns, through a tween that calls LerpGradient on every update.
 */
#include "core/Utilities.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/math/Bezier.h"
#include "platform/math/CatmullRom.h"
#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/ValueTweens.h"
#include "platform/text/NumberText.h"
#include "platform/text/Strings.h"
#include "platform/text/WallClock.h"

namespace kp {

// The counter tells apart two calls that read the same clock value. Relaxed ordering is enough,
// since only the count itself has to be distinct and no other data is passed between threads.
uint64_t Utilities::ShuffleSeed() {
    static std::atomic<uint64_t> calls{0};
    auto now = std::chrono::high_resolution_clock::now().time_since_epoch();
    uint64_t ns = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    // Random::Seed scrambles the seed, so distinct inputs suffice; the
    // odd multiplier keeps count and clock from cancelling.
    return ns ^ (calls.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull);
}

Quat Utilities::QuaternionSmoothDamp(Quat rot, Quat target, Quat& deriv, float time, float deltaTime) {
    // Returns before deriv is touched, so a frame without a time step keeps the velocity for the
    // next one.
    if (deltaTime < Mathf::Epsilon) return rot;
    // q and -q are the same rotation, so the target's sign is flipped to the nearer one. From
    // (0,0,0,1) to (0,0,0,-1) the dot product is -1, the target becomes (0,0,0,1) and nothing
    // turns.
    float multi = Quat::Dot(rot, target) > 0.0f ? 1.0f : -1.0f;
    target = {target.x * multi, target.y * multi, target.z * multi, target.w * multi};

    const float inf = Mathf::Infinity;
    float rx = Mathf::SmoothDamp(rot.x, target.x, deriv.x, time, inf, deltaTime);
    float ry = Mathf::SmoothDamp(rot.y, target.y, deriv.y, time, inf, deltaTime);
    float rz = Mathf::SmoothDamp(rot.z, target.z, deriv.z, time, inf, deltaTime);
    float rw = Mathf::SmoothDamp(rot.w, target.w, deriv.w, time, inf, deltaTime);

    // Damping the four components separately leaves the unit sphere, so the result has to be
    // scaled back to length 1 to be a rotation.
    float mag = std::sqrt(rx * rx + ry * ry + rz * rz + rw * rw);
    // Only a rot of (near) zero length can land here; it is no rotation, so
    // keep it rather than divide by zero.
    if (mag <= 1e-5f) return rot;
    Quat result{rx / mag, ry / mag, rz / mag, rw / mag};

    // Drop the part of the velocity that points off the unit sphere.
    float along = Quat::Dot(deriv, result) / Quat::Dot(result, result);
    // With result (0,0,0,1) and deriv (0.2,0,0,0.1), along is 0.1 and deriv becomes (0.2,0,0,0).
    deriv = {deriv.x - result.x * along, deriv.y - result.y * along, deriv.z - result.z * along,
             deriv.w - result.w * along};
    return result;
}

Vec3 Utilities::GetQuadraticCoordinates(Vec3 p0, Vec3 c0, Vec3 p1, float t) { return QuadraticBezier(p0, c0, p1, t); }

Vec3 Utilities::GetCatmullRomPosition(float t, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
    return CatmullRomPoint(t, p0, p1, p2, p3);
}

double Utilities::GetTimestamp() { return UnixTimeSeconds(); }

// A timestamp ahead of the device's clock also gives a negative number of seconds.
float Utilities::SecondsPassedFromTimestamp(const std::string& _timestamp, NumberFormat format) {
    double stamp = 0;
    // The subtraction must happen in double: near 1.7 billion seconds neighbouring floats are 128
    // apart, so narrowing either value first would lose the difference.
    if (TryParseDouble(_timestamp, format, stamp)) return static_cast<float>(GetTimestamp() - stamp);
    std::string retried = Replace(_timestamp, ".", ",");
    if (TryParseDouble(retried, format, stamp)) return static_cast<float>(GetTimestamp() - stamp);
    return -1.0f;
}

bool Utilities::isVectorHasNaN(Vec3 vec) { return std::isnan(vec.x) || std::isnan(vec.y) || std::isnan(vec.z); }

bool Utilities::isVectorHasNaN(Vec2 vec) { return std::isnan(vec.x) || std::isnan(vec.y); }

// The parsed value is dropped. Text such as "1.5", or "3000000000", which exceeds 32 bits, counts
// as not numeric.
bool Utilities::IsNumeric(std::string_view s) {
    int value = 0;
    return TryParseInt32(s, value);
}

// Null is tested first because building a string_view from a null pointer is undefined.
bool Utilities::IsNumeric(const char* s) { return s != nullptr && IsNumeric(std::string_view(s)); }

std::string Utilities::ReturnIntegerSuffix(int number) {
    switch (number) {
        case 1: return "ST";
        case 2: return "ND";
        case 3: return "RD";
        default: return "TH";
    }
}

// noColor and noAlpha only leave out key times; colour and alpha are both still blended at the
// times that remain. Two gradients with 2 colour and 2 alpha keys each give 8 times, and so 8 keys
// of each kind are handed to SetKeys.
Gradient Utilities::LerpGradient(const Gradient& a, const Gradient& b, float t, bool noAlpha, bool noColor) {
    std::vector<float> times;
    if (!noColor) {
        for (const GradientColorKey& k : a.colorKeys()) times.push_back(k.time);
        for (const GradientColorKey& k : b.colorKeys()) times.push_back(k.time);
    }
    if (!noAlpha) {
        for (const GradientAlphaKey& k : a.alphaKeys()) times.push_back(k.time);
        for (const GradientAlphaKey& k : b.alphaKeys()) times.push_back(k.time);
    }
    std::vector<GradientColorKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;
    colorKeys.reserve(times.size());
    alphaKeys.reserve(times.size());
    for (float time : times) {
        Color c = Color::Lerp(a.Evaluate(time), b.Evaluate(time), t);
        colorKeys.emplace_back(c, time);
        alphaKeys.emplace_back(c.a, time);
    }
    Gradient result;
    result.SetKeys(std::move(colorKeys), std::move(alphaKeys));
    return result;
}

// Divides by the entries that were counted, not by the list's size: x positions 0 and 4 plus a
// null give 2. A list of nothing but nulls gives NaN like an empty one.
Vec3 Utilities::CalculateCenterPoint(const std::vector<SceneObject*>& targets) {
    Vec3 sum{};
    int count = 0;
    for (SceneObject* target : targets) {
        if (!target) continue;
        sum += target->transform()->position();
        ++count;
    }
    // 0/0 on purpose: an empty list has no centre.
    const float n = static_cast<float>(count);
    return {sum.x / n, sum.y / n, sum.z / n};
}

// Exact comparison works because the closest point to a point inside the collider is that point,
// returned unchanged.
bool Utilities::IsInsideCollider(const Collider* c, Vec3 point) {
    return c && c->ClosestPoint(point) == point;
}

// Both gradients are copied at the start, so each update blends from the original and not from the
// last frame's result: an alpha key of 0.8 is 0.4 at t = 0.5. The tween holds a bare pointer to
// ps, which is why it must be linked to it.
void Utilities::Fade(ParticleSystem* ps, float time) {
    if (!ps || !ps->engine()) return;
    const Gradient from = ps->colorOverLifetime.color;
    std::vector<GradientAlphaKey> clear = from.alphaKeys();
    for (GradientAlphaKey& key : clear) key.alpha = 0;
    const Gradient to(from.colorKeys(), clear);
    TweenValue(ps->engine()->tweens(), 0.0f, 1.0f, time,
               [ps, from, to](float t) { ps->colorOverLifetime.color = LerpGradient(from, to, t, false, false); })
        .SetLink(ps);
}

// The point is found in the root canvas's rectangle but set as a local position, so the element's
// parent has to share that rectangle's origin and scale. If any step fails, the element stays
// where it was.
void Utilities::AllignRectToWorldPoint(RectTransform* rectToAlign, Vec3 worldPos, const Camera* mainCamera) {
    if (!rectToAlign || !mainCamera) return;
    const Canvas* canvas = rectToAlign->GetComponentInParent<Canvas>(true);
    if (canvas) canvas = canvas->rootCanvas();
    const RectTransform* canvasRect = canvas ? canvas->GetComponent<RectTransform>() : nullptr;
    if (!canvasRect) return;
    const Vec3 screen = mainCamera->WorldToScreenPoint(worldPos);
    Vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvasRect, {screen.x, screen.y}, local)) return;
    rectToAlign->transform()->SetLocalPosition({local.x, local.y, 0});
}

// A null rect gives (0,0). Unlike AllignRectToWorldPoint this moves nothing; the caller applies
// the result.
Vec2 Utilities::GetAnchoredPositionFromWorldPoint(const RectTransform* rect, Vec3 worldPosition,
                                                  const Camera* uiCamera) {
    Vec2 local{};
    if (!rect) return local;
    const Vec2 screen = RectTransformUtility::WorldToScreenPoint(uiCamera, worldPosition);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screen, local);
    return local;
}

}  // namespace kp

/*
 * Turns one stream of 64-bit words into integers, floats, points and rotations. Seeding fills s_,
 * NextUInt64 advances it, and the other draws take their bits from its results. The number and
 * order of draws are part of the output: adding, dropping or swapping one changes what a seeded
 * run yields from there on.
 */
#include "platform/math/Random.h"

#include <cmath>

#include "platform/math/Mathf.h"

namespace kp {

namespace {

uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must stay within 1 to 63, since shifting a 64-bit value by 64 is undefined.
constexpr uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

constexpr uint32_t kMax24 = (1u << 24) - 1u;

}  // namespace

Random::Random(uint64_t seed) { Seed(seed); }

void Random::Seed(uint64_t seed) {
    uint64_t sm = seed;
    // Successive SplitMix64 outputs differ, so at most one word is zero; an all-zero state would
    // never leave zero.
    for (uint64_t& word : s_) word = SplitMix64(sm);
}

uint64_t Random::NextUInt64() {
    uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    // Taken before s_[1] changes below, because the update needs the old word.
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Random::Range(int min, int maxExclusive) {
    // An empty range returns without drawing, so the sequence does not advance.
    if (maxExclusive <= min) return min;
    // Widened first because the span can exceed int: INT_MIN to INT_MAX gives 4294967295.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - static_cast<int64_t>(min));
    // Rejection keeps the draw unbiased: accept only values below the
    // largest multiple of span.
    uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    uint64_t r;
    do {
        r = NextUInt64();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

float Random::Value() {
    uint32_t bits = static_cast<uint32_t>(NextUInt64() >> 40);
    return static_cast<float>(bits) / static_cast<float>(kMax24);
}

float Random::Value01Exclusive() {
    uint32_t bits = static_cast<uint32_t>(NextUInt64() >> 40);
    // The largest result is 16777215/16777216, which float holds exactly, so 1 is never returned.
    return static_cast<float>(bits) / static_cast<float>(1u << 24);
}

float Random::Range(float min, float max) {
    uint32_t bits = static_cast<uint32_t>(NextUInt64() >> 40);
    if (bits == kMax24) return max;
    double v = static_cast<double>(bits) / static_cast<double>(kMax24);
    float r = static_cast<float>(static_cast<double>(min) + (static_cast<double>(max) - min) * v);
    // Rounding to float must not step outside the ends.
    float lo = min < max ? min : max;
    float hi = min < max ? max : min;
    return Mathf::Clamp(r, lo, hi);
}

bool Random::Coin() { return (NextUInt64() >> 63) != 0; }

Vec2 Random::InsideUnitCircle() {
    // Area grows with the square of the radius, so the root stops points crowding the centre: 0.25
    // becomes radius 0.5.
    float r = std::sqrt(Value());
    float angle = Value01Exclusive() * 2.0f * Mathf::PI;
    return {r * std::cos(angle), r * std::sin(angle)};
}

Vec3 Random::InsideUnitSphere() {
    Vec3 dir = OnUnitSphere();
    float r = std::cbrt(Value());
    return dir * r;
}

Vec3 Random::OnUnitSphere() {
    // Equal bands of z cover equal areas of a sphere, so uniform z and angle give a uniform
    // surface point.
    float z = Range(-1.0f, 1.0f);
    float angle = Value01Exclusive() * 2.0f * Mathf::PI;
    float r = std::sqrt(Mathf::Max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

Quat Random::RandomRotation() {
    // Shoemake's uniform unit quaternion.
    float u1 = Value();
    float u2 = Value01Exclusive() * 2.0f * Mathf::PI;
    float u3 = Value01Exclusive() * 2.0f * Mathf::PI;
    float a = std::sqrt(1.0f - u1);
    float b = std::sqrt(u1);
    return Quat::Normalize({a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)});
}

}  // namespace kp

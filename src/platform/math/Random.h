#pragma once

#include <cstdint>

#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace kp {

// A seedable pseudo-random source: xoshiro256** (Blackman and Vigna) with
// its state filled from the seed by splitmix64. Fast, 2^256 - 1 period, and
// the same seed gives the same sequence on every platform (no std
// distributions, whose output differs between standard libraries).
//
// Not thread-safe; the engine owns one and hands it to whoever draws, so that
// a seeded run is reproducible. There is deliberately no global instance.
class Random {
public:
    explicit Random(uint64_t seed);
    void Seed(uint64_t seed);

    // 64 uniformly random bits.
    uint64_t NextUInt64();

    // Uniform integer in [min, maxExclusive); min when maxExclusive <= min.
    int Range(int min, int maxExclusive);
    // Uniform float in [min, max], both ends reachable (min when equal; the
    // ends may come in either order).
    float Range(float min, float max);
    // Uniform in [0,1], both ends inclusive.
    float Value();
    bool Coin();

    // Uniform over the disc / ball of radius 1 (boundary included).
    Vec2 InsideUnitCircle();
    Vec3 InsideUnitSphere();
    // Uniform over the sphere surface: a unit vector.
    Vec3 OnUnitSphere();
    // Uniformly distributed rotation.
    Quat RandomRotation();

private:
    // Uniform in [0,1), 24 bits.
    float Value01Exclusive();

    uint64_t s_[4];
};

}  // namespace kp

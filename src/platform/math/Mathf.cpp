/*
 * Holds the longer scalar helpers: angle stepping, spring damping and rounding. The angle versions
 * first use DeltaAngle to restate the target as the equivalent angle nearest to current, then hand
 * over to the plain scalar version. The conversions to int round in double and finish in
 * ToIntSaturated.
 */
#include "platform/math/Mathf.h"

namespace kp::Mathf {

namespace {

// Saturating conversion of an already integral value.
int ToIntSaturated(double integral) {
    if (std::isnan(integral)) return 0;
    // Casting a double outside the int range is undefined behaviour, so both limits are tested
    // before the cast.
    if (integral >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (integral <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(integral);
}

double RoundHalfEven(double f) {
    double floor = std::floor(f);
    double diff = f - floor;
    if (diff > 0.5) return floor + 1.0;
    if (diff < 0.5) return floor;
    // An exact half goes to the even neighbour: -2.5 has floor -3, which is odd, so the result is
    // -2.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

}  // namespace

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // From 350 towards 10 with maxDelta 5, delta is 20 and the step gives 355. The result is not
    // wrapped.
    return MoveTowards(current, current + delta, maxDelta);
}

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float maxSpeed, float deltaTime) {
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;

    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // Once change is capped, the spring chases this nearer point: maxSpeed 10 and smoothTime 0.5
    // limit the distance to 5.
    target = current - change;

    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;

    // Tests against the saved target, since target may have been moved by the cap.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        currentVelocity = (output - originalTo) / deltaTime;
    }
    return output;
}

float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                      float maxSpeed, float deltaTime) {
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Round(float f) {
    if (!std::isfinite(f)) return f;
    return static_cast<float>(RoundHalfEven(f));
}

int RoundToInt(float f) { return std::isfinite(f) ? ToIntSaturated(RoundHalfEven(f)) : ToIntSaturated(f); }

int RoundHalfAwayFromZero(float f) { return ToIntSaturated(std::round(static_cast<double>(f))); }

int TruncToInt(float f) { return ToIntSaturated(std::trunc(static_cast<double>(f))); }

int FloorToInt(float f) { return ToIntSaturated(std::floor(static_cast<double>(f))); }

int CeilToInt(float f) { return ToIntSaturated(std::ceil(static_cast<double>(f))); }

}  // namespace kp::Mathf

/*
 * Supplies predicates that receive the source text of their three arguments and then the values,
 * which is the form EXPECT_PRED_FORMAT3 calls. A match returns at once, and the message is built
 * only for a failure. Rotations are compared through the dot product, the other types component by
 * component against an absolute tolerance.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

// Tolerant comparisons of the math value types for tests, with readable
// failure messages.
namespace kp::testing {

// Each axis is checked alone: with a tolerance of 0.1, an offset of 0.05 on all three passes
// although the distance is about 0.087. A NaN component fails, since comparisons with NaN are
// false.
inline ::testing::AssertionResult Vec3Near(const char* ae, const char* be, const char*, Vec3 a, Vec3 b, float tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    std::ostringstream os;
    os << ae << " = " << a << " differs from " << be << " = " << b << " by more than " << tol;
    return ::testing::AssertionFailure() << os.str();
}

inline ::testing::AssertionResult Vec2Near(const char* ae, const char* be, const char*, Vec2 a, Vec2 b, float tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
    std::ostringstream os;
    os << ae << " = " << a << " differs from " << be << " = " << b << " by more than " << tol;
    return ::testing::AssertionFailure() << os.str();
}

// Component-wise: q and -q differ here.
inline ::testing::AssertionResult QuatNear(const char* ae, const char* be, const char*, Quat a, Quat b, float tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
        std::fabs(a.w - b.w) <= tol)
        return ::testing::AssertionSuccess();
    std::ostringstream os;
    os << ae << " = " << a << " differs from " << be << " = " << b << " by more than " << tol;
    return ::testing::AssertionFailure() << os.str();
}

// Same rotation: q and -q match.
inline ::testing::AssertionResult SameRotation(const char* ae, const char* be, const char*, Quat a, Quat b,
                                               float tol) {
    // The absolute value folds q and -q together. Both inputs must have unit length; longer ones
    // can push the dot product above 1 and pass whatever the angle.
    float dot = std::fabs(Quat::Dot(a, b));
    // The dot product is the cosine of half the angle between the rotations, so tol is not an
    // angle: 1e-6 allows about 0.0028 radians.
    if (1.0f - dot <= tol) return ::testing::AssertionSuccess();
    std::ostringstream os;
    os << ae << " = " << a << " is not the rotation " << be << " = " << b << " (|dot| = " << dot << ")";
    return ::testing::AssertionFailure() << os.str();
}

// Alpha counts like the other channels, so colours that differ only in opacity do not match.
inline ::testing::AssertionResult ColorNear(const char* ae, const char* be, const char*, Color a, Color b,
                                            float tol) {
    if (std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol &&
        std::fabs(a.a - b.a) <= tol)
        return ::testing::AssertionSuccess();
    std::ostringstream os;
    os << ae << " = " << a << " differs from " << be << " = " << b << " by more than " << tol;
    return ::testing::AssertionFailure() << os.str();
}

}  // namespace kp::testing

// The leading :: lets the macros work from any namespace. Inside kp, a plain testing:: finds
// kp::testing once this header is included, so GoogleTest's own names need ::testing there.
#define EXPECT_VEC3_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(::kp::testing::Vec3Near, a, b, tol)
#define EXPECT_VEC2_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(::kp::testing::Vec2Near, a, b, tol)
#define EXPECT_QUAT_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(::kp::testing::QuatNear, a, b, tol)
#define EXPECT_SAME_ROTATION(a, b, tol) EXPECT_PRED_FORMAT3(::kp::testing::SameRotation, a, b, tol)
#define EXPECT_COLOR_NEAR(a, b, tol) EXPECT_PRED_FORMAT3(::kp::testing::ColorNear, a, b, tol)

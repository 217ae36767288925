/*
 * Pins scalar helpers for rounding, wrapping, angles, interpolation, comparison and spring
 * smoothing, with the edge cases where plain float code gives other answers. Tables hold inputs
 * beside hand-derived results, so a changed rule shows up as a specific row. The smoothing tests
 * differ from the rest in carrying state: the velocity is passed by reference and must survive
 * from one step to the next.
 */
#include "platform/math/Mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace kp {
namespace {

// One input with its expected result under each of five rounding rules.
struct RoundCase {
    float value;
    int nearestEven;
    int awayFromZero;
    int trunc;
    int floor;
    int ceil;
};

TEST(MathfRounding, HalvesAndNeighboursFollowEachRule) {
    // The value -2.5 separates the rules: nearest even gives -2, away from zero -3, truncation -2,
    // floor -3 and ceiling -2. The last row is the float just inside -0.5; subtracting 0.5 and
    // truncating would round the sum to -1 first and give the wrong integer.
    const RoundCase cases[] = {
        {-2.5f, -2, -3, -2, -3, -2}, {-1.5f, -2, -2, -1, -2, -1}, {-0.5f, 0, -1, 0, -1, 0},
        {0.5f, 0, 1, 0, 0, 1},       {1.5f, 2, 2, 1, 1, 2},       {2.5f, 2, 3, 2, 2, 3},
        {3.5f, 4, 4, 3, 3, 4},       {2.4f, 2, 2, 2, 2, 3},       {2.6f, 3, 3, 2, 2, 3},
        {-2.6f, -3, -3, -2, -3, -2}, {0.0f, 0, 0, 0, 0, 0},       {-0.49999997f, 0, 0, 0, -1, 0},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.nearestEven);
        // The expected integer becomes +0, which compares equal to a result of -0.
        EXPECT_EQ(Mathf::Round(c.value), static_cast<float>(c.nearestEven));
        EXPECT_EQ(Mathf::RoundHalfAwayFromZero(c.value), c.awayFromZero);
        EXPECT_EQ(Mathf::TruncToInt(c.value), c.trunc);
        EXPECT_EQ(Mathf::FloorToInt(c.value), c.floor);
        EXPECT_EQ(Mathf::CeilToInt(c.value), c.ceil);
    }
}

TEST(MathfRounding, OutOfRangeSaturatesAndNaNGivesZero) {
    // 3e9 exceeds INT_MAX, and a plain cast of such a float to int is undefined behaviour, so the
    // range has to be checked before converting.
    EXPECT_EQ(Mathf::RoundToInt(3e9f), INT_MAX);
    EXPECT_EQ(Mathf::RoundToInt(-3e9f), INT_MIN);
    EXPECT_EQ(Mathf::FloorToInt(Mathf::Infinity), INT_MAX);
    EXPECT_EQ(Mathf::CeilToInt(Mathf::NegativeInfinity), INT_MIN);
    EXPECT_EQ(Mathf::TruncToInt(std::nanf("")), 0);
    EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), 0);
    // Large even and odd whole floats stay exact.
    EXPECT_EQ(Mathf::RoundToInt(16777216.0f), 16777216);
    // At this size floats are 1 apart, so adding 0.5 before flooring would round to 8388610.
    EXPECT_EQ(Mathf::RoundToInt(8388609.0f), 8388609);
}

TEST(MathfWrapping, RepeatEdges) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0f, 360.0f), 359.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(360.0f, 360.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-360.0f, 360.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(720.5f, 360.0f), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(7.5f, 2.5f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-0.25f, 1.0f), 0.75f);
    // In single precision a tiny negative value wraps to the length itself.
    EXPECT_EQ(Mathf::Repeat(-1e-7f, 360.0f), 360.0f);
}

TEST(MathfWrapping, PingPongGoesUpAndBack) {
    EXPECT_FLOAT_EQ(Mathf::PingPong(0.5f, 2.0f), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(2.0f, 2.0f), 2.0f);
    // The full cycle is twice the length: 3 is one past the turn at 2, so it comes back to 1.
    EXPECT_FLOAT_EQ(Mathf::PingPong(3.0f, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(4.0f, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(5.0f, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(-1.0f, 2.0f), 1.0f);
}

TEST(MathfAngles, DeltaAngleTakesTheShorterWay) {
    struct Case {
        float current, target, delta;
    };
    // Results lie above -180 and up to 180 inclusive. From 10 to 350 is 340, read as -20; an exact
    // half turn is +180 whichever way it is asked for, and 181 becomes -179.
    const Case cases[] = {
        {10, 350, -20}, {350, 10, 20},   {0, 180, 180}, {0, -180, 180}, {0, 540, 180},
        {1080, 0, 0},   {0, 181, -179}, {-90, 90, 180}, {45, 45, 0},     {0, 179.5f, 179.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.current, c.target), c.delta);
    }
}

TEST(MathfAngles, LerpAndMoveTowardsAngleCrossZero) {
    // The result is not wrapped: the short way is +20, so halfway is 350 + 10 = 360, and a clamped
    // t of 1 gives 370.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 2.0f), 370.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    // The remaining 20 degrees fit within the step, so the target comes back as given, 10 and not
    // 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(10.0f, 350.0f, 5.0f), 5.0f);
}

TEST(MathfInterpolation, LerpClampsAndInverseLerpGuardsEqualEnds) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(0.0f, 10.0f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0.0f, 10.0f, 2.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0.0f, 10.0f, 2.0f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 0.0f), 0.0f);
    // A descending range works too: (12.5 - 20) / (10 - 20) = 0.75.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(20.0f, 10.0f, 12.5f), 0.75f);
    // Equal ends would otherwise divide 0 by 0.
    EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
}

TEST(MathfMisc, MoveTowardsSignClampApproximately) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 20.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    // A negative step moves away from the target.
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, -3.0f), -3.0f);

    // Zero counts as positive, and so does -0, which compares equal to it.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-2.0f), -1.0f);

    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-1.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);

    // The tolerance grows with the values: a gap of 0.0001 fails at 1, while 0.5 passes at a
    // million. Close to zero it shrinks so far that 1e-30 still differs from 0.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));

    EXPECT_EQ(Mathf::Epsilon, 1.401298e-45f);
    EXPECT_TRUE(Mathf::IsNaN(std::nanf("")));
    EXPECT_FALSE(Mathf::IsNaN(Mathf::Infinity));
}

// Expected values worked out by hand from the spring formula:
// omega = 2 / smoothTime, x = omega dt, exp = 1 / (1 + x + 0.48 x^2 + 0.235 x^3).
TEST(MathfSmoothDamp, FirstStepsMatchTheFormula) {
    float velocity = 0.0f;
    float value = 0.0f;
    const float expected[][2] = {
        {0.17263406f, 3.2757886f}, {0.61055765f, 5.3653956f}, {1.2120490f, 6.5909633f}};
    for (const auto& step : expected) {
        // The first step has omega = 2 and x = 0.2, so exp = 0.818947. The value is 10 + (-10 - 2)
        // * 0.818947 = 0.17263, and the velocity 4 * 0.818947 = 3.27579 feeds the next step.
        value = Mathf::SmoothDamp(value, 10.0f, velocity, 1.0f, Mathf::Infinity, 0.1f);
        EXPECT_NEAR(value, step[0], 1e-5f);
        EXPECT_NEAR(velocity, step[1], 1e-4f);
    }
}

TEST(MathfSmoothDamp, MaxSpeedLimitsTheChange) {
    float velocity = 0.0f;
    float value = 0.0f;
    const float expected[][2] = {
        {0.034526812f, 0.65515773f}, {0.12270758f, 1.0843894f}, {0.24604015f, 1.3656038f}};
    for (const auto& step : expected) {
        // The distance acted on is capped at maxSpeed * smoothTime = 2 instead of 10, so the first
        // step is a fifth of the unlimited one.
        value = Mathf::SmoothDamp(value, 10.0f, velocity, 1.0f, 2.0f, 0.1f);
        EXPECT_NEAR(value, step[0], 1e-5f);
        EXPECT_NEAR(velocity, step[1], 1e-4f);
    }
}

TEST(MathfSmoothDamp, NeverOvershoots) {
    // A large velocity would carry 9.99 past 10: it lands on 10 and stops.
    float velocity = 100.0f;
    // Without the stop the formula would give about 18.18.
    EXPECT_EQ(Mathf::SmoothDamp(9.99f, 10.0f, velocity, 1.0f, Mathf::Infinity, 0.1f), 10.0f);
    EXPECT_EQ(velocity, 0.0f);

    // From below and from above, many steps never cross the target.
    for (float start : {-5.0f, 25.0f}) {
        float v = 0.0f;
        float x = start;
        // Ten seconds at 60 steps a second, over thirty smoothing times, which leaves ample time
        // to settle.
        for (int i = 0; i < 600; ++i) {
            x = Mathf::SmoothDamp(x, 10.0f, v, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
            if (start < 10.0f) {
                ASSERT_LE(x, 10.0f);
            } else {
                ASSERT_GE(x, 10.0f);
            }
        }
        EXPECT_NEAR(x, 10.0f, 1e-4f);
    }
}

TEST(MathfSmoothDamp, AtTargetStaysPut) {
    float velocity = 0.0f;
    // Resting on the target is compared exactly, so rounding may not start a slow drift.
    EXPECT_EQ(Mathf::SmoothDamp(3.0f, 3.0f, velocity, 0.5f, Mathf::Infinity, 0.02f), 3.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(MathfSmoothDamp, AngleTakesTheShortWayUnwrapped) {
    float velocity = 0.0f;
    float angle = Mathf::SmoothDampAngle(350.0f, 10.0f, velocity, 0.5f, Mathf::Infinity, 0.1f);
    // Heads up through 360 toward 370 instead of down toward 10.
    EXPECT_NEAR(angle, 351.23123f, 1e-3f);
    // The target acts as 350 + 20 = 370, and the positive velocity confirms the upward turn.
    EXPECT_NEAR(velocity, 21.450021f, 1e-3f);
}

}  // namespace
}  // namespace kp

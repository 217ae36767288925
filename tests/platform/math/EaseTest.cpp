/*
 * Pins the easing curves by fixed ends, sampled values and the symmetries between related curves,
 * then checks that names and enum values convert both ways. The tests share one hand-written list
 * of curves, and a separate table groups the In, Out and InOut forms. Exact samples catch a wrong
 * constant, while the symmetry checks carry that confidence over to curves and inputs that have no
 * sample.
 */
#include "platform/math/Ease.h"

#include <gtest/gtest.h>

#include <string>

namespace kp {
namespace {

// Linear plus ten families of three. A new curve has to be added here by hand, or the endpoint and
// name tests pass it by.
constexpr Ease kAll[] = {
    Ease::Linear,     Ease::InSine,     Ease::OutSine,      Ease::InOutSine,  Ease::InQuad,    Ease::OutQuad,
    Ease::InOutQuad,  Ease::InCubic,    Ease::OutCubic,     Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,
    Ease::InOutQuart, Ease::InQuint,    Ease::OutQuint,     Ease::InOutQuint, Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo,  Ease::InCirc,     Ease::OutCirc,      Ease::InOutCirc,  Ease::InElastic, Ease::OutElastic,
    Ease::InOutElastic, Ease::InBack,   Ease::OutBack,      Ease::InOutBack,  Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (Ease e : kAll) {
        SCOPED_TRACE(std::string(EaseName(e)));
        // Exponential curves need their ends treated exactly: 2^(10t - 10) at t = 0 is about
        // 0.00098, far outside this tolerance.
        EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-6f);
        // Outside [0,1] the input is clamped.
        EXPECT_EQ(Evaluate(e, -1.0f), Evaluate(e, 0.0f));
        EXPECT_EQ(Evaluate(e, 2.0f), Evaluate(e, 1.0f));
    }
}

TEST(Ease, Midpoints) {
    struct Case {
        Ease ease;
        float t, value;
    };
    // Each value follows from the curve's formula. InSine at 0.5 is 1 - cos(45 degrees) = 0.2929,
    // and InCirc is 1 - sqrt(1 - 0.25) = 0.1340. The InOut rows use 0.25 or 0.75, since at 0.5
    // those curves pass through 0.5 whatever their shape.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},   {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},   {Ease::InCirc, 0.5f, 0.13397460f},
        {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InOutBack, 0.25f, -0.0996818f}, {Ease::InOutElastic, 0.25f, 0.0119694f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.value, 1e-5f);
    }
}

// Each Out curve is its In curve turned half round, and each InOut curve is
// point-symmetric about (0.5, 0.5): together these pin every formula's shape.
TEST(Ease, FamiliesAreConsistent) {
    struct Family {
        Ease in, out, inOut;
    };
    // Linear is absent because it has no In, Out and InOut forms.
    const Family families[] = {
        {Ease::InSine, Ease::OutSine, Ease::InOutSine},       {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
        {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},    {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
        {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},       {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
        {Ease::InBack, Ease::OutBack, Ease::InOutBack},       {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(std::string(EaseName(f.in)));
        EXPECT_NEAR(Evaluate(f.inOut, 0.5f), 0.5f, 1e-5f);
        // Step 10 is exactly 0.5, so the half-speed check further down also reaches the end of the
        // In curve.
        for (int i = 0; i <= 20; ++i) {
            float t = i / 20.0f;
            // For the quadratic family at t = 0.25: 1 - 0.75^2 = 0.4375, which is OutQuad there.
            EXPECT_NEAR(Evaluate(f.out, t), 1.0f - Evaluate(f.in, 1.0f - t), 2e-5f) << "t = " << t;
            EXPECT_NEAR(Evaluate(f.inOut, t) + Evaluate(f.inOut, 1.0f - t), 1.0f, 2e-5f) << "t = " << t;
            // The first half of InOut is In at double speed, halved; not so
            // for elastic and back, whose InOut has its own period/overshoot.
            if (t <= 0.5f && f.in != Ease::InElastic && f.in != Ease::InBack) {
                EXPECT_NEAR(Evaluate(f.inOut, t), 0.5f * Evaluate(f.in, 2.0f * t), 2e-5f) << "t = " << t;
            }
        }
    }
}

TEST(Ease, BackAndElasticLeaveTheUnitRange) {
    // Only the input is clamped. Clamping the result as well would flatten these overshoots:
    // OutElastic at 0.15 is about 1.354.
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.15f), 1.0f);
    for (int i = 0; i <= 50; ++i) {
        float t = i / 50.0f;
        // Bounce curves, unlike back and elastic, stay inside the range; the slack at the top
        // allows for rounding where the curve touches 1.
        EXPECT_GE(Evaluate(Ease::OutBounce, t), 0.0f);
        EXPECT_LE(Evaluate(Ease::OutBounce, t), 1.0f + 1e-6f);
    }
}

TEST(Ease, NamesRoundTripAndParseIgnoresCase) {
    for (Ease e : kAll) {
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(TryParseEase(EaseName(e), parsed)) << EaseName(e);
        EXPECT_EQ(parsed, e);
    }
    Ease e = Ease::Linear;
    EXPECT_TRUE(TryParseEase("inoutquad", e));
    EXPECT_EQ(e, Ease::InOutQuad);
    EXPECT_EQ(EaseName(Ease::OutBounce), "OutBounce");
    // The whole string has to match: unknown names, trailing letters and a leading space are
    // refused, with no trimming.
    for (const char* bad : {"", "Flash", "InOutFlash", "InQuadX", " InQuad", "Unset"}) {
        // A failed parse must leave the caller's value alone, so callers can preset a default.
        Ease untouched = Ease::OutBack;
        EXPECT_FALSE(TryParseEase(bad, untouched)) << bad;
        EXPECT_EQ(untouched, Ease::OutBack);
    }
}

}  // namespace
}  // namespace kp

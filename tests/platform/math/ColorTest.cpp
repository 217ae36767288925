/*
 * Checks Color arithmetic, interpolation, named constants and HSV conversion against values worked
 * out by hand. The HSV test also feeds RGBToHSV's results back into HSVToRGB, so the two
 * conversions must agree on scale and order.
 */
#include "platform/math/Color.h"

#include <gtest/gtest.h>

#include "platform/math/ApproxMatchers.h"

namespace kp {
namespace {

TEST(Color, OperatorsAndLerp) {
    Color a{0.2f, 0.4f, 0.6f, 1.0f};
    Color b{1.0f, 0.0f, 0.5f, 0.0f};
    // Components may leave 0..1: red gives 0.2 + 1.0 = 1.2 here and 0.2 - 1.0 = -0.8 below.
    EXPECT_COLOR_NEAR(a + b, Color(1.2f, 0.4f, 1.1f, 1.0f), 1e-6f);
    EXPECT_COLOR_NEAR(a - b, Color(-0.8f, 0.4f, 0.1f, 1.0f), 1e-6f);
    EXPECT_COLOR_NEAR(a * b, Color(0.2f, 0.0f, 0.3f, 0.0f), 1e-6f);
    EXPECT_COLOR_NEAR(a * 2.0f, Color(0.4f, 0.8f, 1.2f, 2.0f), 1e-6f);
    EXPECT_COLOR_NEAR(0.5f * a, a / 2.0f, 1e-6f);
    EXPECT_COLOR_NEAR(Color::Lerp(a, b, 0.5f), Color(0.6f, 0.2f, 0.55f, 0.5f), 1e-6f);
    EXPECT_EQ(Color::Lerp(a, b, 4.0f), b);
    EXPECT_EQ(Color::Lerp(a, b, -1.0f), a);
    // Red, green and blue run from 0 to 1, so t = 2 gives 2; alpha is 1 at both ends and stays 1.
    EXPECT_COLOR_NEAR(Color::LerpUnclamped(Color::black, Color::white, 2.0f), Color(2, 2, 2, 1), 1e-6f);
    EXPECT_EQ(Color(1, 0, 0), Color::red);
    EXPECT_NE(Color::clear, Color::black);
    EXPECT_FLOAT_EQ(Color::white.grayscale(), 1.0f);
}

TEST(Color, ConstantsFollowTheEngine) {
    EXPECT_EQ(Color::clear, Color(0, 0, 0, 0));
    EXPECT_EQ(Color::gray, Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color::yellow.r, 1.0f);
    EXPECT_NEAR(Color::yellow.g, 0.92156863f, 1e-6f);
    EXPECT_NEAR(Color::yellow.b, 0.015686275f, 1e-6f);
    EXPECT_EQ(Color().a, 1.0f);
}

TEST(Color, HSVRoundTrip) {
    float h, s, v;
    Color::RGBToHSV(Color::red, h, s, v);
    EXPECT_FLOAT_EQ(h, 0.0f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(v, 1.0f);
    // Hue is a fraction of a full turn: green, at 120 degrees, is 1/3.
    EXPECT_COLOR_NEAR(Color::HSVToRGB(1.0f / 3.0f, 1, 1), Color::green, 1e-5f);
    EXPECT_COLOR_NEAR(Color::HSVToRGB(0, 0, 0.25f), Color(0.25f, 0.25f, 0.25f), 1e-6f);
    const Color samples[] = {{0.1f, 0.7f, 0.3f}, {0.9f, 0.2f, 0.6f}, {0.3f, 0.3f, 0.8f}};
    for (Color c : samples) {
        Color::RGBToHSV(c, h, s, v);
        EXPECT_COLOR_NEAR(Color::HSVToRGB(h, s, v), c, 1e-5f);
    }
}

}  // namespace
}  // namespace kp

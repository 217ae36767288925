/*
 * Checks that a gradient evaluates its colour keys and alpha keys as two separate tracks and joins
 * them into one colour. Construction and SetKeys share the same key format, while the mode decides
 * whether Evaluate blends or steps. The remaining tests cover key clean-up: sorting, clamped
 * times, missing alpha keys and the limit on their number.
 */
#include "platform/math/Gradient.h"

#include <gtest/gtest.h>

#include "platform/log/LogCapture.h"
#include "platform/math/ApproxMatchers.h"

namespace kp {
namespace {

constexpr float kTol = 1e-6f;

class RedToBlueFading : public ::testing::Test {
protected:
    Gradient gradient{{{Color::red, 0.0f}, {Color::blue, 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}}};
};

TEST_F(RedToBlueFading, BlendsColourAndAlphaIndependently) {
    EXPECT_COLOR_NEAR(gradient.Evaluate(0.0f), Color(1, 0, 0, 1), kTol);
    EXPECT_COLOR_NEAR(gradient.Evaluate(0.5f), Color(0.5f, 0, 0.5f, 0.5f), kTol);
    EXPECT_COLOR_NEAR(gradient.Evaluate(0.25f), Color(0.75f, 0, 0.25f, 0.75f), kTol);
    EXPECT_COLOR_NEAR(gradient.Evaluate(1.0f), Color(0, 0, 1, 0), kTol);
}

TEST_F(RedToBlueFading, TimeIsClamped) {
    EXPECT_EQ(gradient.Evaluate(-3.0f), gradient.Evaluate(0.0f));
    EXPECT_EQ(gradient.Evaluate(7.0f), gradient.Evaluate(1.0f));
}

TEST_F(RedToBlueFading, FixedModeSteps) {
    // Replaces both tracks; the single alpha key then holds 1 over the whole range.
    gradient.SetKeys({{Color::red, 0.0f}, {Color::green, 0.6f}, {Color::blue, 1.0f}}, {{1.0f, 0.0f}});
    gradient.mode = GradientMode::Fixed;
    EXPECT_COLOR_NEAR(gradient.Evaluate(0.0f), Color::red, kTol);
    // Fixed mode takes the colour of the next key at or after the time: 0.3 and 0.6 both give
    // green, and 0.61 already gives blue.
    EXPECT_COLOR_NEAR(gradient.Evaluate(0.3f), Color::green, kTol);
    EXPECT_COLOR_NEAR(gradient.Evaluate(0.6f), Color::green, kTol);
    EXPECT_COLOR_NEAR(gradient.Evaluate(0.61f), Color::blue, kTol);
}

TEST(Gradient, DefaultIsOpaqueWhite) {
    Gradient g;
    EXPECT_EQ(g.Evaluate(0.3f), Color::white);
    EXPECT_EQ(g.colorKeys().size(), 2u);
    EXPECT_EQ(g.alphaKeys().size(), 2u);
}

TEST(Gradient, EndKeysHoldOutsideTheirSpan) {
    Gradient g{{{Color::red, 0.2f}, {Color::green, 0.8f}}, {{0.5f, 0.4f}}};
    EXPECT_COLOR_NEAR(g.Evaluate(0.1f), Color(1, 0, 0, 0.5f), kTol);
    // Halfway between the keys: (0.5 - 0.2) / (0.8 - 0.2) = 0.5.
    EXPECT_COLOR_NEAR(g.Evaluate(0.5f), Color(0.5f, 0.5f, 0, 0.5f), kTol);
    EXPECT_COLOR_NEAR(g.Evaluate(0.9f), Color(0, 1, 0, 0.5f), kTol);
}

TEST(Gradient, KeysAreSortedAndTheirTimesClamped) {
    // Times 1.5 and -1 clamp to 1 and 0, and sorting puts red first.
    Gradient g{{{Color::blue, 1.5f}, {Color::red, -1.0f}}, {}};
    ASSERT_EQ(g.colorKeys().size(), 2u);
    EXPECT_EQ(g.colorKeys()[0].time, 0.0f);
    EXPECT_EQ(g.colorKeys()[1].time, 1.0f);
    EXPECT_COLOR_NEAR(g.Evaluate(0.5f), Color(0.5f, 0, 0.5f, 1), kTol);  // no alpha keys: opaque
}

TEST(Gradient, TooManyKeysWarnOnceAndKeepTheFirstEight) {
    std::vector<GradientColorKey> colors;
    for (int i = 0; i < 10; ++i) colors.emplace_back(Color(i / 10.0f, 0, 0), i / 10.0f);
    // Must exist before the gradient, whose constructor raises the warning.
    LogCapture log(LogCapture::Console::Silence);
    Gradient g{colors, {{1.0f, 0.0f}}};
    EXPECT_EQ(log.Count(LogLevel::Warning, {"Gradient", "10", "colour"}), 1u);
    ASSERT_EQ(g.colorKeys().size(), static_cast<size_t>(Gradient::MaxKeys));
    // Keys 0 to 7 survive, so the last time is 0.7 and its colour holds from there on.
    EXPECT_FLOAT_EQ(g.colorKeys().back().time, 0.7f);
    EXPECT_COLOR_NEAR(g.Evaluate(0.95f), Color(0.7f, 0, 0, 1), kTol);
}

}  // namespace
}  // namespace kp

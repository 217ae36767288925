/*
 * Checks a set of stateless helpers against values worked out by hand: shuffling, spring smoothing
 * of quaternions, curves, timestamps, text and vector checks, and gradient blending. The shuffle
 * is tested both with its own seed and with a given random source, which makes a run repeatable.
 * The quaternion tests share a velocity that the helper reads and writes back at each step, so a
 * sequence of calls has to pass the same variable on. The gradient tests share two gradients that
 * differ in alpha alone.
 */
#include "core/Utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "platform/math/ApproxMatchers.h"
#include "platform/text/NumberText.h"

namespace kp {
namespace {

// Ascending values from 0 to n - 1 without repeats, so a shuffled list that is sorted again must
// equal a fresh Iota(n). n must not be negative, because the cast to size_t would turn it into a
// huge size.
std::vector<int> Iota(int n) {
    std::vector<int> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    return v;
}

TEST(UtilitiesShuffle, EmptyAndSingleListsStayAsTheyAre) {
    std::vector<int> empty;
    Utilities::Shuffle(empty);
    EXPECT_TRUE(empty.empty());
    std::vector<std::string> one{"only"};
    Utilities::Shuffle(one);
    EXPECT_EQ(one, std::vector<std::string>{"only"});
}

TEST(UtilitiesShuffle, KeepsEveryElement) {
    std::vector<int> list = Iota(50);
    Utilities::Shuffle(list);
    // A fair shuffle returns the starting order once in 50! tries, so an unchanged list here means
    // that nothing was shuffled.
    EXPECT_NE(list, Iota(50));
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, Iota(50));

    // A fixed-size array has to work as well as a vector; sorting shows that no letter was lost or
    // doubled.
    std::array<char, 5> letters{'a', 'b', 'c', 'd', 'e'};
    Utilities::Shuffle(letters);
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(letters, (std::array<char, 5>{'a', 'b', 'c', 'd', 'e'}));
}

TEST(UtilitiesShuffle, BackToBackShufflesDiffer) {
    // Two shuffles in the same clock tick must not share a seed (a shared
    // seed gives the same order): 20 elements make a chance repeat negligible.
    for (int i = 0; i < 50; ++i) {
        std::vector<int> a = Iota(20);
        std::vector<int> b = Iota(20);
        Utilities::Shuffle(a);
        Utilities::Shuffle(b);
        ASSERT_NE(a, b) << "round " << i;
    }
    // Checks the seed directly, since two different seeds are what keeps the shuffles above apart.
    EXPECT_NE(Utilities::ShuffleSeed(), Utilities::ShuffleSeed());
}

TEST(UtilitiesShuffle, EveryOrderIsEquallyLikely) {
    // Off-by-one draws or a swap with any index bias some orders; 6 orders
    // of 3 elements each expect 10000 of 60000 shuffles.
    Random random(2024);
    // The fixed seed gives the same counts on each run, so the limits below cannot fail now and
    // then by chance.
    std::map<std::vector<int>, int> counts;
    for (int i = 0; i < 60000; ++i) {
        std::vector<int> list{0, 1, 2};
        Utilities::Shuffle(list, random);
        ++counts[list];
    }
    // An order that never came up has no entry in the map, so the loop below would not notice it.
    ASSERT_EQ(counts.size(), 6u);
    // Swapping each position with any index gives 27 equally likely draws for 6 orders, so an
    // order gets 4 or 5 of them: about 8889 or 11111 of 60000, both outside the limits. A fair
    // shuffle strays by about 91 (one standard deviation), far less than the 500 allowed.
    for (const auto& [order, count] : counts) {
        EXPECT_GT(count, 9500);
        EXPECT_LT(count, 10500);
    }
}

TEST(UtilitiesShuffle, AGivenSourceMakesItReproducible) {
    // Two sources with one seed deliver the same draws, so equal lists must end in equal orders.
    Random a(9), b(9);
    std::vector<int> x = Iota(30), y = Iota(30);
    Utilities::Shuffle(x, a);
    Utilities::Shuffle(y, b);
    EXPECT_EQ(x, y);
}

class QuaternionSmoothDampTest : public ::testing::Test {
protected:
    // The spring's velocity, changed in place by each call. The fixture is built anew for each
    // test, so it starts at rest.
    Quat deriv{0, 0, 0, 0};
};

TEST_F(QuaternionSmoothDampTest, TowardTheNegatedRotationDoesNotMove) {
    Quat rot = Quat::Euler(20, 40, 60);
    // A quaternion and its negation are the same rotation. The helper has to bring the target to
    // the near sign first; springing straight at the negated numbers would set the rotation moving
    // although it is already there.
    Quat negated{-rot.x, -rot.y, -rot.z, -rot.w};
    Quat result = Utilities::QuaternionSmoothDamp(rot, negated, deriv, 0.2f, 1.0f / 60.0f);
    EXPECT_QUAT_NEAR(result, rot, 1e-6f);
    EXPECT_QUAT_NEAR(deriv, Quat(0, 0, 0, 0), 1e-6f);
}

TEST_F(QuaternionSmoothDampTest, NoTimeStepReturnsTheRotationUnchanged) {
    // A velocity other than zero shows that a zero step neither advances nor clears it.
    deriv = {0.1f, 0.2f, 0.3f, 0.4f};
    Quat rot = Quat::Euler(0, 30, 0);
    EXPECT_EQ(Utilities::QuaternionSmoothDamp(rot, Quat::identity, deriv, 0.2f, 0.0f), rot);
    EXPECT_EQ(deriv, Quat(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST_F(QuaternionSmoothDampTest, FirstStepMatchesTheSpringPerComponent) {
    // From identity toward a 90 degree yaw (y = w = 0.7071068), smoothing
    // time 1 s, step 0.1 s: each component springs as the scalar formula
    // gives, then the 4-vector is renormalised and the velocity made tangent.
    Quat result = Utilities::QuaternionSmoothDamp(Quat::identity, Quat::Euler(0, 90, 0), deriv, 1.0f, 0.1f);
    // Before renormalising, the spring gives y = 0.012207 and w = 0.994944, a vector of length
    // 0.995019; dividing by that length gives the values expected here.
    EXPECT_QUAT_NEAR(result, Quat(0, 0.012268185f, 0, 0.99992474f), 1e-6f);
    // The raw velocity is y = 0.231635 and w = -0.095945. Its part along the result, about
    // -0.0931, is taken out, which moves y slightly up and w close to zero.
    EXPECT_QUAT_NEAR(deriv, Quat(0, 0.23277536f, 0, -0.0028559461f), 1e-5f);
    EXPECT_NEAR(Quat::Dot(deriv, result), 0.0f, 1e-6f);
}

TEST_F(QuaternionSmoothDampTest, ConvergesAlongTheShorterArc) {
    Quat rot = Quat::identity;
    // Given as its negation: the same rotation on the far side of the sphere.
    Quat target = Quat::Euler(0, 120, 30);
    target = {-target.x, -target.y, -target.z, -target.w};
    float previous = Quat::Angle(rot, target);
    // 120 steps of 1/60 s make 2 s, more than 13 smoothing times, which is ample for the spring to
    // settle.
    for (int i = 0; i < 120; ++i) {
        rot = Utilities::QuaternionSmoothDamp(rot, target, deriv, 0.15f, 1.0f / 60.0f);
        // The result feeds the next step, so an error in its length or a velocity pointing off the
        // sphere would build up over the loop.
        ASSERT_NEAR(Quat::Dot(rot, rot), 1.0f, 1e-5f);
        ASSERT_NEAR(Quat::Dot(deriv, rot), 0.0f, 1e-4f);
        float angle = Quat::Angle(rot, target);
        // The angle may never grow, which rules out both the long way round and an overshoot; the
        // small allowance is for float rounding.
        ASSERT_LE(angle, previous + 1e-3f) << "step " << i;
        previous = angle;
    }
    EXPECT_LT(previous, 0.5f);
}

TEST(UtilitiesCurves, QuadraticAndCatmullRom) {
    Vec3 p0{0, 0, 0}, c0{2, 4, 0}, p1{4, 0, 2};
    EXPECT_EQ(Utilities::GetQuadraticCoordinates(p0, c0, p1, 0.0f), p0);
    EXPECT_EQ(Utilities::GetQuadraticCoordinates(p0, c0, p1, 1.0f), p1);
    // At t = 0.5 the weights are 0.25, 0.5 and 0.25, so y is 0.5 * 4 = 2 and z is 0.25 * 2 = 0.5.
    EXPECT_VEC3_NEAR(Utilities::GetQuadraticCoordinates(p0, c0, p1, 0.5f), Vec3(2, 2, 0.5f), 1e-6f);
    // Not clamped: t = -1 weighs 4 p0 - 4 c0 + p1.
    EXPECT_VEC3_NEAR(Utilities::GetQuadraticCoordinates(p0, c0, p1, -1.0f), Vec3(-4, -16, 2), 1e-5f);

    // The curve runs from b to c, while a and d only shape its slopes. At t = 0.5 it is (9b + 9c -
    // a - d) / 16, so x is (9 + 18 - 3) / 16 = 1.5.
    Vec3 a{0, 0, 0}, b{1, 0, 0}, c{2, 1, 0}, d{3, 1, 0};
    EXPECT_VEC3_NEAR(Utilities::GetCatmullRomPosition(0.0f, a, b, c, d), b, 1e-6f);
    EXPECT_VEC3_NEAR(Utilities::GetCatmullRomPosition(1.0f, a, b, c, d), c, 1e-6f);
    // Symmetric control points put the middle halfway.
    EXPECT_VEC3_NEAR(Utilities::GetCatmullRomPosition(0.5f, a, b, c, d), Vec3(1.5f, 0.5f, 0), 1e-6f);
}

TEST(UtilitiesTimestamps, TimestampIsUnixSecondsWithFraction) {
    double stamp = Utilities::GetTimestamp();
    EXPECT_GT(stamp, 1.6e9);  // after 2020
    // A stamp in milliseconds would be about a thousand times larger and miss this limit.
    EXPECT_LT(stamp, 4.1e9);
    EXPECT_NEAR(Utilities::SecondsPassedFromTimestamp(ToText(stamp)), 0.0f, 1.0f);
}

TEST(UtilitiesTimestamps, SecondsPassedReadsEitherSeparatorOnACommaDevice) {
    const NumberFormat dot = NumberFormat::Invariant();
    const NumberFormat comma = NumberFormat::DecimalComma();
    // The tolerances below cover the time that passes between the calls. The last check floors
    // this stamp, which can add almost a second, so it allows 1.5.
    double past = Utilities::GetTimestamp() - 100.25;

    // A dot device reading its own text.
    EXPECT_NEAR(Utilities::SecondsPassedFromTimestamp(ToText(past, dot), dot), 100.25f, 1.0f);
    // A comma device reading its own text, and a dot text written elsewhere.
    EXPECT_NEAR(Utilities::SecondsPassedFromTimestamp(ToText(past, comma), comma), 100.25f, 1.0f);
    EXPECT_NEAR(Utilities::SecondsPassedFromTimestamp(ToText(past, dot), comma), 100.25f, 1.0f);
    // The retry only turns "." into ",": a dot device cannot read a comma text.
    EXPECT_EQ(Utilities::SecondsPassedFromTimestamp(ToText(past, comma), dot), -1.0f);
    // Whole-second stamps carry no separator and read anywhere.
    EXPECT_NEAR(Utilities::SecondsPassedFromTimestamp(ToText(std::floor(past), dot), comma), 100.25f, 1.5f);
}

TEST(UtilitiesTimestamps, JunkReadsMinusOne) {
    // The whole text has to be a number: a leading space or a trailing letter spoils it. The comma
    // format is tried too, so that its retry cannot turn a refused text such as "1.2.3" into an
    // accepted one.
    for (const char* junk : {"", "abc", "12:30", "1.2.3", "1,2,3", " 1712345678", "1712345678s", "NaN?"}) {
        EXPECT_EQ(Utilities::SecondsPassedFromTimestamp(junk), -1.0f) << '"' << junk << '"';
        EXPECT_EQ(Utilities::SecondsPassedFromTimestamp(junk, NumberFormat::DecimalComma()), -1.0f) << junk;
    }
}

TEST(UtilitiesChecks, VectorsWithNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(Utilities::isVectorHasNaN(Vec3(1, 2, 3)));
    EXPECT_FALSE(Utilities::isVectorHasNaN(Vec3(inf, -inf, 0)));
    // One bad component at a time, so a check that leaves out an axis fails.
    EXPECT_TRUE(Utilities::isVectorHasNaN(Vec3(nan, 0, 0)));
    EXPECT_TRUE(Utilities::isVectorHasNaN(Vec3(0, nan, 0)));
    EXPECT_TRUE(Utilities::isVectorHasNaN(Vec3(0, 0, nan)));
    EXPECT_FALSE(Utilities::isVectorHasNaN(Vec2(inf, 0)));
    EXPECT_TRUE(Utilities::isVectorHasNaN(Vec2(nan, 0)));
    EXPECT_TRUE(Utilities::isVectorHasNaN(Vec2(0, nan)));
}

TEST(UtilitiesChecks, IsNumericMeansA32BitInteger) {
    const char* missing = nullptr;
    EXPECT_FALSE(Utilities::IsNumeric(missing));
    for (const char* yes : {"0", "12", "-5", "+7", "2147483647", "-2147483648"})
        EXPECT_TRUE(Utilities::IsNumeric(yes)) << yes;
    // 2147483648 is one above the largest 32-bit value and must be refused, not wrapped round.
    for (const char* no : {"", "1.5", "abc", "12a", "2147483648", "-", " 3"})
        EXPECT_FALSE(Utilities::IsNumeric(no)) << no;
    EXPECT_TRUE(Utilities::IsNumeric(std::string("42")));
}

TEST(UtilitiesChecks, IntegerSuffix) {
    const std::pair<int, const char*> cases[] = {{1, "ST"},  {2, "ND"},  {3, "RD"},  {4, "TH"}, {11, "TH"},
                                                 {12, "TH"}, {13, "TH"}, {21, "TH"}, {22, "TH"}, {0, "TH"},
                                                 {-1, "TH"}, {101, "TH"}};
    for (const auto& [number, suffix] : cases) EXPECT_EQ(Utilities::ReturnIntegerSuffix(number), suffix) << number;
}

class LerpGradientTest : public ::testing::Test {
protected:
    // Both gradients run from red to blue, so a blend of the two can change nothing but the alpha.
    Gradient opaque{{{Color::red, 0.0f}, {Color::blue, 1.0f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}}};
    Gradient faded{{{Color::red, 0.0f}, {Color::blue, 1.0f}}, {{0.0f, 0.0f}, {0.0f, 1.0f}}};
};

TEST_F(LerpGradientTest, FadingHalfWay) {
    Gradient g = Utilities::LerpGradient(opaque, faded, 0.5f, false, false);
    // Colour times of both, then alpha times of both: 8 keys, duplicates kept.
    EXPECT_EQ(g.colorKeys().size(), 8u);
    EXPECT_EQ(g.alphaKeys().size(), 8u);
    EXPECT_COLOR_NEAR(g.Evaluate(0.0f), Color(1, 0, 0, 0.5f), 1e-6f);
    // Halfway in time the colour is half red and half blue, and the blend of 0.5 puts alpha
    // between 1 and 0.
    EXPECT_COLOR_NEAR(g.Evaluate(0.5f), Color(0.5f, 0, 0.5f, 0.5f), 1e-6f);
    EXPECT_COLOR_NEAR(g.Evaluate(1.0f), Color(0, 0, 1, 0.5f), 1e-6f);
}

TEST_F(LerpGradientTest, EndsReproduceEitherGradient) {
    // 0.3 lies between the keys, so the interpolation is compared as well as the key values.
    for (float time : {0.0f, 0.3f, 1.0f}) {
        EXPECT_COLOR_NEAR(Utilities::LerpGradient(opaque, faded, 0.0f, false, false).Evaluate(time),
                          opaque.Evaluate(time), 1e-6f);
        EXPECT_COLOR_NEAR(Utilities::LerpGradient(opaque, faded, 1.0f, false, false).Evaluate(time),
                          faded.Evaluate(time), 1e-6f);
    }
}

TEST_F(LerpGradientTest, FlagsChooseWhichKeyTimesAreUsed) {
    Gradient threeColors{{{Color::red, 0.0f}, {Color::green, 0.5f}, {Color::blue, 1.0f}}, {{0.0f, 0.25f}}};
    Gradient colorOnly = Utilities::LerpGradient(opaque, threeColors, 1.0f, true, false);
    // Colour times alone give 2 + 3 = 5 samples. Each sampled time yields a colour key and an
    // alpha key, hence 5 of both.
    ASSERT_EQ(colorOnly.colorKeys().size(), 5u);
    EXPECT_EQ(colorOnly.alphaKeys().size(), 5u);
    EXPECT_COLOR_NEAR(colorOnly.Evaluate(0.5f), Color(0, 1, 0, 0), 1e-6f);

    Gradient alphaOnly = Utilities::LerpGradient(opaque, threeColors, 1.0f, false, true);
    // Alpha times alone give 2 + 1 = 3 samples, and the middle colour key at 0.25 shows that the
    // keys end up sorted by time and not in the order gathered (0, 1, 0.25).
    ASSERT_EQ(alphaOnly.colorKeys().size(), 3u);
    EXPECT_FLOAT_EQ(alphaOnly.colorKeys()[1].time, 0.25f);
    // Only the alpha key times were sampled: 0.5 lies between samples at 0.25 and 1.
    EXPECT_COLOR_NEAR(alphaOnly.Evaluate(0.25f), threeColors.Evaluate(0.25f), 1e-6f);
}

}  // namespace
}  // namespace kp

/*
 * Checks curve evaluation and key editing against values worked out by hand. Between two keys the
 * curve is a cubic that takes the left key's outTangent and the right key's inTangent; outside the
 * keys it clamps, loops or runs back and forth by wrap mode. Keys are kept sorted by time and no
 * two share a time, so editing calls may place a key elsewhere than asked or refuse it.
 */
#include "platform/math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kp {
namespace {

TEST(AnimationCurve, EmptyAndSingleKey) {
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(empty.length(), 0);
    // The fields are time, value, inTangent and outTangent. With a single key the slopes of 5 have
    // no effect.
    AnimationCurve one{Keyframe{2.0f, 7.0f, 5.0f, 5.0f}};
    for (float t : {-10.0f, 2.0f, 3.0f, 100.0f}) EXPECT_EQ(one.Evaluate(t), 7.0f);
}

TEST(AnimationCurve, LinearFactoryAndClampOutsideTheKeys) {
    AnimationCurve line = AnimationCurve::Linear(1.0f, 0.0f, 3.0f, 10.0f);
    ASSERT_EQ(line.length(), 2);
    // The slope is (10 - 0) / (3 - 1) = 5 at both ends, so time 1.5 gives 0.5 * 5 = 2.5.
    EXPECT_FLOAT_EQ(line[0].outTangent, 5.0f);
    EXPECT_FLOAT_EQ(line[1].inTangent, 5.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(1.5f), 2.5f);
    EXPECT_FLOAT_EQ(line.Evaluate(2.0f), 5.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(2.9f), 9.5f);
    EXPECT_EQ(line.Evaluate(0.0f), 0.0f);
    EXPECT_EQ(line.Evaluate(99.0f), 10.0f);
    // Equal times make a single key.
    AnimationCurve point = AnimationCurve::Linear(1.0f, 4.0f, 1.0f, 9.0f);
    EXPECT_EQ(point.length(), 1);
    EXPECT_EQ(point.Evaluate(5.0f), 4.0f);
    EXPECT_EQ(AnimationCurve::Constant(0.0f, 1.0f, 3.0f).Evaluate(0.37f), 3.0f);
}

TEST(AnimationCurve, HermiteSegmentsUseTangentsScaledByTheSpan) {
    // Flat ends: the smoothstep 3s^2 - 2s^3.
    AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    // 3 * 0.0625 - 2 * 0.015625 = 0.1875 - 0.03125.
    EXPECT_FLOAT_EQ(ease.Evaluate(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.75f), 0.84375f);

    // Span 2, slopes 2 out of the first key and -1 into the second; at
    // s = 0.25: h10 * 2 * 2 + h01 * 1 + h11 * 2 * -1 = 0.5625 + 0.15625 + 0.09375.
    AnimationCurve shaped{Keyframe{0.0f, 0.0f, 0.0f, 2.0f}, Keyframe{2.0f, 1.0f, -1.0f, 0.0f}};
    // Tangents are slopes per unit of time, hence the factor 2 for the span. Without it the result
    // would be 0.484375.
    EXPECT_FLOAT_EQ(shaped.Evaluate(0.5f), 0.8125f);
    EXPECT_FLOAT_EQ(shaped.Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(shaped.Evaluate(2.0f), 1.0f);
}

TEST(AnimationCurve, SeveralSegmentsPassThroughEveryKey) {
    // Given out of order on purpose; the constructor has to sort them.
    AnimationCurve curve{Keyframe{2.0f, 5.0f}, Keyframe{0.0f, 1.0f}, Keyframe{1.0f, -3.0f}};
    ASSERT_EQ(curve.length(), 3);
    EXPECT_EQ(curve[0].time, 0.0f);
    EXPECT_EQ(curve[2].time, 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), -3.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 5.0f);
    // Zero tangents: the second segment is a smoothstep from -3 to 5.
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 1.0f);
}

TEST(AnimationCurve, InfiniteTangentHoldsTheLeftValue) {
    const float inf = std::numeric_limits<float>::infinity();
    // Put into the cubic, the infinite slope would give no finite value, so such a segment needs a
    // case of its own.
    AnimationCurve step{Keyframe{0.0f, 2.0f, 0.0f, inf}, Keyframe{1.0f, 8.0f}};
    EXPECT_EQ(step.Evaluate(0.99f), 2.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 8.0f);
}

TEST(AnimationCurve, WrapModesRepeatOutsideTheRange) {
    AnimationCurve loop = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    loop.postWrapMode = CurveWrapMode::Loop;
    EXPECT_NEAR(loop.Evaluate(1.25f), 0.25f, 1e-6f);
    EXPECT_EQ(loop.Evaluate(-0.5f), 0.0f);  // pre-wrap still clamps
    loop.preWrapMode = CurveWrapMode::PingPong;
    // Mirrored at time 0, so -0.25 reads 0.25, where Loop would read 0.75.
    EXPECT_NEAR(loop.Evaluate(-0.25f), 0.25f, 1e-6f);
    loop.postWrapMode = CurveWrapMode::PingPong;
    EXPECT_NEAR(loop.Evaluate(1.25f), 0.75f, 1e-6f);
}

TEST(AnimationCurve, EditingKeys) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(1.0f, 10.0f), 0);
    // The result is the index after sorting: this key goes in front and moves the first one to
    // index 1.
    EXPECT_EQ(curve.AddKey(0.0f, 0.0f), 0);
    EXPECT_EQ(curve.AddKey(0.5f, 3.0f), 1);
    // The time is taken, so nothing is added and the old value 3 stays.
    EXPECT_EQ(curve.AddKey(0.5f, 99.0f), -1);
    EXPECT_EQ(curve.length(), 3);
    EXPECT_EQ(curve[1].value, 3.0f);

    // The new time puts the key last, so its index changes from 1 to 2; callers must go on with
    // the returned index.
    EXPECT_EQ(curve.MoveKey(1, Keyframe{2.0f, 4.0f}), 2);
    EXPECT_EQ(curve[2].time, 2.0f);
    // Moving onto another key's time keeps the old time.
    EXPECT_EQ(curve.MoveKey(2, Keyframe{1.0f, 6.0f}), 2);
    EXPECT_EQ(curve[2].time, 2.0f);
    EXPECT_EQ(curve[2].value, 6.0f);

    curve.RemoveKey(0);
    EXPECT_EQ(curve.length(), 2);
    EXPECT_EQ(curve[0].time, 1.0f);

    // The later key at time 3 is dropped and the key at time 1 moves to the front.
    curve.SetKeys({Keyframe{3.0f, 1.0f}, Keyframe{3.0f, 2.0f}, Keyframe{1.0f, 0.0f}});
    ASSERT_EQ(curve.length(), 2);
    EXPECT_EQ(curve[1].value, 1.0f);  // the first of the keys sharing a time
}

}  // namespace
}  // namespace kp

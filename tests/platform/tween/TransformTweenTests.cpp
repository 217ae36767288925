/*
 * Checks the tweens that move, scale, turn, jump, punch, shake or lead a Transform along a path. A
 * test sets a start pose, creates the tween and advances the manager, then compares the pose
 * within a small tolerance. Where a claim concerns the whole course and not one moment, such as a
 * peak or the closest approach to a point, the pose is sampled after each of many small steps and
 * the extremes are kept. Tables of factories and modes let one test body cover several kinds of
 * tween.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "platform/tween/TransformTweens.h"

namespace kp {
namespace {

class TransformTweenTest : public TweenFixture {
 protected:
  // Runs `seconds` in `frames` equal steps, reading `sample` after each.
  template <class F>
  void Sample(float seconds, int frames, F&& sample) {
    // For 1 s, counts such as 512 or 1024 give a step that is exact in binary, so the last step
    // lands right on the tween's end.
    const float step = seconds / static_cast<float>(frames);
    for (int i = 0; i < frames; ++i) {
      // Steps through Update alone, without LateUpdate, so a tween in one of the late update modes
      // would stand still here.
      tweens.Update(step, step);
      sample();
    }
  }
};

// --- Move and scale. ---

TEST_F(TransformTweenTest, MoveWorksInWorldOrParentSpace) {
  Transform& parent = MakeTransform("Parent");
  parent.SetPosition(Vec3(10, 0, 0));
  Transform& a = *engine.scene().CreateObject("A", &parent)->transform();
  Transform& b = *engine.scene().CreateObject("B", &parent)->transform();
  TweenMove(tweens, a, Vec3(12, 0, 0), 1);
  TweenLocalMove(tweens, b, Vec3(1, 0, 0), 1);
  Run(1);
  // Under a parent at x = 10, the world target 12 is 2 in local space, and the local target 1 is
  // 11 in the world.
  EXPECT_TRUE(Near(a.localPosition(), Vec3(2, 0, 0)));
  EXPECT_TRUE(Near(b.position(), Vec3(11, 0, 0)));
}

TEST_F(TransformTweenTest, SingleAxisMovesLeaveTheOtherAxesToOthers) {
  Transform& t = MakeTransform();
  t.SetPosition(Vec3(0, 0, 5));
  TweenMoveX(tweens, t, 4, 1).SetEase(Ease::Linear);
  TweenMoveY(tweens, t, 8, 2).SetEase(Ease::Linear);
  Run(1);
  // Both tweens run on one transform, and neither may write back a stale copy of the other's axis:
  // x has arrived at 4, y is halfway to 8, and z keeps its 5.
  EXPECT_TRUE(Near(t.position(), Vec3(4, 4, 5)));
  Run(1);
  EXPECT_TRUE(Near(t.position(), Vec3(4, 8, 5)));
}

TEST_F(TransformTweenTest, IncrementalRelativeMovesCarryOnFromEachLoopsEnd) {
  Transform& t = MakeTransform();
  TweenLocalMove(tweens, t, Vec3(1, 0, 0), 1).SetRelative().SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
  Run(1.5f);
  // One finished loop of 1 plus half of the next; each loop starts from the end of the one before.
  EXPECT_TRUE(Near(t.localPosition(), Vec3(1.5f, 0, 0)));
  Run(1.5f);
  EXPECT_TRUE(Near(t.localPosition(), Vec3(3, 0, 0)));
}

struct ScaleCase {
  // Becomes part of the test's name through the generator at the end of the table, so it has to be
  // unique there and free of spaces and punctuation.
  const char* name;
  std::function<Tween(TweenManager&, Transform&)> make;
  Vec3 immediately, atHalf, atEnd;  // from a start scale of (1, 1, 1)
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class TransformScale : public TransformTweenTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(TransformScale, ReachesItsEnd) {
  Transform& t = MakeTransform();
  GetParam().make(tweens, t).SetEase(Ease::Linear);
  // Read before any update. Of the three cases only From has written by now, putting the scale at
  // zero.
  EXPECT_TRUE(Near(t.localScale(), GetParam().immediately));
  Run(0.5f);
  EXPECT_TRUE(Near(t.localScale(), GetParam().atHalf));
  Run(0.5f);
  EXPECT_TRUE(Near(t.localScale(), GetParam().atEnd));
}

// The plain numbers 3 and 0 stand for all three axes. Relative adds (1, 0, 2) to the start scale,
// so y stays at 1, and From plays from the given 0 back to the scale found at creation.
INSTANTIATE_TEST_SUITE_P(
    Transform, TransformScale,
    ::testing::Values(
        ScaleCase{"Absolute", [](TweenManager& m, Transform& t) { return TweenScale(m, t, 3, 1); }, Vec3(1, 1, 1),
                  Vec3(2, 2, 2), Vec3(3, 3, 3)},
        ScaleCase{"Relative",
                  [](TweenManager& m, Transform& t) { return TweenScale(m, t, Vec3(1, 0, 2), 1).SetRelative(); },
                  Vec3(1, 1, 1), Vec3(1.5f, 1, 2), Vec3(2, 1, 3)},
        ScaleCase{"From", [](TweenManager& m, Transform& t) { return TweenScale(m, t, 0, 1).From(); }, Vec3(0, 0, 0),
                  Vec3(0.5f, 0.5f, 0.5f), Vec3(1, 1, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Rotation. ---

struct RotateCase {
  const char* name;
  Vec3 start;  // Euler degrees
  Vec3 angles;
  RotateMode mode;
  // Stays false for the axis-add modes, which add to the start rotation by themselves.
  bool relative;
  float at;  // seconds into a 1 s linear tween
  Quat expected;
};

void PrintTo(const RotateCase& c, std::ostream* os) { *os << c.name; }

class TransformRotate : public TransformTweenTest, public ::testing::WithParamInterface<RotateCase> {};

TEST_P(TransformRotate, FollowsItsMode) {
  const RotateCase& c = GetParam();
  Transform& t = MakeTransform();
  t.SetEulerAngles(c.start);
  TweenRotate(tweens, t, c.angles, 1, c.mode).SetRelative(c.relative).SetEase(Ease::Linear);
  Run(c.at);
  // Compares orientations, and these hide whole turns: 0 and 720 degrees look the same. That is
  // why several cases stop partway, where a long way and a short way differ.
  EXPECT_TRUE(SameRotation(t.rotation(), c.expected));
}

// FastBeyond360 blends the angles themselves: 10 to 350 is at 180 halfway, and 720 degrees in 1 s
// is at 90 after 0.125 s. Fast drops whole turns, so 0 to 720 doesn't move at all. In the axis-add
// modes the order of the product tells the axes: the added turn stands on the right for the
// object's own axes and on the left for the world's.
INSTANTIATE_TEST_SUITE_P(
    Transform, TransformRotate,
    ::testing::Values(
        // From 10 to 350 the short way is back through 0, not forward through 180.
        RotateCase{"FastTakesTheShortWay", {0, 10, 0}, {0, 350, 0}, RotateMode::Fast, false, 0.5f, Quat::identity},
        RotateCase{"FastEndsOnTheAngles", {0, 10, 0}, {0, 350, 0}, RotateMode::Fast, false, 1, Quat::Euler(0, 350, 0)},
        RotateCase{"FastIgnoresWholeTurns", {0, 0, 0}, {0, 720, 0}, RotateMode::Fast, false, 0.25f, Quat::identity},
        RotateCase{"Beyond360GoesTheLongWay", {0, 10, 0}, {0, 350, 0}, RotateMode::FastBeyond360, false, 0.5f,
                   Quat::Euler(0, 180, 0)},
        RotateCase{"Beyond360SpinsWholeTurns", {0, 0, 0}, {0, 720, 0}, RotateMode::FastBeyond360, false, 0.125f,
                   Quat::Euler(0, 90, 0)},
        RotateCase{"FastRelativeAddsToTheStart", {0, 30, 0}, {0, 90, 0}, RotateMode::Fast, true, 1,
                   Quat::Euler(0, 120, 0)},
        RotateCase{"LocalAxisAddTurnsAboutItsOwnAxes", {0, 90, 0}, {90, 0, 0}, RotateMode::LocalAxisAdd, false, 1,
                   Quat::Euler(0, 90, 0) * Quat::Euler(90, 0, 0)},
        RotateCase{"LocalAxisAddKeepsWholeTurns", {0, 0, 30}, {0, 360, 0}, RotateMode::LocalAxisAdd, false, 0.5f,
                   Quat::Euler(0, 0, 30) * Quat::Euler(0, 180, 0)},
        RotateCase{"WorldAxisAddTurnsAboutTheWorldAxes", {0, 90, 0}, {90, 0, 0}, RotateMode::WorldAxisAdd, false, 1,
                   Quat::Euler(90, 0, 0) * Quat::Euler(0, 90, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTweenTest, LocalRotationTurnsInTheParentsSpace) {
  Transform& parent = MakeTransform("Parent");
  parent.SetEulerAngles(Vec3(0, 0, 90));
  Transform& child = *engine.scene().CreateObject("Child", &parent)->transform();
  TweenLocalRotate(tweens, child, Vec3(0, 90, 0), 1);
  Run(1);
  EXPECT_TRUE(SameRotation(child.localRotation(), Quat::Euler(0, 90, 0)));
  // World rotation is the parent's times the local one. The tween must set the right-hand factor
  // and leave the parent's 90 degrees about z out of its target.
  EXPECT_TRUE(SameRotation(child.rotation(), Quat::Euler(0, 0, 90) * Quat::Euler(0, 90, 0)));
}

TEST_F(TransformTweenTest, QuaternionTargetAndSpeedInDegreesPerSecond) {
  Transform& t = MakeTransform();
  // Once the tween is speed based, 45 no longer means seconds but degrees per second, so 90
  // degrees take 2 s.
  Tween turn = TweenRotateQuaternion(tweens, t, Quat::AngleAxis(90, Vec3::up), 45).SetSpeedBased().SetEase(Ease::Linear);
  Run(1);
  EXPECT_FLOAT_EQ(turn.Duration(), 2.0f);
  EXPECT_TRUE(SameRotation(t.rotation(), Quat::AngleAxis(45, Vec3::up)));
  Run(1);
  EXPECT_TRUE(SameRotation(t.rotation(), Quat::AngleAxis(90, Vec3::up)));
  EXPECT_FALSE(turn.IsActive());
}

// --- Jump. ---

TEST_F(TransformTweenTest, JumpPeaksAtItsPowerOnEveryHopAndLandsOnTheEnd) {
  Transform& t = MakeTransform();
  t.SetPosition(Vec3(0, 1, 0));
  // Two hops of height 2 in 1 s: peaks at 0.25 and 0.75 s with y = 1 + 2 = 3, a landing at 0.5 s,
  // and x going evenly from 0 to 4.
  TweenJump(tweens, t, Vec3(4, 1, 0), 2, 2, 1).SetEase(Ease::Linear);
  Run(0.25f);
  EXPECT_TRUE(Near(t.position(), Vec3(1, 3, 0)));
  Run(0.25f);
  EXPECT_TRUE(Near(t.position(), Vec3(2, 1, 0)));
  Run(0.25f);
  EXPECT_TRUE(Near(t.position(), Vec3(3, 3, 0)));
  Run(0.25f);
  EXPECT_TRUE(Near(t.position(), Vec3(4, 1, 0)));
}

TEST_F(TransformTweenTest, JumpKeepsItsShapeUnderAnyEase) {
  Transform& t = MakeTransform();
  TweenJump(tweens, t, Vec3(0, -3, 6), 1.5f, 3, 1).SetEase(Ease::OutQuad);
  float highest = -1e9f;
  Sample(1, 2048, [&] {
    // Height above the straight line from start to end.
    const Vec3 p = t.position();
    // The straight line drops 3 while z covers 6, so at z = 2 it lies at -1. Taking it away leaves
    // the height of the hop alone.
    highest = std::max(highest, p.y - (-3.0f * p.z / 6.0f));
  });
  // Samples can fall to either side of a peak, so the highest one may miss 1.5 by a little.
  EXPECT_NEAR(highest, 1.5f, 0.01f);
  EXPECT_TRUE(Near(t.position(), Vec3(0, -3, 6)));
}

// --- Punch. ---

struct PunchCase {
  const char* name;
  // A plain function pointer: a factory fits the table only with exactly this signature. Default
  // arguments are not part of the type, so the call has to pass all six.
  Tween (*make)(TweenManager&, Transform&, Vec3, float, int, float);
  std::function<float(const Transform&)> deviation;  // how far from the start pose
};

void PrintTo(const PunchCase& c, std::ostream* os) { *os << c.name; }

class TransformPunch : public TransformTweenTest, public ::testing::WithParamInterface<PunchCase> {};

TEST_P(TransformPunch, SwingsAndReturnsExactlyToTheStart) {
  Transform& t = MakeTransform();
  t.SetLocalPosition(Vec3(1, 2, 3));
  t.SetLocalEulerAngles(Vec3(0, 30, 0));
  t.SetLocalScale(Vec3(1, 2, 1));
  const Vec3 position = t.localPosition(), scale = t.localScale();
  const Quat rotation = t.localRotation();
  GetParam().make(tweens, t, Vec3(0, 1, 0), 1, 10, 1);
  float most = 0;
  Sample(1, 512, [&] { most = std::max(most, GetParam().deviation(t)); });
  // Without this check, a tween that does nothing would pass the ones below.
  EXPECT_GT(most, 0.5f);
  // Position and scale are compared with ==, while the rotation is judged by its angle to the
  // start and may be off by 0.001 degrees.
  EXPECT_EQ(t.localPosition(), position);
  EXPECT_EQ(t.localScale(), scale);
  EXPECT_TRUE(SameRotation(t.localRotation(), rotation, 1e-3f));
}

// Each function measures along the axis the punch acts on: y starts at 2 for both position and
// scale, and the turn starts at 30 degrees about y.
INSTANTIATE_TEST_SUITE_P(
    Transform, TransformPunch,
    ::testing::Values(PunchCase{"Position", &TweenPunchPosition,
                                [](const Transform& t) { return std::fabs(t.localPosition().y - 2); }},
                      PunchCase{"Scale", &TweenPunchScale,
                                [](const Transform& t) { return std::fabs(t.localScale().y - 2); }},
                      // 1 degree of punch: measured in degrees.
                      PunchCase{"Rotation", &TweenPunchRotation,
                                [](const Transform& t) { return Quat::Angle(t.localRotation(), Quat::Euler(0, 30, 0)); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTweenTest, PunchWithoutElasticityNeverSwingsPastTheStart) {
  Transform& t = MakeTransform();
  TweenPunchPosition(tweens, t, Vec3(0, 1, 0), 1, 10, 0);
  // Both start at the resting height, so `lowest` can change only if y drops below 0, to the far
  // side of the start.
  float lowest = 0, highest = 0;
  Sample(1, 512, [&] {
    lowest = std::min(lowest, t.localPosition().y);
    highest = std::max(highest, t.localPosition().y);
  });
  EXPECT_GE(lowest, 0.0f);
  EXPECT_GT(highest, 0.8f);
}

// --- Shake. ---

using TransformShake = TransformTweenTest;

// An alias instead of a new class: the shake tests get their own suite name and still share the
// fixture with its Sample method.
TEST_F(TransformShake, FadesOutAndEndsOnTheStart) {
  Transform& t = MakeTransform();
  t.SetLocalPosition(Vec3(5, 5, 5));
  TweenShakePosition(tweens, t, 1, Vec3(1, 1, 1), 10, 90, true);
  float early = 0, late = 0, elapsed = 0;
  Sample(1, 1024, [&] {
    elapsed += 1.0f / 1024;
    const Vec3 offset = t.localPosition() - Vec3(5, 5, 5);
    // ASSERT leaves just this lambda, so a failure ends the current sample and the sampling goes
    // on. The limit holds for each axis, with a little room for rounding.
    ASSERT_LE(std::max({std::fabs(offset.x), std::fabs(offset.y), std::fabs(offset.z)}), 1.0f + 1e-5f);
    if (elapsed < 0.2f) early = std::max(early, offset.magnitude());
    if (elapsed > 0.65f) late = std::max(late, offset.magnitude());
  });
  EXPECT_GT(early, 0.85f);  // the first turn has 9/10 of the strength
  // Each turn loses a tenth: 0.4 is left at 0.6 s and 0.3 at 0.7 s, so about 0.35 at 0.65 s, where
  // `late` begins to count.
  EXPECT_LT(late, 0.36f);
  EXPECT_EQ(t.localPosition(), Vec3(5, 5, 5));
}

TEST_F(TransformShake, WithoutFadeOutKeepsItsStrengthUntilTheLastTurn) {
  Transform& t = MakeTransform();
  TweenShakePosition(tweens, t, 1, 1, 10, 90, false);
  float late = 0, elapsed = 0;
  Sample(1, 1024, [&] {
    elapsed += 1.0f / 1024;
    // The window closes soon after the turn at 0.9 s, the last at full strength, because the shake
    // then heads home. Taking the largest offset skips the dips while it swings through the
    // middle.
    if (elapsed > 0.65f && elapsed < 0.92f) late = std::max(late, t.localPosition().magnitude());
  });
  EXPECT_GT(late, 0.95f);
  EXPECT_EQ(t.localPosition(), Vec3::zero);
}

TEST_F(TransformShake, ZeroRandomnessGoesStraightBackAndForth) {
  Transform& t = MakeTransform();
  TweenShakePosition(tweens, t, 1, 1, 10, 0, true);
  // Ten turns in 1 s are 0.1 s apart, so each of these two updates stops on a turn.
  tweens.Update(0.1f, 0.1f);  // the first turn
  const Vec3 first = t.localPosition();
  tweens.Update(0.1f, 0.1f);
  const Vec3 second = t.localPosition();
  // The second turn points the opposite way with 8/10 of the strength, after 9/10 for the first.
  EXPECT_TRUE(Near(second, first * (-0.8f / 0.9f), 1e-3f));
}

TEST_F(TransformShake, RotationAndScaleEndOnTheStart) {
  Transform& t = MakeTransform();
  t.SetLocalEulerAngles(Vec3(10, 20, 30));
  const Quat rotation = t.localRotation();
  TweenShakeRotation(tweens, t, 0.5f, 45);
  TweenShakeScale(tweens, t, 0.5f, Vec3(0.5f, 0.5f, 0));
  bool turned = false;
  // The shake passes close to the start again and again, so one sample beyond 10 degrees is enough
  // and the flag stays set.
  Sample(0.5f, 128, [&] { turned = turned || Quat::Angle(t.localRotation(), rotation) > 10; });
  EXPECT_TRUE(turned);
  EXPECT_TRUE(SameRotation(t.localRotation(), rotation, 1e-3f));
  EXPECT_EQ(t.localScale(), Vec3::one);
}

TEST(TweenShakeSeed, SameSeedShakesTheSameWay) {
  // Builds a new engine for each call, so nothing drawn by an earlier shake can shift the outcome;
  // the seed is the sole difference.
  auto shake = [](uint64_t seed) {
    Engine engine(seed);
    Transform& t = *engine.scene().CreateObject("Camera")->transform();
    TweenShakePosition(engine.tweens(), t, 1, 1);
    // Stops partway. At the end of the shake the position would be back at the start for both
    // seeds, and the test would tell nothing.
    engine.tweens().Update(0.33f, 0.33f);
    return t.localPosition();
  };
  EXPECT_EQ(shake(7), shake(7));
  EXPECT_NE(shake(7), shake(8));
}

class ShakeValuePlane : public TweenFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(ShakeValuePlane, PlanarShakeNeverTouchesZ) {
  const bool planar = GetParam();
  Vec3 v(1, 2, 0);
  bool zMoved = false, xyMoved = false;
  TweenShakeValue(
      tweens, [&] { return v; },
      [&](Vec3 x) {
        v = x;
        // The start has z = 0, so a single write with another z sets the flag for good, even if a
        // later write returns to 0.
        zMoved = zMoved || x.z != 0;
        xyMoved = xyMoved || x.x != 1 || x.y != 2;
      },
      0.5f, Vec3(1, 1, 1), 10, 90, true, planar);
  Run(0.5f);
  EXPECT_TRUE(xyMoved);
  // Works both ways: a planar shake must keep z at 0, and a full one must move it, which proves
  // that the flag makes the difference.
  EXPECT_EQ(zMoved, !planar);
  EXPECT_EQ(v, Vec3(1, 2, 0));
}

INSTANTIATE_TEST_SUITE_P(Tween, ShakeValuePlane, ::testing::Bool());

// --- Path. ---

class TransformPath : public TransformTweenTest {
 protected:
  // Closest the transform came to each point over `seconds`.
  std::vector<float> ClosestApproach(Transform& t, const std::vector<Vec3>& points, float seconds) {
    // Larger than any distance in these tests, so the first sample replaces it.
    std::vector<float> closest(points.size(), 1e9f);
    Sample(seconds, 4096, [&] {
      for (size_t i = 0; i < points.size(); ++i)
        closest[i] = std::min(closest[i], Vec3::Distance(t.position(), points[i]));
    });
    return closest;
  }
};

TEST_F(TransformPath, OpenPathPassesEveryPointAndEndsOnTheLast) {
  Transform& t = MakeTransform();
  const std::vector<Vec3> points{{2, 0, 0}, {2, 2, 0}, {0, 2, 1}};
  TweenPath(tweens, t, points, 1).SetEase(Ease::Linear);
  // The range of this loop is evaluated once: the path plays a single time for 1 s, and then the
  // distances are checked.
  for (float d : ClosestApproach(t, points, 1)) EXPECT_LT(d, 0.01f);
  EXPECT_TRUE(Near(t.position(), Vec3(0, 2, 1)));
}

TEST_F(TransformPath, ClosedRelativePathReturnsToTheStart) {
  Transform& t = MakeTransform();
  t.SetPosition(Vec3(10, 0, 0));
  // The points are offsets from the start at x = 10, so the path goes by (12, 0, 0) and (12, 2, 0)
  // and then closes the loop.
  TweenPath(tweens, t, {{2, 0, 0}, {2, 2, 0}}, 1, PathOptions{.closed = true}).SetRelative();
  for (float d : ClosestApproach(t, {{12, 0, 0}, {12, 2, 0}}, 1)) EXPECT_LT(d, 0.01f);
  EXPECT_TRUE(Near(t.position(), Vec3(10, 0, 0)));
}

TEST_F(TransformPath, SpeedBasedPathMovesAtAnEvenSpeedAlongTheCurve) {
  Transform& t = MakeTransform();
  Tween path = TweenPath(tweens, t, {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 2).SetSpeedBased().SetEase(Ease::Linear);
  // One step starts the tween; before that, a speed-based tween doesn't know its duration.
  Run(kStep);
  // The duration is length over speed, so multiplying by the speed of 2 gives the length back. The
  // straight legs add up to 2 + 2 + 2 = 6.
  const float length = path.Duration() * 2;
  EXPECT_GT(length, 6.0f);  // longer than the straight legs
  EXPECT_LT(length, 7.0f);
  // Equal times cover equal lengths of curve: check the step lengths stay even.
  Vec3 last = t.position();
  float shortest = 1e9f, longest = 0;
  // One step has been played already, and the sampling stops one more short of the end, so no
  // sampled step is cut off by the arrival.
  Sample(path.Duration() - 2 * kStep, 200, [&] {
    const float step = Vec3::Distance(last, t.position());
    last = t.position();
    shortest = std::min(shortest, step);
    longest = std::max(longest, step);
  });
  // Distances are taken straight across, slightly shorter than the curve where it bends, hence the
  // 5 percent of room.
  EXPECT_LT(longest / shortest, 1.05f);
}

struct OrientCase {
  const char* name;
  PathOrient orient;
  Vec3 towards;
  Quat expected;
};

void PrintTo(const OrientCase& c, std::ostream* os) { *os << c.name; }

class TransformPathOrient : public TransformTweenTest, public ::testing::WithParamInterface<OrientCase> {};

TEST_P(TransformPathOrient, TurnsAlongTheWay) {
  Transform& t = MakeTransform();
  const Vec3 dir = GetParam().towards;
  // Both points lie in line with the start, so the path is straight and its direction is `dir`
  // wherever it is sampled.
  TweenPath(tweens, t, {dir, dir * 2}, 1, PathOptions{.orient = GetParam().orient});
  Run(0.5f);
  EXPECT_TRUE(SameRotation(t.rotation(), GetParam().expected, 0.5f));
}

// ToPath2D turns about z until the object's x axis points along the way: 90 degrees for +y, 180
// for -x. ToPath points the z axis along it instead, so going along x takes 90 degrees about y.
INSTANTIATE_TEST_SUITE_P(
    Transform, TransformPathOrient,
    ::testing::Values(OrientCase{"FlatAlongX", PathOrient::ToPath2D, Vec3(1, 0, 0), Quat::identity},
                      OrientCase{"FlatAlongY", PathOrient::ToPath2D, Vec3(0, 1, 0), Quat::Euler(0, 0, 90)},
                      OrientCase{"FlatBackwards", PathOrient::ToPath2D, Vec3(-1, 0, 0), Quat::Euler(0, 0, 180)},
                      OrientCase{"ForwardAlongX", PathOrient::ToPath, Vec3(1, 0, 0), Quat::Euler(0, 90, 0)},
                      OrientCase{"Untouched", PathOrient::None, Vec3(1, 1, 0), Quat::identity}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kp

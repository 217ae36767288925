/*
 * Checks how the follower places and turns itself: snapping, smoothing, its position and rotation
 * modes, ForceUpdate and shaking. The fixture puts the target at (3, 1, -2) facing +x and leaves
 * the follower at the origin, so a test changes only the settings it is about and then steps the
 * harness. Positions are compared exactly where the follower must snap, and within a tolerance
 * where smoothing or rotation leaves a small remainder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "avatar/Follow.h"
#include "platform/math/Quat.h"
#include "platform/testing/Harness.h"
#include "platform/tween/TweenManager.h"

namespace kp {
namespace {

Handle<Transform> TransformOf(SceneObject* object) { return Handle<Transform>(object->transform(), object); }

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Moves its object every Update, so a follower that runs earlier would lag a frame.
struct Mover : Component {
  Vec3 step{0.5f, 0, -0.25f};
  void Update() override { transform()->SetPosition(transform()->position() + step); }
};

class FollowTest : public ::testing::Test {
 protected:
  FollowTest() {
    targetObject = h.Create("target");
    targetObject->transform()->SetPosition({3, 1, -2});
    targetObject->transform()->SetEulerAngles({0, 90, 0});
    follow = h.Create("camera")->AddComponent<Follow>();
    follow->target = TransformOf(targetObject);
  }

  Vec3 position() const { return follow->transform()->position(); }
  Vec3 angles() const { return follow->transform()->eulerAngles(); }

  Harness h;
  SceneObject* targetObject;
  Follow* follow;
};

// A position mode and the formula for its result. The formula is a plain function pointer, so the
// lambdas in the table can't capture and get all they need as arguments.
struct SnapCase {
  const char* name;
  Follow::PositionMode mode;
  // Where the follower should sit, from the target transform and the follower.
  Vec3 (*desired)(const Transform& target, const Follow& follow);
};

class FollowSnapTest : public FollowTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(FollowSnapTest, WithoutSmoothingSitsOnDesiredPlusShakeEveryFrame) {
  targetObject->AddComponent<Mover>();
  follow->positionMode = GetParam().mode;
  follow->positionSmoothDamp = 0;
  follow->positionOffset = {0, 2, -5};
  // Far away from the target, so a mode that read the wrong source would miss clearly.
  follow->targetPosition = {7, 7, 7};
  follow->Shake(0.5f, 0.5f, 10, 0);
  bool shook = false;
  for (int frame = 0; frame < 40; ++frame) {
    h.Step();
    // Worked out after the step from where the target is now, so a follower one frame behind fails
    // the exact comparison.
    const Vec3 expected = GetParam().desired(*targetObject->transform(), *follow) + follow->shakeVector;
    ASSERT_EQ(position(), expected) << "frame " << frame;
    shook |= follow->shakeVector != Vec3::zero;
  }
  // Without this the test would also pass if the shake never moved anything.
  EXPECT_TRUE(shook);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FollowSnapTest,
    ::testing::Values(
        SnapCase{"world", Follow::PositionMode::worldMode,
                 [](const Transform& t, const Follow& f) { return t.position() + f.positionOffset; }},
        SnapCase{"local", Follow::PositionMode::localMode,
                 [](const Transform& t, const Follow& f) { return t.TransformPoint(f.positionOffset); }},
        SnapCase{"manual", Follow::PositionMode::manualMode,
                 [](const Transform&, const Follow& f) { return f.targetPosition + f.positionOffset; }}),
    [](const ::testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

TEST_F(FollowTest, LocalModeTurnsTheOffsetWithTheTarget) {
  follow->positionMode = Follow::PositionMode::localMode;
  follow->positionSmoothDamp = 0;
  follow->positionOffset = {0, 0, -5};  // behind the target, which faces +x
  h.Step();
  // Turned by 90 degrees about y, the offset (0, 0, -5) becomes (-5, 0, 0), and (3, 1, -2) plus
  // that is (-2, 1, -2).
  ExpectNear(position(), Vec3{-2, 1, -2});
}

TEST_F(FollowTest, FollowsWhereTheTargetMovedInTheSameFrame) {
  targetObject->AddComponent<Mover>();
  follow->positionSmoothDamp = 0;
  h.Step(3);
  EXPECT_EQ(position(), targetObject->transform()->position());
}

TEST_F(FollowTest, SmoothingApproachesTheTargetWithoutJumping) {
  follow->positionSmoothDamp = 0.1f;
  h.Step();
  const Vec3 afterOneFrame = position();
  // The follower starts about 3.74 from the target, the root of 9 + 1 + 4. One frame has to
  // shorten that, yet leave more than 0.5.
  EXPECT_GT(Vec3::Distance(afterOneFrame, {3, 1, -2}), 0.5f);
  EXPECT_LT(Vec3::Distance(afterOneFrame, {3, 1, -2}), Vec3::Distance(Vec3::zero, {3, 1, -2}));
  h.RunSeconds(2);
  ExpectNear(position(), {3, 1, -2}, 1e-3f);
}

TEST_F(FollowTest, WorldModeStopsWhenTheTargetIsDestroyed) {
  // Slow smoothing, so the follower is still moving when its target goes.
  follow->positionSmoothDamp = 0.5f;
  h.Step(10);
  h.scene().Destroy(targetObject);
  h.Step();
  // Taken one step after the destruction. From here on, speed left over from the smoothing must
  // not carry the follower any further.
  const Vec3 stoppedAt = position();
  const Quat turnedTo = follow->transform()->rotation();
  h.Step(30);
  EXPECT_EQ(position(), stoppedAt);
  EXPECT_EQ(follow->transform()->rotation(), turnedTo);
}

TEST_F(FollowTest, ManualModeKeepsFollowingTargetPositionWithoutATarget) {
  follow->positionMode = Follow::PositionMode::manualMode;
  follow->positionSmoothDamp = 0.1f;
  // The target goes before the first step, so only targetPosition can lead the follower to its
  // place.
  h.scene().Destroy(targetObject);
  follow->targetPosition = {-4, 0, 10};
  h.RunSeconds(2);
  ExpectNear(position(), {-4, 0, 10}, 1e-3f);
}

TEST_F(FollowTest, InheritWithoutSmoothingSnapsAndLeavesTheAngleSpringsAlone) {
  targetObject->transform()->SetEulerAngles({10, 50, 20});
  follow->rotationSmoothDamp = 0;
  follow->eulerOffset = {5, -10, 0};
  // Marker values for the smoothing state: a snap must not run the springs, so both have to come
  // out unchanged.
  follow->refEulerX = 1;
  follow->refEulerZ = 123;
  h.Step();
  // Target angles plus offset, axis by axis: 10 + 5, 50 - 10 and 20 + 0.
  ExpectNear(angles(), {15, 40, 20}, 1e-3f);
  EXPECT_EQ(follow->refEulerX, 1);
  EXPECT_EQ(follow->refEulerZ, 123);
}

TEST_F(FollowTest, InheritWithSmoothingTurnsTheShortWayRound) {
  // From 350 to 20 is 30 degrees forward through 0 but 330 degrees back.
  follow->transform()->SetEulerAngles({0, 350, 0});
  targetObject->transform()->SetEulerAngles({0, 20, 0});
  follow->rotationSmoothDamp = 0.1f;
  h.Step();
  const float y = angles().y;
  EXPECT_TRUE(y > 350 || y < 20) << y;  // through 0, not back through 180
  h.RunSeconds(2);
  EXPECT_NEAR(angles().y, 20, 1e-2f);
}

TEST_F(FollowTest, LookAtTurnsTowardTheTargetPlusOffset) {
  follow->positionMode = Follow::PositionMode::None;
  follow->rotationMode = Follow::RotationMode::lookAtMode;
  follow->rotationSmoothDamp = 0.05f;
  follow->eulerOffset = {0, 0, 5};
  targetObject->transform()->SetPosition({10, 0, 0});  // along +x from the origin
  h.RunSeconds(2);
  EXPECT_EQ(position(), Vec3::zero);
  // The target lies along +x, which gives yaw 90, and the offset adds the roll of 5.
  ExpectNear(angles(), {0, 90, 5}, 1e-2f);
}

TEST_F(FollowTest, ABrokenWantedAngleKeepsTheLastRotationAndRecovers) {
  follow->positionMode = Follow::PositionMode::None;
  follow->rotationMode = Follow::RotationMode::manualMode;
  follow->rotationSmoothDamp = 0.05f;
  follow->targetEulerRotation = {0, 45, 0};
  h.RunSeconds(1);
  const Quat before = follow->transform()->rotation();
  // Arithmetic with NaN yields NaN again, so once it entered the smoothing state it would never
  // leave. The turn to 90 further down shows that it was kept out.
  follow->targetEulerRotation.y = std::numeric_limits<float>::quiet_NaN();
  h.Step(5);
  EXPECT_EQ(follow->transform()->rotation(), before);
  follow->targetEulerRotation = {0, 90, 0};
  h.RunSeconds(1);
  ExpectNear(angles(), {0, 90, 0}, 1e-2f);
}

TEST_F(FollowTest, ForceUpdateInManualModePlacesOnTargetPositionWithoutTheOffset) {
  follow->positionMode = Follow::PositionMode::manualMode;
  follow->rotationMode = Follow::RotationMode::None;
  follow->positionOffset = {0, 5, -5};
  follow->targetPosition = {1, 2, 3};
  follow->transform()->SetEulerAngles({30, 40, 0});
  // Speed from before the jump, which has to be cleared or smoothing would go on with it from the
  // new place.
  follow->vel = {9, 9, 9};
  follow->ForceUpdate();
  EXPECT_EQ(position(), Vec3(1, 2, 3));
  // With rotation mode None the jump still resets the rotation: the 30 and 40 degrees set above
  // are gone.
  EXPECT_EQ(follow->transform()->rotation(), Quat::identity);
  EXPECT_EQ(follow->vel, Vec3::zero);
}

TEST_F(FollowTest, ForceUpdateLooksAtTheTargetFromTheNewPlace) {
  follow->positionMode = Follow::PositionMode::worldMode;
  follow->rotationMode = Follow::RotationMode::lookAtMode;
  follow->positionOffset = {0, 0, -10};  // 10 behind the target: looking along +z
  follow->Shake(1, 1, 10, 0);
  h.Step(5);
  follow->ForceUpdate();
  // (3, 1, -2) plus (0, 0, -10), exactly: the shake still running must not leak into the forced
  // position.
  EXPECT_EQ(position(), Vec3(3, 1, -12));
  ExpectNear(angles(), Vec3::zero, 1e-3f);
}

TEST_F(FollowTest, ForceUpdateLeavesAPositionOfModeNoneAlone) {
  follow->positionMode = Follow::PositionMode::None;
  follow->transform()->SetPosition({4, 5, 6});
  follow->ForceUpdate();
  EXPECT_EQ(position(), Vec3(4, 5, 6));
}

TEST_F(FollowTest, ShakeStaysInTheXyPlaneWithinStrengthAndFadesToZero) {
  follow->positionSmoothDamp = 0;
  follow->Shake(0.3f, 1, 10, 0.25f);
  float largest = 0;
  for (int frame = 0; frame < 90; ++frame) {
    h.Step();
    const Vec3 s = follow->shakeVector;
    if (frame < 14) {
      ASSERT_EQ(s, Vec3::zero) << "still in the delay, frame " << frame;
    }
    ASSERT_EQ(s.z, 0) << "frame " << frame;
    // The strength limits each axis on its own, so the length of the vector can reach about 0.42,
    // which is 0.3 times the root of 2.
    ASSERT_LE(std::fabs(s.x), 0.3f + 1e-5f);
    ASSERT_LE(std::fabs(s.y), 0.3f + 1e-5f);
    largest = std::max(largest, s.magnitude());
  }
  EXPECT_GT(largest, 0.1f);
  // Exactly zero and not merely small, so the follower comes to rest on its target.
  EXPECT_EQ(follow->shakeVector, Vec3::zero);
  h.Step();
  EXPECT_EQ(position(), targetObject->transform()->position());
}

TEST_F(FollowTest, ANewShakeStartsFromRestAndReplacesTheRunningOne) {
  follow->Shake(1, 2, 10, 0);
  h.Step(10);
  ASSERT_NE(follow->shakeVector, Vec3::zero);
  follow->Shake(0.01f, 0.5f, 10, 1);
  // Zero straight after the call, before any step: the old shake's last offset must not linger
  // through the new delay.
  EXPECT_EQ(follow->shakeVector, Vec3::zero);
  h.Step(30);  // inside the new shake's delay: the old one must not write any more
  EXPECT_EQ(follow->shakeVector, Vec3::zero);
  h.RunSeconds(1);
  // With 0.01 on each axis the length stays below about 0.0141. The old shake had strength 1 and
  // would go far past this bound.
  EXPECT_LE(follow->shakeVector.magnitude(), 0.02f);
}

TEST_F(FollowTest, AShakeEndsWithItsFollower) {
  follow->Shake(1, 2, 10, 0);
  h.Step(2);
  // Shows that the shake is the one tween running, so the zero below means that it ended.
  ASSERT_EQ(h.engine().tweens().activeTweenCount(), 1);
  h.scene().Destroy(follow->gameObject());
  h.Step(2);  // a tween left running would write into the dead component
  EXPECT_EQ(h.engine().tweens().activeTweenCount(), 0);
}

}  // namespace
}  // namespace kp

// Clips evaluated on the bones of a hierarchy, through the single-clip
// Animation component (the Animator shares the same binding).
#include <gtest/gtest.h>

#include "AnimationTestSupport.h"
#include "platform/animation/Animation.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

using animtest::ExpectNear;
using animtest::GlowProperties;
using animtest::Ramp;

class ClipEvaluationTest : public ::testing::Test {
 protected:
  Harness h;
  // The Animation sits on the top of the chain Rig > Arm > Hand, so curve paths are relative to
  // Rig and an empty path means Rig itself.
  SceneObject* rig = h.Create("Rig");
  SceneObject* arm = h.Create("Arm", rig->transform());
  SceneObject* hand = h.Create("Hand", arm->transform());
  Animation* animation = rig->AddComponent<Animation>();

  // Every call wraps its argument in a new shared clip, so `Play` gets a different pointer each
  // time and a test may go on changing its own copy.
  void PlayClip(AnimationClip clip) { animation->Play(std::make_shared<const AnimationClip>(std::move(clip))); }
};

TEST_F(ClipEvaluationTest, PathsReachNestedBonesByChainOrByUniqueName) {
  AnimationClip clip;
  clip.name = "reach";
  // Two spellings for the same bone: the full chain, and the bare name, which is unique under Rig.
  // Their curves have to be merged into one position: halfway through, x is 1 and z is -2.
  clip.SetCurve("Arm/Hand", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 2));
  clip.SetCurve("Hand", "localPosition.z", AnimationCurve::Linear(0, 0, 1, -4));
  clip.SetCurve("", "localScale.y", AnimationCurve::Linear(0, 1, 1, 3));
  hand->transform()->SetLocalPosition({0, 5, 0});
  PlayClip(clip);
  animation->Evaluate(0.5f);
  // x and z from the curves; y, which no curve animates, keeps its value.
  ExpectNear(hand->transform()->localPosition(), {1, 5, -2});
  ExpectNear(rig->transform()->localScale(), {1, 2, 1});
  ExpectNear(arm->transform()->localPosition(), {0, 0, 0});
}

TEST_F(ClipEvaluationTest, UnanimatedComponentsFollowWhateverTheGameWrites) {
  PlayClip(Ramp("bob", "Arm", "localPosition.y", 0, 1));
  animation->Evaluate(0.25f);
  // Stands for game code writing between two evaluations. The new x and z must survive, while y
  // goes on along the ramp to 0.25 + 0.25 = 0.5.
  arm->transform()->SetLocalPosition({7, arm->transform()->localPosition().y, 9});
  animation->Evaluate(0.25f);
  ExpectNear(arm->transform()->localPosition(), {7, 0.5f, 9});
}

TEST_F(ClipEvaluationTest, EulerCurvesTurnTheLongWayAsAuthored) {
  // 0 -> 360 degrees is one full turn; a quaternion blend of the ends would not move at all.
  PlayClip(Ramp("spin", "Arm", "localEulerAngles.y", 0, 360));
  struct Case {
    // Seconds to advance by, not a time within the clip: the steps add up.
    float at;
    Vec3 forward;
  };
  // The three steps reach 0.25, 0.5 and 0.75 s, which is 90, 180 and 270 degrees, so forward
  // points along +x, then -z, then -x.
  const Case cases[] = {{0.25f, {1, 0, 0}}, {0.25f, {0, 0, -1}}, {0.25f, {-1, 0, 0}}};
  for (const Case& c : cases) {
    animation->Evaluate(c.at);
    ExpectNear(arm->transform()->localRotation() * Vec3::forward, c.forward);
  }
}

TEST_F(ClipEvaluationTest, QuaternionCurvesAreNormalised) {
  // Halfway between identity and a quarter turn about y, component-wise, is
  // not unit length; the bone must still get a pure rotation of 45 degrees.
  const Quat end = Quat::AngleAxis(90, Vec3::up);
  AnimationClip clip;
  clip.name = "turn";
  clip.SetCurve("Arm", "localRotation.x", AnimationCurve::Linear(0, 0, 1, end.x));
  clip.SetCurve("Arm", "localRotation.y", AnimationCurve::Linear(0, 0, 1, end.y));
  clip.SetCurve("Arm", "localRotation.z", AnimationCurve::Linear(0, 0, 1, end.z));
  // Starts at 1, not 0, so that the four curves form the identity at time 0. Halfway, y is about
  // 0.354 and w about 0.854, a length of about 0.924; dividing by it gives the half angle of 22.5
  // degrees.
  clip.SetCurve("Arm", "localRotation.w", AnimationCurve::Linear(0, 1, 1, end.w));
  PlayClip(clip);
  animation->Evaluate(0.5f);
  const Quat q = arm->transform()->localRotation();
  EXPECT_NEAR(Quat::Dot(q, q), 1.0f, 1e-5f);
  EXPECT_NEAR(Quat::Angle(q, Quat::AngleAxis(45, Vec3::up)), 0.0f, 0.5f);
}

TEST_F(ClipEvaluationTest, FloatPropertiesReachComponentsThroughTheBinding) {
  auto* glow = hand->AddComponent<GlowProperties>();
  // Neither property belongs to the Transform, so both must find their way to the component on
  // Hand. Halfway, 1 to 3 gives 2 and 1 to 0 gives 0.5.
  AnimationClip clip = Ramp("flash", "Hand", "_Grayscale", 1, 3);
  clip.SetCurve("Hand", "color.a", AnimationCurve::Linear(0, 1, 1, 0));
  PlayClip(clip);
  animation->Evaluate(0.5f);
  EXPECT_FLOAT_EQ(glow->grayscale, 2.0f);
  EXPECT_FLOAT_EQ(glow->alpha, 0.5f);
}

TEST_F(ClipEvaluationTest, MissingBonesAndPropertiesWarnOnceAndTheRestStillPlays) {
  LogCapture log(LogCapture::Console::Silence);
  AnimationClip clip = Ramp("partial", "Arm", "localPosition.x", 0, 4);
  clip.SetCurve("Arm/Finger", "localPosition.x", AnimationCurve::Linear(0, 0, 1, 1));
  clip.SetCurve("Hand", "_Glow", AnimationCurve::Linear(0, 0, 1, 1));
  PlayClip(clip);
  animation->Evaluate(0.25f);
  // The second step would repeat the warnings if they were given per evaluation. It also brings
  // the one valid curve to 0.5 s, where x is 2.
  animation->Evaluate(0.25f);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"partial", "Arm/Finger"}), 1u);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"partial", "_Glow", "Hand"}), 1u);
  EXPECT_NEAR(arm->transform()->localPosition().x, 2.0f, 1e-5f);
}

TEST_F(ClipEvaluationTest, OnceHoldsTheLastPoseAndStopsWhileLoopWrapsAround) {
  struct Case {
    AnimationWrapMode mode;
    // Only matters in Default mode; Loop and Once overrule it, which the last two cases show in
    // both directions.
    bool clipLoops;
    // 4 is the end of the ramp, held. 1 comes from wrapping: 1.25 s becomes 0.25 s, a quarter of
    // the way to 4.
    float expectedX;
    bool stillPlaying;
  };
  // 1.25 s into a 1 s ramp 0 -> 4.
  const Case cases[] = {
      {AnimationWrapMode::Default, false, 4, false},
      {AnimationWrapMode::Default, true, 1, true},
      {AnimationWrapMode::Loop, false, 1, true},
      {AnimationWrapMode::Once, true, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    animation->wrapMode = c.mode;
    // All cases share one component, so `Play` has to start again from time 0 and from a playing
    // state, even after a case that ended stopped.
    PlayClip(Ramp("slide", "Arm", "localPosition.x", 0, 4, 1, c.clipLoops));
    // The first step lands exactly on the end and the second goes beyond it, so a clip that ends
    // must also keep its pose when evaluated again.
    animation->Evaluate(1.0f);
    animation->Evaluate(0.25f);
    EXPECT_NEAR(arm->transform()->localPosition().x, c.expectedX, 1e-4f);
    EXPECT_EQ(animation->isPlaying(), c.stillPlaying);
  }
}

TEST_F(ClipEvaluationTest, ReplacingTheClipRestoresWhatTheOldOneMoved) {
  // The resting height of 3 lies outside the 10 to 20 ramp, so it can't be mistaken for an
  // animated value.
  arm->transform()->SetLocalPosition({0, 3, 0});
  PlayClip(Ramp("lift", "Arm", "localPosition.y", 10, 20));
  animation->Evaluate(0.5f);
  EXPECT_NEAR(arm->transform()->localPosition().y, 15, 1e-4f);
  // The new clip has no curve for Arm, so y can only return to 3 if the old clip's changes are
  // undone.
  PlayClip(Ramp("grow", "Hand", "localScale.x", 1, 2));
  animation->Evaluate(0.5f);
  EXPECT_NEAR(arm->transform()->localPosition().y, 3, 1e-5f);
  EXPECT_NEAR(hand->transform()->localScale().x, 1.5f, 1e-5f);
}

TEST_F(ClipEvaluationTest, PlaysAutomaticallyOnStartAndAdvancesWithScaledFrameTime) {
  SceneObject* prop = h.Create("Prop");
  auto* spinner = prop->AddComponent<Animation>();
  // Only the field is set and `Play` is not called: stepping the engine has to start the clip.
  spinner->clip = std::make_shared<const AnimationClip>(Ramp("rise", "", "localPosition.y", 0, 1, 1, true));
  h.engine().time().SetTimeScale(0.5f);
  h.Step(30);  // half a second of real time, a quarter of scaled time
  EXPECT_TRUE(spinner->isPlaying());
  EXPECT_NEAR(prop->transform()->localPosition().y, 0.25f, 1e-3f);
  // Stopping leaves the pose as it is. Ten more frames at half speed would have added about 0.08,
  // far above the tolerance of the check below.
  spinner->Stop();
  h.Step(10);
  EXPECT_NEAR(prop->transform()->localPosition().y, 0.25f, 1e-3f);
}

}  // namespace
}  // namespace kp

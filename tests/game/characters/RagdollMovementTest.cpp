/*
 * Tests the procedural animation that walks, swings a weapon, strikes a T-pose and trembles by
 * writing bone rotations. The fixture builds a rig of bare transforms and mostly calls FixedUpdate
 * itself, so a test can state the change per step exactly. Working angles are kept in the movement
 * component, start at the recorded rest pose and are written to the bones, and many tests check
 * both sides. Walking and attacking need a running game, so most tests build the rig, start the
 * game and then set the movement or attack switch. The T-pose and the trembling run as tweens, so
 * those tests advance the harness clock instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "characters/RagdollMovement.h"
#include "game/level/LevelSceneSupport.h"
#include "platform/log/LogCapture.h"
#include "platform/math/Quat.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TweenManager.h"

namespace kp::test {
namespace {

using Hand = RagdollMovement::ActiveHand;

// An enemy's bones as bare transforms, each resting at its own x angle so
// that a bone written with another's angles shows, and the movement awake
// on them (it records the rest pose then).
class RagdollMovementTest : public LevelScene {
 protected:
  // The rig is built under construction so that the hand and every bone are assigned before the
  // component starts and records the rest pose. Finishing the root is therefore the last step.
  RagdollMovement* MakeRig(Hand hand = Hand::Right) {
    SceneObject* root = h.scene().CreateObjectUnderConstruction("Enemy");
    auto bone = [&](const char* name, float restX) {
      SceneObject* o = h.scene().CreateObjectUnderConstruction(name, root->transform());
      o->transform()->SetLocalEulerAngles({restX, 0, 0});
      return Handle<Transform>(o->transform(), o);
    };
    rig = root->AddComponent<RagdollMovement>();
    rig->activeHand = hand;
    rig->head = bone("Head", 3);
    rig->middleSpine = bone("Spine", 2);
    rig->hips = bone("Hips", 1);
    rig->activeArm = bone("ActiveArm", 10);
    rig->activeForeArm = bone("ActiveForeArm", 12);
    rig->secondArm = bone("SecondArm", 14);
    rig->secondForeArm = bone("SecondForeArm", 16);
    rig->leftUpLeg = bone("LeftUpLeg", 6);
    rig->leftLeg = bone("LeftLeg", 2);
    rig->rightUpLeg = bone("RightUpLeg", 4);
    rig->rightLeg = bone("RightLeg", 8);
    h.scene().FinishConstruction(root);
    return rig;
  }

  // A new scene with a running game and a rig, for each case of a loop.
  void FreshRunningRig(Hand hand) {
    // This destroys the previous case's user and rig, so both are made anew. The rig pointer
    // refers to a destroyed component until MakeRig replaces it.
    h.scene().DestroyAll();
    user = h.Create("User")->AddComponent<User>();
    MakeRig(hand);
    StartGame();
  }

  // Calls the update directly, without physics or the harness clock, so n is the exact number of
  // animation steps.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) rig->FixedUpdate();
  }

  // Compares rotations by the angle between them, not by Euler numbers, so equal turns written
  // differently, such as -5 and 355 degrees, agree. The tolerance is 0.05 degrees.
  static void ExpectPose(const Handle<Transform>& bone, Vec3 euler) {
    EXPECT_LT(Quat::Angle(bone->localRotation(), Quat::Euler(euler)), 0.05f) << bone->gameObject()->name();
  }

  RagdollMovement* rig = nullptr;
};

// Tolerance in degrees for angles that were read back from a rotation or summed up in floats.
constexpr float kEps = 1e-3f;

// The expected numbers are the rest angles given in MakeRig: 4 for the right upper leg, 6 for the
// left, 8 and 2 for the lower legs, 10 for the weapon arm, 16 for the free forearm and 2 for the
// spine. The start values and the working angles must both hold them.
TEST_F(RagdollMovementTest, CreationRecordsTheRestPoseOfEveryBone) {
  MakeRig();
  EXPECT_NEAR(rig->upRStart.x, 4, kEps);
  EXPECT_NEAR(rig->upLStart.x, 6, kEps);
  EXPECT_NEAR(rig->lowerRStart.x, 8, kEps);
  EXPECT_NEAR(rig->lowerLStart.x, 2, kEps);
  EXPECT_NEAR(rig->hAttackStart.x, 10, kEps);
  EXPECT_NEAR(rig->legParts.upRightRotate.x, 4, kEps);
  EXPECT_NEAR(rig->legParts.lowerLeftRotate.x, 2, kEps);
  EXPECT_NEAR(rig->handParts.attackHandStartRotation.x, 10, kEps);
  EXPECT_NEAR(rig->handParts.emptyHandRotate2.x, 16, kEps);
  EXPECT_NEAR(rig->spineRotate.x, 2, kEps);
}

struct LegCase {
  bool invertAxis;
  float lowerRightLimit;  // offset from rest the right lower leg swings to with the right step
};

class RagdollLegSwing : public RagdollMovementTest, public ::testing::WithParamInterface<LegCase> {};

TEST_P(RagdollLegSwing, EachStepSwingsToItsLimitThenTheOtherLegLeads) {
  MakeRig();
  rig->legParts.isInvertAxis = GetParam().invertAxis;
  StartGame();
  rig->SetMovementState(true);
  const float s = rig->speedLeg;  // a 50 Hz step at simulation speed 1
  // A reference, not a copy: the checks below read the angles as they stand after the latest step.
  const RagdollMovement::LegParts& legs = rig->legParts;

  int steps = 0;
  // The step flag flips when the leading leg reaches its limit. The cap of 100 turns a leg that
  // never gets there into a failure instead of an endless loop.
  while (rig->rightStep && steps < 100) {
    Steps(1);
    ++steps;
    // An angle changes by s per step and is stopped after crossing its limit, so it may lie up to
    // one s beyond.
    ASSERT_GE(legs.upLeftRotate.x, rig->upLStart.x + legs.minUpAngle - s) << "back leg passed its limit";
  }
  ASSERT_FALSE(rig->rightStep) << "the right step never ended";
  // The leading leg must have reached its limit, since that ends the step, but by less than one
  // increment: with a limit of 20 and s of 3, an angle from 20 up to but not including 23 would
  // pass.
  EXPECT_GE(legs.upRightRotate.x, rig->upRStart.x + legs.maxUpAngle);
  EXPECT_LT(legs.upRightRotate.x, rig->upRStart.x + legs.maxUpAngle + s);
  EXPECT_NEAR(legs.lowerRightRotate.x - rig->lowerRStart.x, GetParam().lowerRightLimit,
              s + kEps);
  // The angles checked so far are the component's own; these lines make sure that they also
  // reached the right bones.
  ExpectPose(rig->rightUpLeg, legs.upRightRotate);
  ExpectPose(rig->leftUpLeg, legs.upLeftRotate);
  ExpectPose(rig->rightLeg, legs.lowerRightRotate);
  ExpectPose(rig->leftLeg, legs.lowerLeftRotate);

  // The left leg leads now, from far behind, until it reaches its own limit.
  steps = 0;
  // The second half mirrors the first with the legs exchanged, and the flag returning to true
  // closes the walking cycle.
  while (!rig->rightStep && steps < 100) {
    Steps(1);
    ++steps;
    ASSERT_GE(legs.upRightRotate.x, rig->upRStart.x + legs.minUpAngle - s);
  }
  ASSERT_TRUE(rig->rightStep) << "the left step never ended";
  EXPECT_GE(legs.upLeftRotate.x, rig->upLStart.x + legs.maxUpAngle);
  EXPECT_LT(legs.upLeftRotate.x, rig->upLStart.x + legs.maxUpAngle + s);
}

// The axis setting reverses the lower leg's direction, so its limit is 15 degrees to one side or
// the other. The generated names tell the two runs apart in the test output.
INSTANTIATE_TEST_SUITE_P(Axes, RagdollLegSwing,
                         ::testing::Values(LegCase{true, 15}, LegCase{false, -15}),
                         [](const auto& info) { return info.param.invertAxis ? "Inverted" : "Straight"; });

TEST_F(RagdollMovementTest, HandsSwingInCounterPhaseAndTurnWithTheStep) {
  MakeRig();
  StartGame();
  rig->SetMovementState(true);
  // Copies taken before the step, since the checks below are about the change and not the absolute
  // angle.
  const Vec3 forearm = rig->handParts.batHandRotate;
  const Vec3 freeArm = rig->handParts.emptyHandRotate;
  const Vec3 freeForearm = rig->handParts.emptyHandRotate2;
  Steps(1);
  // Right step: the weapon forearm forward on every axis, the free arm the other way.
  EXPECT_NEAR(rig->handParts.batHandRotate.x - forearm.x, rig->speedHand, kEps);
  EXPECT_NEAR(rig->handParts.batHandRotate.z - forearm.z, rig->speedHand, kEps);
  // 0.02 x 50 is 1, so the free arm turns back by 0.35 degrees per step and its forearm, below,
  // forward by 0.5.
  EXPECT_NEAR(rig->handParts.emptyHandRotate.z - freeArm.z, -0.02f * 50 * 0.35f, kEps);
  EXPECT_NEAR(rig->handParts.emptyHandRotate2.x - freeForearm.x, 0.02f * 50 * 0.5f, kEps);
  ExpectPose(rig->activeForeArm, rig->handParts.batHandRotate);
  ExpectPose(rig->secondArm, rig->handParts.emptyHandRotate);

  // The flag is set by hand to enter the left step at once, without first walking the legs to
  // their limit.
  rig->rightStep = false;
  const Vec3 before = rig->handParts.batHandRotate;
  const float spine = rig->spineRotate.y;
  Steps(1);
  EXPECT_NEAR(rig->handParts.batHandRotate.y - before.y, -rig->speedHand, kEps);
  EXPECT_LT(rig->spineRotate.y, spine) << "the spine sways back with the left step";
}

// A left-handed forearm moves by a fixed -0.4 degrees per step that the simulation speed does not
// scale, so five steps add up to -2. With a right-handed rig the same five steps leave it in
// place.
TEST_F(RagdollMovementTest, AtSimulationSpeedZeroOnlyALeftHandedWeaponForearmStillMoves) {
  const struct {
    Hand hand;
    float forearmChangePerStep;
  } cases[] = {{Hand::Right, 0}, {Hand::Left, -0.4f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hand == Hand::Right ? "right-handed" : "left-handed");
    FreshRunningRig(c.hand);
    rig->SetMovementState(true);
    rig->simulationSpeed = 0;
    // Real copies this time, unlike the reference in the leg test, because the later state is
    // compared with this one.
    const RagdollMovement::LegParts legs = rig->legParts;
    const RagdollMovement::HandParts hands = rig->handParts;
    const Vec3 spine = rig->spineRotate;
    Steps(5);
    EXPECT_FLOAT_EQ(rig->GetAnimationSpeed(), 0);
    EXPECT_NEAR(rig->legParts.upRightRotate.x, legs.upRightRotate.x, kEps);
    EXPECT_NEAR(rig->legParts.upLeftRotate.x, legs.upLeftRotate.x, kEps);
    EXPECT_NEAR(rig->legParts.lowerRightRotate.x, legs.lowerRightRotate.x, kEps);
    EXPECT_NEAR(rig->spineRotate.y, spine.y, kEps);
    EXPECT_NEAR(rig->handParts.emptyHandRotate.z, hands.emptyHandRotate.z, kEps);
    EXPECT_NEAR(rig->handParts.emptyHandRotate2.x, hands.emptyHandRotate2.x, kEps);
    EXPECT_NEAR(rig->handParts.batHandRotate.x - hands.batHandRotate.x, 5 * c.forearmChangePerStep, kEps);
    // The legs stand still, so no limit is reached and the step cannot change.
    EXPECT_TRUE(rig->rightStep);
  }
}

TEST_F(RagdollMovementTest, TheAttackSwingDropsBelowRestThenComesBackPastItOnce) {
  for (Hand hand : {Hand::Right, Hand::Left}) {
    SCOPED_TRACE(hand == Hand::Right ? "right-handed" : "left-handed");
    FreshRunningRig(hand);
    // The attack switch is set without the movement switch, so the legs must remain at rest.
    rig->isAttack = true;
    const float rest = rig->hAttackStart.x;
    const float s = rig->speedAttack;
    float lowest = rest;
    float highest = rest;
    Steps(1);
    // Forward, the arm's y turns toward the weapon side's inside.
    EXPECT_NEAR(rig->handParts.attackHandRotate.y, hand == Hand::Right ? -s : s, kEps);
    // 200 steps are far more than the swing needs; the surplus shows that the arm stays at its end
    // point and does not start a second swing.
    for (int i = 0; i < 200; ++i) {
      Steps(1);
      lowest = std::min(lowest, rig->handParts.attackHandRotate.x);
      highest = std::max(highest, rig->handParts.attackHandRotate.x);
    }
    // From a rest of 10 the arm must pass -45, by no more than one increment.
    EXPECT_LT(lowest, rest - 55);
    EXPECT_GE(lowest, rest - 55 - s);
    EXPECT_GT(highest, rest + 25);
    // On the way back the arm must pass 35, rest plus 25. Here the overshoot may be up to three
    // increments instead of one.
    EXPECT_LE(highest, rest + 25 + 3 * s);
    EXPECT_TRUE(rig->handParts.isBack);
    EXPECT_FLOAT_EQ(rig->handParts.attackHandRotate.x, highest) << "the arm rests past the start until reset";
    ExpectPose(rig->activeArm, rig->handParts.attackHandRotate);
    EXPECT_FALSE(rig->isMovement) << "an attack alone does not walk";
    EXPECT_NEAR(rig->legParts.upRightRotate.x, rig->upRStart.x, kEps);
  }
}

// The weapon arm returns to its recorded angle and the return flag is cleared, while the spine
// keeps the turn the swing gave it.
TEST_F(RagdollMovementTest, ResettingTheAttackHandRestoresOnlyTheWeaponArm) {
  MakeRig();
  StartGame();
  rig->isAttack = true;
  const float spineRest = rig->spineRotate.y;
  Steps(20);  // mid-swing, on the way down
  const float sway = rig->spineRotate.y;
  ASSERT_GT(std::abs(sway - spineRest), 1.0f) << "the swing turns the spine";
  rig->isAttack = false;
  rig->ResetAttackHand();
  EXPECT_FALSE(rig->handParts.isBack);
  EXPECT_NEAR(rig->handParts.attackHandRotate.x, 10, kEps);
  EXPECT_NEAR(rig->handParts.attackHandRotate.y, 0, kEps);
  EXPECT_FLOAT_EQ(rig->spineRotate.y, sway);

  // The next attack swings down from the rest again.
  rig->isAttack = true;
  Steps(1);
  // The flag decides the direction: had the reset left it set, the first step would not go down
  // from 10.
  EXPECT_NEAR(rig->handParts.attackHandRotate.x, 10 - rig->speedAttack, kEps);
}

TEST_F(RagdollMovementTest, NothingMovesWhileTheGameIsNotRunning) {
  MakeRig();
  // Both switches are on, so the game not running is the one thing that holds the rig still.
  rig->SetMovementState(true);
  rig->isAttack = true;
  const RagdollMovement::LegParts legs = rig->legParts;
  const RagdollMovement::HandParts hands = rig->handParts;
  Steps(10);
  // The update has to cope with having no user to ask, not just with one whose game is stopped.
  User::ResetStatics();  // and without a game controller at all
  Steps(10);
  EXPECT_FLOAT_EQ(rig->legParts.upRightRotate.x, legs.upRightRotate.x);
  EXPECT_FLOAT_EQ(rig->handParts.attackHandRotate.x, hands.attackHandRotate.x);
  EXPECT_FLOAT_EQ(rig->handParts.batHandRotate.x, hands.batHandRotate.x);
  EXPECT_TRUE(rig->rightStep);
  ExpectPose(rig->rightUpLeg, {4, 0, 0});
  ExpectPose(rig->activeArm, {10, 0, 0});
}

TEST_F(RagdollMovementTest, ATPoseFreezesTheWalkingSwitchAndReachesItsTargets) {
  for (Hand hand : {Hand::Right, Hand::Left}) {
    SCOPED_TRACE(hand == Hand::Right ? "right-handed" : "left-handed");
    FreshRunningRig(hand);
    LogCapture log;
    // The pose blocks the walking switch from the moment it is requested, before its 0.2 seconds
    // have passed, so the call below is refused and logged.
    rig->SetTPose(0.2f);
    rig->SetMovementState(true);
    EXPECT_FALSE(rig->MovementState());
    EXPECT_EQ(log.Count(LogLevel::Info, {"Character isTPose ! Dont change isMovement."}), 1u);

    // 0.3 seconds lets the 0.2 second tweens finish.
    h.RunSeconds(0.3);
    const RagdollMovement::TPoseSettings& t = rig->TposeSettings;
    // Legs and head keep their resting x angle and turn about z, the two legs in opposite
    // directions.
    ExpectPose(rig->leftUpLeg, {6, 0, -t.legLocalEulerZ});
    ExpectPose(rig->rightUpLeg, {4, 0, t.legLocalEulerZ});
    ExpectPose(rig->head, {3, 0, t.headLocalEulerZ});
    const bool right = hand == Hand::Right;
    // The forearm targets belong to the body's sides while the bones are named by role, so a
    // left-handed rig takes them the other way round.
    ExpectPose(rig->activeForeArm, right ? t.rightHandLocalEuler : t.leftHandLocalEuler);
    ExpectPose(rig->secondForeArm, right ? t.leftHandLocalEuler : t.rightHandLocalEuler);

    rig->ResetPose();
    rig->SetMovementState(true);
    EXPECT_TRUE(rig->MovementState());
    // The capture still holds the first refusal; a count of 1 means that the second call added
    // none.
    EXPECT_EQ(log.Count(LogLevel::Info, {"isTPose"}), 1u) << "no message once the pose is over";
  }
}

// The five parts are both upper legs, both upper arms and the head. One missing part keeps the
// other four still as well.
TEST_F(RagdollMovementTest, TremblingNeedsAllFivePartsAndOutlivesTheKillOfTheUpperArms) {
  MakeRig();
  TweenManager& tweens = h.engine().tweens();
  // Keeps the head reachable while the rig's own handle is cleared, both for the check and for
  // putting it back.
  Handle<Transform> head = rig->head;
  rig->head.Reset();
  rig->ShakeParts(0.1f, 10);
  h.RunSeconds(0.05);
  for (const Handle<Transform>* bone : {&rig->leftUpLeg, &rig->rightUpLeg, &rig->activeArm, &rig->secondArm, &head})
    EXPECT_FALSE(tweens.IsTweening(bone->get())) << (*bone)->gameObject()->name();
  ExpectPose(rig->leftUpLeg, {6, 0, 0});

  rig->head = head;
  rig->ShakeParts(0.1f, 10);
  // One second is ten times the 0.1 passed in, so a tween that ran just once would be over.
  h.RunSeconds(1.0);  // endless: still going after many swings
  for (const Handle<Transform>* bone : {&rig->leftUpLeg, &rig->rightUpLeg, &rig->activeArm, &rig->secondArm, &rig->head})
    EXPECT_TRUE(tweens.IsTweening(bone->get())) << (*bone)->gameObject()->name();

  // This stops the legs and the head; the upper arms go on until the component is disabled below.
  rig->TweensKill();
  EXPECT_FALSE(tweens.IsTweening(rig->leftUpLeg.get()));
  EXPECT_FALSE(tweens.IsTweening(rig->rightUpLeg.get()));
  EXPECT_FALSE(tweens.IsTweening(rig->head.get()));
  EXPECT_TRUE(tweens.IsTweening(rig->activeArm.get())) << "the kill leaves the upper arms";
  EXPECT_TRUE(tweens.IsTweening(rig->secondArm.get()));

  rig->SetEnabled(false);
  EXPECT_FALSE(tweens.IsTweening(rig->activeArm.get())) << "a stopped movement leaves no tween behind";
}

}  // namespace
}  // namespace kp::test

/*
 * Checks the avatar on small stages built in code: where the camera turns, when stops hold or
 * release the path, the idle loop, pausing and death. A test usually adds its stops and enemies
 * first and then calls Begin, which wakes the controller, runs the Starts and starts the attempt.
 * Begin's argument is the time of one move in seconds, so 100 practically pins the avatar to its
 * start while 0.5 brings it to the next stop quickly. Results are read from the camera's euler
 * offset, the animator's parameters and the waypoint that is current.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FighterTestScene.h"
#include "platform/engine/Engine.h"
#include "platform/time/Clock.h"
#include "platform/tween/DelayedCall.h"
#include "platform/tween/TweenManager.h"

namespace kp::test {
namespace {

// --- The camera turns toward the enemies. ---

struct LookCase {
  const char* name;
  std::vector<Vec3> pelvises;  // relative to the avatar
  // In each case this is the nearest enemy, even where the camera looks at the middle of a group.
  int expectedTarget;          // index into pelvises
  // The enemy itself, or the middle of the group: (0, 0, 10) and (12, 0, 0) give (6, 0, 5), a
  // heading of about 50 degrees.
  Vec3 expectedLookPoint;      // relative to the avatar
};

class FighterLook : public FighterScene, public ::testing::WithParamInterface<LookCase> {};

TEST_P(FighterLook, TurnsTowardTheNearestOrTheGroupAround) {
  const LookCase& c = GetParam();
  // A long first move keeps the avatar at its start while the path runs.
  AddStraightPath(3);
  std::vector<Enemy*> enemies;
  for (Vec3 p : c.pelvises) enemies.push_back(AddEnemy(kAvatarStart + p));
  Begin(100);
  h.Step(3);

  EXPECT_EQ(fighter->target.get(), enemies[static_cast<size_t>(c.expectedTarget)]->pelvis.get());
  EXPECT_FLOAT_EQ(camera->eulerOffset.x, 10);
  EXPECT_LT(AngleGap(lookHeading(), Heading(c.expectedLookPoint)), 0.05f) << lookHeading();
  // Angles are compared through AngleGap because they wrap: 359.99 is 0.01 away from 0, not
  // 359.99.
  EXPECT_LT(AngleGap(camera->eulerOffset.z, 0), 0.05f);
  // The camera's manual position follows the avatar's height and depth.
  EXPECT_FLOAT_EQ(camera->targetPosition.y, avatarPosition().y);
  EXPECT_FLOAT_EQ(camera->targetPosition.z, avatarPosition().z);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FighterLook,
    ::testing::Values(LookCase{"OneAt2AmongTwoAt10And12", {{0, 0, 10}, {2, 0, 0}, {-12, 0, 0}}, 1, {2, 0, 0}},
                      LookCase{"OnlyAt10And12", {{0, 0, 10}, {12, 0, 0}}, 0, {6, 0, 5}},
                      LookCase{"At3And13BothInTheGroup", {{3, 0, 0}, {0, 0, 13}}, 0, {1.5f, 0, 6.5f}},
                      LookCase{"OneAt20", {{-20, 0, 0}}, 0, {-20, 0, 0}},
                      LookCase{"At15AndAt20", {{0, 0, -20}, {-15, 0, 0}}, 1, {-15, 0, 0}}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return info.param.name; });

TEST_F(FighterScene, WithoutEnemiesTheCameraLooksAtTheEscapeHelicopter) {
  AddStraightPath(3);
  SceneObject* heli = h.Create("Helicopter");
  auto* helicopter = heli->AddComponent<Helycopter>();
  SceneObject* body = h.Create("Body", heli->transform());
  // The heading must lead to the body, not to the helicopter's root. From the avatar it lies at
  // (-30, 0, 30), which is -45 degrees, and Heading adds 360 to make 315.
  body->transform()->SetPosition(kAvatarStart + Vec3{-30, 0, 30});
  helicopter->body = body;
  Begin(100);
  h.Step(3);
  EXPECT_LT(AngleGap(lookHeading(), 315), 0.05f) << lookHeading();
}

// --- The path. ---

enum class Attached { None, RemovedBeforeArrival, DestroyedBeforeArrival, Alive };

struct EnemyStopCase {
  const char* name;
  // What becomes of the stop's enemy before the avatar sets out for that stop.
  Attached attached;
  bool waits;
};

class FighterEnemyStop : public FighterScene, public ::testing::WithParamInterface<EnemyStopCase> {};

TEST_P(FighterEnemyStop, RunsOnOnlyOnceTheStopsEnemiesAreGone) {
  const EnemyStopCase& c = GetParam();
  AddStop(kAvatarStart);
  Waypoint* fight = AddStop(kAvatarStart + Vec3{0, 0, 5}, Waypoint::Type::Enemy);
  AddStop(kAvatarStart + Vec3{0, 0, 10});
  AddStop(kAvatarStart + Vec3{0, 0, 15});
  Begin(0.5f);
  // Waypoints gather their enemies when they start (no physics here), so attach by hand after.
  Enemy* enemy = nullptr;
  if (c.attached != Attached::None) {
    enemy = AddEnemy(kAvatarStart + Vec3{0, 0, 8});
    fight->AddEnemyToWaypoint(enemy->GetComponent<BoxCollider>(), true);
  }
  if (c.attached == Attached::RemovedBeforeArrival) fight->RemoveFromWaypoint(enemy->GetComponent<BoxCollider>());
  // Unlike the case above, nothing takes the collider off the stop by hand, so a destroyed enemy
  // has to count as gone by itself.
  if (c.attached == Attached::DestroyedBeforeArrival) h.scene().Destroy(enemy->gameObject());

  // A stop becomes current when the avatar is due to head for it, not when it is reached. An enemy
  // stop therefore holds the avatar at the stop before, here at z 0 and not at z 5.
  ASSERT_TRUE(h.RunUntil([&] { return IsCurrent(fight); }, 3));
  if (c.waits) {
    h.RunSeconds(2);
    EXPECT_NEAR(avatarPosition().z, 0, 1e-4f);
    EXPECT_TRUE(IsCurrent(fight));
    EXPECT_EQ(hands->GetInteger("Movement"), 1);  // stands while it waits
    fight->RemoveFromWaypoint(enemy->GetComponent<BoxCollider>());
  }
  // The clock starts once nothing holds the avatar: right away in the cases without a wait, after
  // the removal in the other.
  const double free = h.engine().time().unscaledTime();
  h.Step();
  EXPECT_EQ(hands->GetInteger("Movement"), 2);  // runs
  ASSERT_TRUE(h.RunUntil([&] { return !IsCurrent(fight); }, 2));
  // One plain move: the stop holds the avatar no longer than that.
  EXPECT_NEAR(h.engine().time().unscaledTime() - free, 0.5, 2.5 * Harness::kFrame);
  // The next move may have begun by the time this is read. At 5 units in 0.5 s a single frame
  // already shifts the avatar visibly, hence the wide tolerance.
  EXPECT_NEAR(avatarPosition().z, 5, 0.2f);
}

INSTANTIATE_TEST_SUITE_P(Cases, FighterEnemyStop,
                         ::testing::Values(EnemyStopCase{"NoneAttached", Attached::None, false},
                                           EnemyStopCase{"KilledBeforeArrival", Attached::RemovedBeforeArrival, false},
                                           EnemyStopCase{"DestroyedWithoutDying", Attached::DestroyedBeforeArrival, false},
                                           EnemyStopCase{"StillAlive", Attached::Alive, true}),
                         [](const ::testing::TestParamInfo<EnemyStopCase>& info) { return info.param.name; });

TEST_F(FighterScene, JumpStopsAreJumpedOverTheirOwnDurationWithTheirHeight) {
  AddStop(kAvatarStart);
  Waypoint* jump = AddStop(kAvatarStart + Vec3{0, 0, 4});
  jump->isJump = true;
  jump->jumpPower = 3;
  jump->delayJump = 0.6f;
  AddStop(kAvatarStart + Vec3{0, 0, 8});
  AddStop(kAvatarStart + Vec3{0, 0, 12});
  Begin(5);
  // The first stop lies where the avatar already stands, yet the move to it still takes its 5 s,
  // so the limit has to be longer than that.
  ASSERT_TRUE(h.RunUntil([&] { return IsCurrent(jump); }, 6));
  float highest = 0;
  h.RunUntil([&] {
    // Height is measured from the start, as jumpPower is; it is sampled once per check, so the
    // true peak can fall between two samples.
    highest = std::max(highest, avatarPosition().y - kAvatarStart.y);
    return !IsCurrent(jump);
  }, 2);
  EXPECT_NEAR(highest, 3, 0.1f);
  // With the ordinary 5 s move the avatar could not be here within the 2 s allowed above, so this
  // also shows that delayJump set the duration.
  EXPECT_NEAR(avatarPosition().z, 4, 0.1f);
}

TEST_F(FighterScene, TheWinComesHalfASecondAfterTheLastStopWhileStillWalking) {
  AddStop(kAvatarStart);
  AddStop(kAvatarStart + Vec3{0, 0, 5});
  Waypoint* last = AddStop(kAvatarStart + Vec3{0, 0, 10});
  const int stageBefore = user->currentStage;
  double wonAt = -1;
  Vec3 positionAtWin;
  // Time and place are captured inside the callback, because the avatar keeps walking after the
  // win is announced.
  auto won = user->onGameFinished.AddScoped([&] {
    wonAt = h.engine().time().unscaledTime();
    positionAtWin = avatarPosition();
  });
  Begin(2);
  ASSERT_TRUE(h.RunUntil([&] { return IsCurrent(last); }, 10));
  const double lastAt = h.engine().time().unscaledTime();
  EXPECT_TRUE(fighter->isFinish);
  ASSERT_TRUE(h.RunUntil([&] { return wonAt >= 0; }, 2));
  // The tolerance is under one frame, so the win has to fall on the very frame that completes the
  // half second.
  EXPECT_NEAR(wonAt - lastAt, 0.5, Harness::kFrame / 2);
  EXPECT_LT(positionAtWin.z, 9);  // still on the way
  EXPECT_EQ(user->currentStage, stageBefore + 1);
  EXPECT_TRUE(hands->GetTrigger("finish"));
  EXPECT_EQ(hands->GetInteger("Movement"), 1);  // the last walk is not a run
  h.RunSeconds(2);
  // The win doesn't cut the last move short: the avatar still arrives at its stop.
  EXPECT_NEAR(avatarPosition().z, 10, 1e-4f);
}

TEST_F(FighterScene, ADelayedLookHoldsTheCameraOnItsTargetForItsDelay) {
  AddStop(kAvatarStart);
  Waypoint* look = AddStop(kAvatarStart + Vec3{0, 0, 5});
  look->delayLook = 2;
  SceneObject* sight = h.Create("Sight");
  sight->transform()->SetPosition(kAvatarStart + Vec3{20, 0, 0});
  look->targetWhileDelay = Handle<Transform>(sight->transform(), sight);
  AddStop(kAvatarStart + Vec3{0, 0, 10});
  AddStop(kAvatarStart + Vec3{0, 0, 15});
  Enemy* enemy = AddEnemy(kAvatarStart + Vec3{-20, 0, 0});
  Begin(4);
  // The 2 s of the delay are counted from here, when the stop becomes current. The checks at 1.9 s
  // and 2.1 s enclose its end.
  ASSERT_TRUE(h.RunUntil([&] { return IsCurrent(look); }, 6));
  EXPECT_FALSE(fighter->target);
  const float held = lookHeading();
  // The sight stands 20 along +x from the start, which is heading 90, while the enemy waits on the
  // opposite side.
  EXPECT_LT(AngleGap(held, 90), 0.05f) << held;
  h.RunSeconds(1.9);
  EXPECT_FLOAT_EQ(lookHeading(), held);
  EXPECT_FALSE(fighter->target);
  h.RunSeconds(0.2);
  EXPECT_EQ(fighter->target.get(), enemy->pelvis.get());
  EXPECT_GT(AngleGap(lookHeading(), 90), 90.0f);  // toward the enemy, on the other side
}

// --- Idle loop. ---

TEST_F(FighterScene, IdleRepeatsEveryFifteenRealSecondsUntilTheAttemptStarts) {
  AddStraightPath(3);
  // Does the first half of Begin by hand, since Begin would also start the attempt and the idle
  // loop has to be seen before that.
  manager = h.Create("Waypoints")->AddComponent<WaypointsManager>();
  user->gameObject()->SetActive(true);
  EXPECT_TRUE(hands->GetTrigger("Idle"));
  // Nothing consumes the trigger in this controller, so it must be cleared by hand before a repeat
  // can be noticed.
  hands->ResetTrigger("Idle");
  // With scaled time frozen, only a timer on real time can still fire. 14.9 s and 15.1 s enclose
  // the repeat.
  h.engine().time().SetTimeScale(0);
  h.RunSeconds(14.9);
  EXPECT_FALSE(hands->GetTrigger("Idle"));
  h.RunSeconds(0.2);
  EXPECT_TRUE(hands->GetTrigger("Idle"));
  h.engine().time().SetTimeScale(1);
  user->settings.moveDuration = 100;  // no finish sequence (it sets "Idle" too)
  user->RunGame();
  // The trigger was left set above, so starting the attempt must clear it as well as end the loop.
  EXPECT_FALSE(hands->GetTrigger("Idle"));
  // Long enough for two more repeats, had the loop survived.
  h.RunSeconds(31);
  EXPECT_FALSE(hands->GetTrigger("Idle"));
}

// --- Pause and death. ---

TEST_F(FighterScene, PausingStopsThrowsAndADeathWhilePausedIsIgnored) {
  AddStraightPath(3);
  Begin(100);
  int revives = 0;
  auto offers = user->onRevive.AddScoped([&] { ++revives; });
  fighter->SetPause(true);
  EXPECT_FALSE(weapon->canThrow);
  fighter->GetKilled();
  // Gives an offer that comes a frame late the chance to be counted.
  h.Step();
  EXPECT_EQ(revives, 0);
  EXPECT_FALSE(fighter->dead);
  EXPECT_TRUE(user->gameIsRunning);
  fighter->SetPause(false);
  EXPECT_TRUE(weapon->canThrow);
}

TEST_F(FighterScene, ARefusedReviveKillsTheAvatarAndTipsTheCameraUpInRealTime) {
  AddStraightPath(3);
  AddEnemy(kAvatarStart + Vec3{0, 0, 3});
  Begin(100);
  h.Step(2);
  ASSERT_TRUE(fighter->target);
  // Both are kept from before the death, because the checks below compare against them.
  const Vec3 handsAt = hands->transform()->position();
  const Vec3 lookBefore = camera->eulerOffset;
  // Without a revive screen the controller refuses the revive at once.
  fighter->GetKilled();
  EXPECT_TRUE(fighter->dead);
  EXPECT_TRUE(fighter->isFinish);
  EXPECT_FALSE(fighter->target);
  EXPECT_FALSE(user->gameIsRunning);
  EXPECT_TRUE(hands->GetTrigger("fail"));
  EXPECT_EQ(hands->transform()->parent(), nullptr);
  // The hands hang under the camera, so they would swing up with it if they stayed attached.
  // Letting go must not move them in the world.
  EXPECT_EQ(hands->transform()->position(), handsAt);
  EXPECT_FLOAT_EQ(camera->rotationSmoothDamp, 0.3f);

  // Frozen scaled time shows that the tilt runs on real time. It has not begun after 0.15 s and is
  // complete after 0.25 s, with only the pitch changed.
  h.engine().time().SetTimeScale(0);
  h.RunSeconds(0.15);
  EXPECT_FLOAT_EQ(camera->eulerOffset.x, lookBefore.x);
  h.RunSeconds(0.1);
  EXPECT_FLOAT_EQ(camera->eulerOffset.x, -65);
  EXPECT_FLOAT_EQ(camera->eulerOffset.y, lookBefore.y);
  EXPECT_FLOAT_EQ(camera->eulerOffset.z, lookBefore.z);

  int revives = 0;
  // Subscribed after the first death, so the count covers the second call alone.
  auto offers = user->onRevive.AddScoped([&] { ++revives; });
  fighter->GetKilled();
  EXPECT_EQ(revives, 0);  // dead is final
}

// Disabling the avatar reaches beyond its own tweens: the delayed call here has no tie to it and
// must still end without being called.
TEST_F(FighterScene, DisablingTheAvatarEndsEveryTweenOfTheGame) {
  Begin();
  bool called = false;
  Tween other = DelayedCall(h.engine().tweens(), 1, [&] { called = true; });
  fighter->SetEnabled(false);
  h.RunSeconds(1.5);
  EXPECT_FALSE(other.IsActive());
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace kp::test

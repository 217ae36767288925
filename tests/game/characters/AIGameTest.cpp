/*
 * Checks when an enemy walks, attacks, holds still or dies, using the classic enemy template in
 * the loaded game scene. The fixture finds the first enemy stop on the path; PlaceNear puts an
 * enemy beside it and lets the stop assign its enemies, and ReachTheStop runs the attempt until
 * that stop is the current one. The tests then step the game and read the enemy's fields, and see
 * a kill through the user's onRevive event. Two tests call Behaviour directly to judge a single
 * decision, and two others build a new harness per case instead of using the fixture's path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/AI.h"
#include "characters/Enemy.h"
#include "characters/RagdollMovement.h"
#include "platform/physics/Rigidbody.h"
#include "level/Waypoint.h"
#include "platform/assets/Assets.h"
#include "platform/physics/Collider.h"
#include "support/GameHarness.h"

namespace kp::test {
namespace {

// Classic enemies placed by the first stage's enemy stop of the real game
// scene, with the avatar walking the path.
class AIGame : public ::testing::Test {
 protected:
  // A fatal failure in here makes GoogleTest skip the test body, so the tests can use path and
  // fight without checking them again.
  void SetUp() override {
    ASSERT_TRUE(game.loaded());
    game.Step();
    path = WaypointsManager::instance.get();
    ASSERT_NE(path, nullptr);
    // Empty handles are skipped, and the !fight condition keeps the first match in list order when
    // later stops are of the same type.
    for (const Handle<Waypoint>& w : path->waypoints)
      if (w && w->type == Waypoint::Type::Enemy && !fight) fight = w.get();
    ASSERT_NE(fight, nullptr);
  }

  // An enemy at `offset` from the stop (on the quay the stop stands on),
  // facing back along the path and held by the stop.
  Enemy* PlaceNear(Vec3 offset, bool isStatic) {
    // The offset is added in world axes, without the stop's rotation. Failures use EXPECT and a
    // null return because ASSERT needs a function returning void, so a caller has to check the
    // pointer.
    auto made = game.runtime().assets().Instantiate(game.scene(), "templates/enemies/EnemyClassic",
                                                   fight->transform()->position() + offset,
                                                   Quat::Euler(0, 180, 0));
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    if (!made.ok()) return nullptr;
    Enemy* enemy = made.value()->GetComponent<Enemy>();
    // Set before the step below, so the enemy enters its first game step with the wanted value.
    // The stop assigns its enemies after that step.
    enemy->aiScript->isStatic = isStatic;
    game.Step();
    fight->AssignClosestEnemies();
    return enemy;
  }

  // Runs the attempt until the avatar waits at the stop.
  void ReachTheStop() {
    game.user()->RunGame();
    ASSERT_TRUE(game.RunUntil([&] { return path->currentWaypoint.get() == fight; }, 30));
  }

  // Beside the stop and a little ahead: out of reach of the waiting avatar, near enough to be noticed.
  static constexpr Vec3 kOutOfReach{-3.0f, 0, 1.8f};

  GameHarness game;
  WaypointsManager* path = nullptr;
  Waypoint* fight = nullptr;
};

TEST_F(AIGame, ANoticedEnemyWalksAtTheWaitingAvatarAndItsAttackOpensTheReviveOffer) {
  Enemy* enemy = PlaceNear(kOutOfReach, false);
  ASSERT_NE(enemy, nullptr);
  bool killed = false;
  // killed is declared before listener, so at the end of the test the listener is destroyed first
  // and does not outlive the flag it writes to.
  auto listener = game.user()->onRevive.AddScoped([&] { killed = true; });
  ReachTheStop();
  // The offset alone is sqrt(3 * 3 + 1.8 * 1.8), about 3.5 units. The distance has to lie between
  // the two limits: beyond the attack range so that the enemy must walk, and inside the noticing
  // range so that it does.
  EXPECT_GT(enemy->DistanceToPlayer(), AI::kAttackDistance);
  EXPECT_LT(enemy->DistanceToPlayer(), enemy->aiScript->distanceFindPlayer) << "noticed";
  Transform* leftUpLeg = enemy->transform()->FindDescendant("LeftUpperLeg");
  Transform* head = enemy->transform()->FindDescendant("Head");
  // The start values lie outside what the pose can reach, so the first sample replaces them. The
  // predicate below does the sampling, once per evaluation, for as long as the walk lasts.
  float lowestHead = 10, minSwing = 1e9f, maxSwing = -1e9f;
  ASSERT_TRUE(game.RunUntil(
      [&] {
        lowestHead = std::min(lowestHead, head->position().y);
        const float swing = leftUpLeg->localEulerAngles().x;
        // Maps an angle from 0..360 to -180..180. A leg swinging from 10 to -10 degrees reads as
        // 10 and 350; without this the range would come out as 340 instead of 20.
        const float signedSwing = swing > 180 ? swing - 360 : swing;
        minSwing = std::min(minSwing, signedSwing);
        maxSwing = std::max(maxSwing, signedSwing);
        return enemy->DistanceToPlayer() <= AI::kAttackDistance;
      },
      10))
      << "still " << enemy->DistanceToPlayer() << " away";
  EXPECT_GT(lowestHead, 1.3f) << "walks without falling over";
  EXPECT_GT(maxSwing - minSwing, 20.0f) << "its legs swing";
  EXPECT_EQ(enemy->currentTarget.get(), game.user()->fighter->gameObject());
  EXPECT_TRUE(game.RunUntil([&] { return enemy->isAttacking; }, 0.5));
  EXPECT_FALSE(killed) << "the swing takes 0.75 s";
  EXPECT_TRUE(game.RunUntil([&] { return killed; }, 1));
}

TEST_F(AIGame, AStaticEnemyNeverWalksOrTurns) {
  Enemy* enemy = PlaceNear(kOutOfReach, true);
  ASSERT_NE(enemy, nullptr);
  bool killed = false;
  auto listener = game.user()->onRevive.AddScoped([&] { killed = true; });
  // Taken before the avatar sets off, so the 0.1 limit covers its whole walk to the stop as well
  // as the three seconds after it.
  const Vec3 start = enemy->pelvisObject()->transform()->position();
  ReachTheStop();
  game.RunSeconds(3);
  EXPECT_FALSE(killed);
  EXPECT_LT(Vec3::Distance(start, enemy->pelvisObject()->transform()->position()), 0.1f);
  EXPECT_FALSE(enemy->currentTarget);
}

TEST_F(AIGame, AStaticEnemyStillAttacksWithinReach) {
  ReachTheStop();
  // Next to where the avatar waits.
  const Vec3 avatar = game.user()->fighter->transform()->position();
  // PlaceNear adds the stop's position, which the subtraction cancels, so the enemy stands at
  // avatar + (1, 0, 0.8). That is about 1.28 units away and within the attack range.
  Enemy* enemy = PlaceNear(avatar - fight->transform()->position() + Vec3{1.0f, 0, 0.8f}, true);
  ASSERT_NE(enemy, nullptr);
  bool killed = false;
  auto listener = game.user()->onRevive.AddScoped([&] { killed = true; });
  EXPECT_TRUE(game.RunUntil([&] { return enemy->isAttacking; }, 0.2));
  EXPECT_TRUE(game.RunUntil([&] { return killed; }, 1));
}

TEST_F(AIGame, AKnockedDownEnemyNeitherWalksNorAttacks) {
  Enemy* enemy = PlaceNear(kOutOfReach, false);
  ASSERT_NE(enemy, nullptr);
  bool killed = false;
  auto listener = game.user()->onRevive.AddScoped([&] { killed = true; });
  ReachTheStop();
  enemy->TakeHit(enemy->transform()->FindDescendant("Spine"), nullptr);
  // Read after the hit and compared exactly below, so even a tiny shift of the root while the
  // enemy is down fails the test.
  const Vec3 root = enemy->transform()->position();
  game.RunSeconds(2);
  EXPECT_TRUE(enemy->knockDown);
  EXPECT_FALSE(enemy->isAttacking);
  EXPECT_EQ(enemy->transform()->position(), root) << "the root waits for the ragdoll";
  EXPECT_FALSE(killed);
}

TEST_F(AIGame, AtTwoUnitsItAttacksAndJustBeyondItWalks) {
  ReachTheStop();
  // The two distances enclose the limit: 2.0 itself still counts as within reach, while 2.01 must
  // start a walk.
  const struct {
    float distance;
    bool attacks;
  } cases[] = {{2.0f, true}, {2.01f, false}};
  float x = -2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    Enemy* enemy = PlaceNear({x, 0, 3.5f}, false);
    x += 4;
    ASSERT_NE(enemy, nullptr);
    game.RunSeconds(0.2);
    // The avatar, straight in front of the pelvis at exactly that distance.
    Transform* avatar = game.user()->fighter->transform();
    const Vec3 hip = enemy->pelvisObject()->transform()->position();
    Vec3 at{hip.x, hip.y, hip.z - c.distance};
    avatar->SetPosition(at);
    // Rounding in hip.z - c.distance can leave the measured distance a hair above the wanted one,
    // which at 2.0 would turn the attack into a walk. Each pass moves the avatar by one
    // representable float towards the hip until the distance is no longer too large.
    while (enemy->DistanceToPlayer() > c.distance) {
      at.z = std::nextafter(at.z, hip.z);
      avatar->SetPosition(at);
    }
    ASSERT_LE(enemy->DistanceToPlayer(), c.distance);
    // Bounds the correction from the other side: 2.01 less 1e-5 is still above 2.0, so the second
    // case stays out of reach.
    ASSERT_GT(enemy->DistanceToPlayer(), c.distance - 1e-5f);
    // Called directly, with no game step since the placement, so the decision is made at exactly
    // the distance checked above.
    enemy->aiScript->Behaviour();
    EXPECT_EQ(enemy->isAttacking, c.attacks);
    EXPECT_EQ(enemy->ragdollMovement->MovementState(), !c.attacks) << "walks, or stands to swing";
    EXPECT_EQ(enemy->moveDirection.sqrMagnitude() > 0, !c.attacks);
    if (!c.attacks) {
      EXPECT_EQ(enemy->currentTarget.get(), game.user()->fighter->gameObject());
    }
    game.scene().Destroy(enemy->gameObject());
    game.Step();
  }
}

TEST_F(AIGame, TheAttackKillsTheAvatarThreeQuartersOfASecondLaterUnlessPausedOrHitMeanwhile) {
  const struct {
    const char* name;
    bool pause, hit, kills;
  } cases[] = {{"uninterrupted", false, false, true}, {"paused", true, false, false}, {"hit", false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own attempt, since the first one ends with the avatar's death. The
    // fixture's game stays alive beside it, so the stop is looked up again for this run.
    GameHarness run;
    ASSERT_TRUE(run.loaded());
    run.Step();
    WaypointsManager* stops = WaypointsManager::instance.get();
    Waypoint* stop = nullptr;
    for (const Handle<Waypoint>& w : stops->waypoints)
      if (w && w->type == Waypoint::Type::Enemy && !stop) stop = w.get();
    ASSERT_NE(stop, nullptr);
    run.user()->RunGame();
    ASSERT_TRUE(run.RunUntil([&] { return stops->currentWaypoint.get() == stop; }, 30));
    const Vec3 avatar = run.user()->fighter->transform()->position();
    auto made = run.runtime().assets().Instantiate(run.scene(), "templates/enemies/EnemyClassic",
                                                  avatar + Vec3{1.0f, 0, 0.8f}, Quat::Euler(0, 180, 0));
    ASSERT_TRUE(made.ok());
    Enemy* enemy = made.value()->GetComponent<Enemy>();
    enemy->aiScript->isStatic = true;
    bool killed = false;
    auto listener = run.user()->onRevive.AddScoped([&] { killed = true; });
    ASSERT_TRUE(run.RunUntil([&] { return enemy->isAttacking; }, 0.3));
    const double swingAt = run.engine().time().time();
    // 0.4 s is inside the 0.75 s swing, so the pause or the hit arrives before the blow lands.
    run.RunSeconds(0.4);
    if (c.pause) enemy->SetPause(true);
    if (c.hit) enemy->TakeHit(enemy->transform()->FindDescendant("Spine"), nullptr);
    EXPECT_FALSE(killed);
    // Waits until about 1.4 s after the start of the swing, well past 0.75 s, so a blow that was
    // merely delayed a little would still be noticed.
    const bool died = run.RunUntil([&] { return killed; }, 1.0);
    EXPECT_EQ(died, c.kills);
    if (c.kills) {
      EXPECT_NEAR(run.engine().time().time() - swingAt, 0.75, 0.05);
    }
  }
}

TEST_F(AIGame, BeforeTheStartOnlyAStandingEnemyIsPushedDown) {
  const struct {
    const char* name;
    bool knock, kill;
    float pushed;
  } cases[] = {{"standing", false, false, -2}, {"knocked down", true, false, 0}, {"dead", false, true, 0}};
  float x = -2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Enemy* enemy = PlaceNear({x, 0, 4}, true);
    x += 2;
    ASSERT_NE(enemy, nullptr);
    game.RunSeconds(0.3);
    // Zero damage leaves the HP out of it: the call with false only knocks the enemy down, and the
    // one with true kills it whatever its HP.
    if (c.knock) enemy->TakeDamage(0, false);
    if (c.kill) enemy->TakeDamage(0, true);
    ASSERT_FALSE(game.user()->gameIsRunning);
    Rigidbody* hip = enemy->pelvisBody();
    // Nothing but Behaviour runs between the two readings, so gravity has no part in the
    // difference, which is the push alone.
    const float before = hip->velocity().y;
    enemy->aiScript->Behaviour();
    EXPECT_NEAR(hip->velocity().y - before, c.pushed, 1e-4f);
  }
}

// Off the side of the stage's first platform, which has no wall on its right.
TEST_F(AIGame, AnEnemyOffItsPlatformFallsFastAndDiesBelowItsFloorUnlessExempt) {
  for (bool failEnemy : {false, true}) {
    SCOPED_TRACE(failEnemy ? "exempt" : "not exempt");
    GameHarness run;
    ASSERT_TRUE(run.loaded());
    run.Step();
    auto made = run.runtime().assets().Instantiate(run.scene(), "templates/enemies/EnemyClassic", {3.0f, 0, 2},
                                                  Quat::Euler(0, 180, 0));
    ASSERT_TRUE(made.ok());
    Enemy* enemy = made.value()->GetComponent<Enemy>();
    enemy->aiScript->isStatic = true;
    enemy->failEnemy = failEnemy;
    run.RunSeconds(0.3);
    // The floor height must be known before the enemy is carried off, because the depth at which
    // it dies is measured from it.
    ASSERT_NEAR(enemy->highMainFloor, 0, 1e-3f);
    run.user()->RunGame();
    // Carried over the edge, standing.
    for (const Handle<Rigidbody>& s : enemy->rgSegments) s->SetPosition(s->position() + Vec3{2.5f, 0, 0});
    run.Step();
    const float startY = enemy->pelvisObject()->transform()->position().y;
    run.RunSeconds(0.3);
    if (!enemy->knockDown) {
      // Free fall would drop 0.44 in 0.3 s; the extra pull drags it faster.
      EXPECT_LT(enemy->pelvisObject()->transform()->position().y, startY - 0.6f);
    }
    // Overwritten at each evaluation, so it ends up as the height at the moment death was first
    // seen. In the exempt case the wait has to run out with the enemy alive.
    float yAtDeath = 0;
    const bool died = run.RunUntil(
        [&] {
          yAtDeath = enemy->pelvisObject()->transform()->position().y;
          return enemy->dead;
        },
        2);
    EXPECT_EQ(died, !failEnemy);
    if (died) {
      EXPECT_LT(yAtDeath, enemy->highMainFloor - AI::kFallDepth);
      EXPECT_GT(yAtDeath, enemy->highMainFloor - AI::kFallDepth - 0.6f) << "as soon as it is below";
    }
  }
}

}  // namespace
}  // namespace kp::test

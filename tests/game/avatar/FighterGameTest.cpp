/*
 * Plays the avatar through the stage of the loaded game scene and checks the win, the hold at an
 * enemy stop and both answers to a revive offer. SetUp steps once so that the waypoint path exists
 * before a test reads it; each test then calls RunGame and advances the game through the harness.
 * No player is present, so the tests clear enemy stops themselves with ClearCurrentStop, without
 * which the avatar would wait there until the time limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "avatar/Fighter.h"
#include "avatar/Follow.h"
#include "avatar/UserInput.h"
#include "avatar/WeaponHandler.h"
#include "characters/Enemy.h"
#include "core/GameLayers.h"
#include "level/Waypoint.h"
#include "platform/animation/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "support/GameHarness.h"
#include "ui/UIReviveScreen.h"

namespace kp::test {
namespace {

// The real game scene: the avatar walks the created stage's path.
class FighterGame : public ::testing::Test {
 protected:
  // A fatal failure here keeps gtest from running the test body, so the tests can use fighter and
  // path without checking them again.
  void SetUp() override {
    ASSERT_TRUE(game.loaded());
    fighter = game.user() ? game.user()->fighter.get() : nullptr;
    ASSERT_NE(fighter, nullptr);
    game.Step();  // the Starts: the manager builds its path
    path = WaypointsManager::instance.get();
    ASSERT_NE(path, nullptr);
    ASSERT_GE(path->waypoints.size(), 3u);
  }

  // Kills the enemies of the stop the avatar waits at, as a player's knives would.
  void ClearCurrentStop() {
    Waypoint* stop = path->currentWaypoint.get();
    if (!stop || stop->type != Waypoint::Type::Enemy || !Level::instance) return;
    // Walks a copy of the list, so a kill that takes its collider off the stop can't invalidate
    // the loop. Empty handles and colliders without an Enemy are passed over.
    for (const Handle<Collider>& col : std::vector<Handle<Collider>>(stop->enemiesList)) {
      if (Enemy* enemy = col ? col->GetComponent<Enemy>() : nullptr) enemy->TakeDamage(0, true);
    }
  }

  // Unscaled time, so a change of the time scale can't stretch a measured interval.
  double now() { return game.engine().time().unscaledTime(); }

  GameHarness game;
  Fighter* fighter = nullptr;
  WaypointsManager* path = nullptr;
};

TEST_F(FighterGame, WalksTheWholeStageAndWinsHalfASecondAfterTheLastStop) {
  game.user()->RunGame();
  Waypoint* last = path->waypoints.back().get();
  double lastAt = -1, wonAt = -1;
  auto won = game.user()->onGameFinished.AddScoped([&] { wonAt = now(); });
  // The condition also plays the game: on each check it clears the stop that holds the avatar and
  // notes when the last stop first becomes current. The -1 start values mean "not yet", so lastAt
  // is written once and wonAt ends the run.
  ASSERT_TRUE(game.RunUntil([&] {
    ClearCurrentStop();
    if (lastAt < 0 && path->currentWaypoint == last) lastAt = now();
    return wonAt >= 0;
  }, 120));
  ASSERT_GE(lastAt, 0);
  EXPECT_NEAR(wonAt - lastAt, 0.5, GameHarness::kFrame);
  EXPECT_TRUE(fighter->isFinish);
  EXPECT_FALSE(fighter->dead);
}

TEST_F(FighterGame, HoldsAtAnEnemyStopFacingItsEnemiesAndThrowsOnTaps) {
  Waypoint* fight = nullptr;
  for (const Handle<Waypoint>& stop : path->waypoints)
    if (!fight && stop && stop->type == Waypoint::Type::Enemy) fight = stop.get();
  ASSERT_NE(fight, nullptr) << "the first stage has an enemy stop";
  // An enemy standing just past the stop, gathered by the stop like the stage's own.
  SceneObject* body = game.scene().CreateObject("Enemy", Level::instance->transform());
  body->SetLayer(GameLayers::kMainEnemy);
  body->transform()->SetPosition(fight->transform()->position() + Vec3{1, 0, 4});
  body->AddComponent<BoxCollider>();
  auto* enemy = body->AddComponent<Enemy>();
  SceneObject* pelvis = game.scene().CreateObject("Pelvis", body->transform());
  pelvis->transform()->SetLocalPosition({0, 1, 0});
  enemy->pelvis = pelvis;
  // Looks the enemy up before adding it, so the level never lists it twice if it is already
  // registered.
  if (std::find(Level::instance->allEnemies.begin(), Level::instance->allEnemies.end(), enemy) ==
      Level::instance->allEnemies.end())
    Level::instance->allEnemies.emplace_back(enemy);
  game.Step();
  // The stops gathered their enemies when they started, in SetUp's step, before this one existed,
  // so the stop has to gather again.
  fight->AssignClosestEnemies();
  ASSERT_EQ(fight->enemiesList.size(), 1u);

  int throws = 0;
  auto thrown = fighter->weaponHandler->onThrow.AddScoped([&](bool, Collider*) { ++throws; });
  game.user()->RunGame();
  ASSERT_TRUE(game.RunUntil([&] { return path->currentWaypoint == fight; }, 60));
  const Vec3 waitingAt = fighter->transform()->position();
  game.RunSeconds(3);
  EXPECT_EQ(path->currentWaypoint.get(), fight);
  // Exact equality after three seconds: a waiting avatar must not drift at all.
  EXPECT_EQ(fighter->transform()->position(), waitingAt);
  ASSERT_TRUE(fighter->target);
  EXPECT_EQ(fighter->target.get(), pelvis);

  game.TapScreen({360, 640});
  EXPECT_EQ(throws, 1);

  ClearCurrentStop();
  EXPECT_TRUE(game.RunUntil([&] { return path->currentWaypoint != fight; }, 10));
}

TEST_F(FighterGame, ADeclinedReviveOfferKillsTheAvatarAndTipsTheCameraUp) {
  game.user()->RunGame();
  game.RunSeconds(0.5);
  UIReviveScreen* offer = game.ui()->reviveScreen.get();
  ASSERT_NE(offer, nullptr);
  Follow* camera = game.ui()->userCamera.get();
  Animator* hands = fighter->weaponHandler->handAnim.get();
  ASSERT_NE(hands, nullptr);

  fighter->GetKilled();
  ASSERT_TRUE(offer->gameObject()->activeInHierarchy());
  EXPECT_TRUE(fighter->Cutscene);
  EXPECT_FALSE(fighter->weaponHandler->canThrow);
  EXPECT_FALSE(fighter->dead);  // not before the offer is refused
  fighter->GetKilled();         // the offer is already open
  // A second listener would make one refusal count twice.
  EXPECT_EQ(offer->onReviveFailed.Count(), 1u);

  const float pitch = camera->eulerOffset.x;
  offer->CloseReviveScreen(true);
  EXPECT_TRUE(fighter->dead);
  EXPECT_TRUE(fighter->isFinish);
  EXPECT_EQ(hands->transform()->parent(), nullptr);
  // Refusing kills the avatar within the call, but the tilt comes later: the pitch is still the
  // old one here and has reached -65 a quarter of a second on.
  EXPECT_FLOAT_EQ(camera->eulerOffset.x, pitch);
  game.RunSeconds(0.25);
  EXPECT_FLOAT_EQ(camera->eulerOffset.x, -65);
}

TEST_F(FighterGame, AGrantedReviveLetsTheAvatarThrowAndWalkOn) {
  game.user()->RunGame();
  game.RunSeconds(0.5);
  UIReviveScreen* offer = game.ui()->reviveScreen.get();
  ASSERT_NE(offer, nullptr);
  fighter->GetKilled();
  offer->Revive_Callback(true);
  // The controller fades to black and back, then frees every character.
  ASSERT_TRUE(game.RunUntil([&] { return !fighter->Cutscene; }, 5));
  EXPECT_TRUE(game.user()->gameIsRunning);
  EXPECT_FALSE(fighter->dead);
  EXPECT_TRUE(fighter->weaponHandler->canThrow);
  double wonAt = -1;
  auto won = game.user()->onGameFinished.AddScoped([&] { wonAt = now(); });
  // Playing on to the win shows that the path really resumed after the revive and that the flags
  // above are not just reset.
  EXPECT_TRUE(game.RunUntil([&] {
    ClearCurrentStop();
    return wonAt >= 0;
  }, 120));
}

}  // namespace
}  // namespace kp::test

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "avatar/Fighter.h"
#include "avatar/UserInput.h"
#include "avatar/WeaponHandler.h"
#include "characters/Enemy.h"
#include "core/GameLayers.h"
#include "level/Waypoint.h"
#include "platform/animation/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "support/GameHarness.h"

namespace kp::test {
namespace {

// The real game scene: the avatar walks the created stage's path.
class FighterGame : public ::testing::Test {
 protected:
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
    for (const Handle<Collider>& col : std::vector<Handle<Collider>>(stop->enemiesList)) {
      if (Enemy* enemy = col ? col->GetComponent<Enemy>() : nullptr) enemy->TakeDamage(0, true);
    }
  }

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
  if (std::find(Level::instance->allEnemies.begin(), Level::instance->allEnemies.end(), enemy) ==
      Level::instance->allEnemies.end())
    Level::instance->allEnemies.emplace_back(enemy);
  game.Step();
  fight->AssignClosestEnemies();
  ASSERT_EQ(fight->enemiesList.size(), 1u);

  int throws = 0;
  auto thrown = fighter->weaponHandler->onThrow.AddScoped([&](bool, Collider*) { ++throws; });
  game.user()->RunGame();
  ASSERT_TRUE(game.RunUntil([&] { return path->currentWaypoint == fight; }, 60));
  const Vec3 waitingAt = fighter->transform()->position();
  game.RunSeconds(3);
  EXPECT_EQ(path->currentWaypoint.get(), fight);
  EXPECT_EQ(fighter->transform()->position(), waitingAt);
  ASSERT_TRUE(fighter->target);
  EXPECT_EQ(fighter->target.get(), pelvis);

  game.TapScreen({360, 640});
  EXPECT_EQ(throws, 1);

  ClearCurrentStop();
  EXPECT_TRUE(game.RunUntil([&] { return path->currentWaypoint != fight; }, 10));
}

}  // namespace
}  // namespace kp::test

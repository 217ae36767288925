#include <gtest/gtest.h>

#include <string>

#include "characters/AI.h"
#include "characters/Enemy.h"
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
  void SetUp() override {
    ASSERT_TRUE(game.loaded());
    game.Step();
    path = WaypointsManager::instance.get();
    ASSERT_NE(path, nullptr);
    for (const Handle<Waypoint>& w : path->waypoints)
      if (w && w->type == Waypoint::Type::Enemy && !fight) fight = w.get();
    ASSERT_NE(fight, nullptr);
  }

  // An enemy at `offset` from the stop (on the quay the stop stands on),
  // facing back along the path and held by the stop.
  Enemy* PlaceNear(Vec3 offset, bool isStatic) {
    auto made = game.runtime().assets().Instantiate(game.scene(), "templates/enemies/EnemyClassic",
                                                   fight->transform()->position() + offset,
                                                   Quat::Euler(0, 180, 0));
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    if (!made.ok()) return nullptr;
    Enemy* enemy = made.value()->GetComponent<Enemy>();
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
  auto listener = game.user()->onRevive.AddScoped([&] { killed = true; });
  ReachTheStop();
  EXPECT_GT(enemy->DistanceToPlayer(), AI::kAttackDistance);
  EXPECT_LT(enemy->DistanceToPlayer(), enemy->aiScript->distanceFindPlayer) << "noticed";
  ASSERT_TRUE(game.RunUntil([&] { return enemy->DistanceToPlayer() <= AI::kAttackDistance; }, 10))
      << "still " << enemy->DistanceToPlayer() << " away";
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
  const Vec3 root = enemy->transform()->position();
  game.RunSeconds(2);
  EXPECT_TRUE(enemy->knockDown);
  EXPECT_FALSE(enemy->isAttacking);
  EXPECT_EQ(enemy->transform()->position(), root) << "the root waits for the ragdoll";
  EXPECT_FALSE(killed);
}

}  // namespace
}  // namespace kp::test

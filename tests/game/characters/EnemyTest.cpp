/*
 * Tests how an enemy takes damage and dies, and what its death changes elsewhere: the level's kill
 * count and enemy list, and the avatar's target. The level scene fixture supplies the user,
 * enemies and levels. Enemies are created before the level, whose list then holds them, and damage
 * is applied by direct calls without running frames. A last test covers the enemy's own list of
 * stops.
 */
#include <gtest/gtest.h>

#include <string>

#include "avatar/Fighter.h"
#include "game/level/LevelSceneSupport.h"

namespace kp::test {
namespace {

using EnemyTest = LevelScene;

struct DamageCase {
  int damage;
  bool oneShot;
  int hpAfter;
  bool dies;
};

// An enemy starts with 4 hit points, as the row without damage shows. The pool is not clamped: 6
// damage leaves -2. A one shot with 0 damage empties it to exactly 0.
TEST_F(EnemyTest, DamageTakesHitPointsAndAOneShotOrAnEmptyPoolKillsOnce) {
  const DamageCase cases[] = {
      {1, false, 3, false},
      {3, false, 1, false},
      {4, false, 0, true},
      {6, false, -2, true},
      {0, true, 0, true},
      {0, false, 4, false},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.damage) + (c.oneShot ? " one shot" : ""));
    // Clearing the scene also removes the fixture's user, so a new one is created and the game
    // started again before the next enemy.
    h.scene().DestroyAll();
    user = h.Create("User")->AddComponent<User>();
    StartGame();
    Enemy* enemy = MakeEnemy({0, 0, 10});
    Level* level = MakeLevel(StraightPath(3));
    enemy->TakeDamage(c.damage, c.oneShot);
    EXPECT_FLOAT_EQ(enemy->HP, static_cast<float>(c.hpAfter));
    EXPECT_EQ(enemy->dead, c.dies);
    EXPECT_EQ(level->countKillEnemy(), c.dies ? 1 : 0);
    EXPECT_EQ(level->allEnemies.size(), c.dies ? 0u : 1u);

    // The dead still take hits but never report or count a second kill.
    EXPECT_FALSE(enemy->TakeDamage(4, true) && c.dies);
    enemy->Dead();
    // An enemy that survived its case is killed by the one shot above, so the count of 1 is
    // checked just for those already dead.
    if (c.dies) {
      EXPECT_EQ(level->countKillEnemy(), 1);
    }
    EXPECT_TRUE(user->gameIsRunning) << "an enemy's death is no loss";
  }
}

// The kill count and the enemy list are separate: a boss stage still drops the dead enemy from the
// list.
TEST_F(EnemyTest, OnABossStageADeadEnemyLeavesTheLevelWithoutCountingAKill) {
  Enemy* enemy = MakeEnemy({0, 0, 10});
  Level* level = MakeLevel(StraightPath(3), Level::StageType::BossStage);
  ASSERT_EQ(level->allEnemies.size(), 1u);
  enemy->TakeDamage(4, false);
  EXPECT_EQ(level->countKillEnemy(), 0);
  EXPECT_TRUE(level->allEnemies.empty());
}

TEST_F(EnemyTest, TheAvatarStopsLookingAtAnEnemyThatDies) {
  Enemy* looked = MakeEnemy({0, 0, 10});
  SceneObject* pelvis = h.Create("Pelvis", looked->transform());
  looked->pelvis = pelvis;
  Enemy* other = MakeEnemy({0, 0, 12});
  MakeLevel(StraightPath(3));
  auto* fighter = h.Create("Avatar")->AddComponent<Fighter>();
  user->fighter = fighter;

  EXPECT_EQ(looked->pelvisObject(), pelvis);
  EXPECT_EQ(other->pelvisObject(), other->gameObject()) << "without a pelvis, its own object";
  fighter->target = other->pelvisObject();
  looked->TakeDamage(4, false);
  EXPECT_EQ(fighter->target.get(), other->gameObject()) << "another enemy's death leaves the target";
  fighter->target = other->pelvisObject();
  // The target is now this enemy's own object, the fallback for a missing pelvis, and its death
  // must clear that too.
  other->TakeDamage(4, false);
  EXPECT_FALSE(fighter->target);
}

// Stops keep the order of their first adding; a repeated stop and a null one leave the list as it
// was.
TEST_F(EnemyTest, AnEnemyRemembersEachStopOnce) {
  Enemy* enemy = MakeEnemy({0, 0, 10});
  SceneObject* a = h.Create("A");
  SceneObject* b = h.Create("B");
  enemy->AddWaypoint(a);
  enemy->AddWaypoint(b);
  enemy->AddWaypoint(a);
  enemy->AddWaypoint(nullptr);
  ASSERT_EQ(enemy->waypoints.size(), 2u);
  EXPECT_EQ(enemy->waypoints[0].get(), a);
  EXPECT_EQ(enemy->waypoints[1].get(), b);
}

}  // namespace
}  // namespace kp::test

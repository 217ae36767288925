#include <gtest/gtest.h>

#include <vector>

#include "game/level/LevelSceneSupport.h"
#include "platform/physics/BoxCollider.h"

namespace kp::test {
namespace {

using WaypointGatheringTest = LevelScene;

std::vector<Collider*> Listed(const Waypoint& stop) {
  std::vector<Collider*> out;
  for (const Handle<Collider>& c : stop.enemiesList) out.push_back(c.get());
  return out;
}

Collider* MainCollider(const Enemy& enemy) { return enemy.GetComponent<Collider>(); }

TEST_F(WaypointGatheringTest, AnEnemyStopAttachesTheLivingEnemiesOnTheMainEnemyLayerWithinItsRadius) {
  Level* level = MakeLevel({{{0, 0, 6}}, {{0, 0, 14}, Waypoint::Type::Enemy}, {{0, 0, 22}}});
  Enemy* near = MakeEnemy({2, 0, 16});
  MakeEnemy({-2, 0, 15}, /*dead=*/true);
  MakeEnemy({0, 0, 30});  // 16 away: outside the default radius of 10
  // A hit zone of an enemy inside the sphere: not its main collider.
  Enemy* zoned = MakeEnemy({0, 0, 40});
  SceneObject* head = h.Create("Head", zoned->transform());
  head->SetLayer(GameLayers::kEnemyHead);
  head->transform()->SetPosition({0, 1, 14});
  head->AddComponent<BoxCollider>();
  // Something else on the main enemy layer without an Enemy (a drone's collider).
  SceneObject* stray = h.Create("Stray");
  stray->SetLayer(GameLayers::kMainEnemy);
  stray->transform()->SetPosition({1, 0, 13});
  stray->AddComponent<BoxCollider>();
  h.Step();  // the stops gather at start

  auto* stop = level->GetComponentsInChildren<Waypoint>()[1];
  EXPECT_EQ(Listed(*stop), std::vector<Collider*>{MainCollider(*near)});
  EXPECT_EQ(stop->enemiesCount, 1);
  ASSERT_EQ(near->waypoints.size(), 1u);
  EXPECT_EQ(near->waypoints[0].get(), stop->gameObject());
  for (Waypoint* other : {level->GetComponentsInChildren<Waypoint>()[0], level->GetComponentsInChildren<Waypoint>()[2]}) {
    EXPECT_TRUE(other->enemiesList.empty()) << "only Enemy stops gather";
    EXPECT_EQ(other->enemiesCount, 0);
  }

  // Gathering again replaces the first pass and the enemy keeps one entry per stop.
  stop->AssignClosestEnemies();
  EXPECT_EQ(Listed(*stop).size(), 1u);
  EXPECT_EQ(stop->enemiesCount, 1);
  EXPECT_EQ(near->waypoints.size(), 1u);
}

TEST_F(WaypointGatheringTest, AnEnemyAttachedToTwoStopsLeavesBothWhenItDies) {
  Level* level = MakeLevel({{{0, 0, 6}, Waypoint::Type::Enemy}, {{0, 0, 14}, Waypoint::Type::Enemy}, {{0, 0, 22}}});
  Enemy* shared = MakeEnemy({0, 0, 10});
  Enemy* second = MakeEnemy({1, 0, 15});
  h.Step();
  const std::vector<Waypoint*> stops = level->GetComponentsInChildren<Waypoint>();
  ASSERT_EQ(stops[0]->enemiesCount, 2);
  ASSERT_EQ(stops[1]->enemiesCount, 2);
  EXPECT_EQ(shared->waypoints.size(), 2u);

  shared->TakeDamage(0, /*oneShot=*/true);
  for (Waypoint* stop : {stops[0], stops[1]}) {
    EXPECT_EQ(Listed(*stop), std::vector<Collider*>{MainCollider(*second)});
    EXPECT_EQ(stop->enemiesCount, 1);
    EXPECT_FALSE(stop->enemiesDone);
  }
  second->TakeDamage(4, false);
  for (Waypoint* stop : {stops[0], stops[1]}) {
    EXPECT_TRUE(stop->enemiesList.empty());
    EXPECT_EQ(stop->enemiesCount, 0);
    EXPECT_TRUE(stop->enemiesDone);
  }
}

TEST_F(WaypointGatheringTest, OnlyTheStepFromOneToNoneMarksTheStopsEnemiesDone) {
  Level* level = MakeLevel(StraightPath(3));
  Waypoint* stop = level->GetComponentInChildren<Waypoint>();
  Enemy* enemy = MakeEnemy({0, 0, 6});
  Collider* col = MainCollider(*enemy);

  // Removing what was never attached still lowers the count, and an
  // over-removed count never marks the stop done.
  stop->RemoveFromWaypoint(col);
  EXPECT_EQ(stop->enemiesCount, -1);
  EXPECT_FALSE(stop->enemiesDone);
  stop->AddEnemyToWaypoint(col, true);
  EXPECT_EQ(stop->enemiesCount, 0);
  stop->RemoveFromWaypoint(col);
  EXPECT_FALSE(stop->enemiesDone);
  EXPECT_TRUE(stop->enemiesList.empty());

  // Drones join without counting: the boss counted them already.
  stop->enemiesCount = 1;
  stop->AddEnemyToWaypoint(col, false);
  EXPECT_EQ(stop->enemiesCount, 1);
  EXPECT_EQ(stop->enemiesList.size(), 1u);
  stop->RemoveFromWaypoint(col);
  EXPECT_EQ(stop->enemiesCount, 0);
  EXPECT_TRUE(stop->enemiesDone);
}

}  // namespace
}  // namespace kp::test

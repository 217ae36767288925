#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bosses/Helycopter.h"
#include "characters/AI.h"
#include "characters/Enemy.h"
#include "core/GameLayers.h"
#include "core/User.h"
#include "game/level/StageTestSupport.h"
#include "level/Level.h"
#include "level/Waypoint.h"
#include "level/WaypointsManager.h"
#include "platform/assets/ResourcePath.h"
#include "platform/log/LogCapture.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace kp::test {
namespace {

// The first league opens with this many layouts of its own, in order.
constexpr int kOwnLayouts = 6;

// The shipped stage layouts, built as the catalogue builds them, with physics
// so that what stands under each stop and each enemy can be probed.
class LevelStageLayoutsTest : public StageTest {
 protected:
  LevelStageLayoutsTest() {
    User::ResetStatics();
    physics = std::make_unique<PhysicsWorld>(h.engine());
  }
  ~LevelStageLayoutsTest() override {
    h.scene().DestroyAll();
    physics.reset();
  }

  // The resource paths of the first league's opening entries.
  std::vector<std::string> OpeningLayouts() {
    std::vector<std::string> paths;
    StageManager* catalogue = LoadCatalogue();
    if (!catalogue || catalogue->stagesPacks.empty()) return paths;
    const auto& entries = catalogue->stagesPacks[0].stageData;
    for (size_t i = 0; i < entries.size() && i < static_cast<size_t>(kOwnLayouts); ++i) {
      const auto path = ResourcePathFromStoredPath(entries[i].path);
      paths.push_back(path.value_or("<" + entries[i].path + ">"));
    }
    h.scene().DestroyAll();
    h.Step();
    return paths;
  }

  // A fresh scene holding the layout at `path` and a path manager, started.
  SceneObject* Build(const std::string& path) {
    h.scene().DestroyAll();
    h.Step();
    auto made = assets->Instantiate(h.scene(), path);
    EXPECT_TRUE(made.ok()) << made.error().ToString();
    if (!made.ok()) return nullptr;
    manager = h.Create("WaypointsManager")->AddComponent<WaypointsManager>();
    h.Step();
    return made.value();
  }

  std::vector<Waypoint*> Stops() const {
    std::vector<Waypoint*> stops;
    for (const Handle<Waypoint>& w : manager->waypoints) stops.push_back(w.get());
    return stops;
  }

  // The platform collider right under `point` (within `depth`), or null.
  Collider* PlatformUnder(Vec3 point, float depth = 0.6f) const {
    RaycastHit hit;
    if (!physics->Raycast(point + Vec3{0, 0.5f, 0}, Vec3{0, -1, 0}, hit, 0.5f + depth, 1u << GameLayers::kPlatform))
      return nullptr;
    return hit.collider;
  }

  std::unique_ptr<PhysicsWorld> physics;
  WaypointsManager* manager = nullptr;
};

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

float DegreesBetween(Vec3 a, Vec3 b) {
  const float cosine = Vec3::Dot(Flat(a).normalized(), Flat(b).normalized());
  return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

TEST_F(LevelStageLayoutsTest, TheFirstLeagueOpensWithItsOwnLayoutsInOrder) {
  const std::vector<std::string> paths = OpeningLayouts();
  ASSERT_EQ(paths.size(), static_cast<size_t>(kOwnLayouts));
  for (int n = 1; n <= kOwnLayouts; ++n)
    EXPECT_EQ(paths[n - 1], "Stages/Stage_" + std::to_string(n)) << "entry " << n - 1;
}

TEST_F(LevelStageLayoutsTest, EveryStageIsAPlayablePathAcrossItsPlatformsToTheHelicopter) {
  for (const std::string& path : OpeningLayouts()) {
    SCOPED_TRACE(path);
    LogCapture log(LogCapture::Console::Keep);
    SceneObject* root = Build(path);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    Level* level = root->GetComponent<Level>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->stageType, Level::StageType::DefaultStage);
    EXPECT_TRUE(WaypointsManager::FindPathErrors(*root->transform()).empty());
    const Transform* floor = root->transform()->Find("Floor");
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->gameObject()->layer(), h.engine().layers().NameToLayer("Floor"));
    bool hasWall = false;
    for (const Transform* child : root->transform()->children())
      hasWall = hasWall || child->gameObject()->layer() == GameLayers::kWall;
    EXPECT_TRUE(hasWall);

    const std::vector<Waypoint*> stops = Stops();
    ASSERT_GE(stops.size(), 5u);
    ASSERT_LE(stops.size(), 8u);

    const Vec3 first = stops[0]->transform()->position();
    EXPECT_GE(first.z, 4.0f);
    EXPECT_LE(first.z, 8.0f);
    int jumps = 0, looks = 0, enemyStops = 0;
    for (size_t i = 0; i < stops.size(); ++i) {
      SCOPED_TRACE(stops[i]->gameObject()->name());
      const Vec3 here = stops[i]->transform()->position();
      EXPECT_NE(PlatformUnder(here), nullptr) << "the avatar stands on a platform";
      const Vec3 from = i == 0 ? Vec3{0, 0, 0} : stops[i - 1]->transform()->position();
      if (i > 0) {
        EXPECT_GE(here.z - from.z, 6.0f);
        EXPECT_LE(here.z - from.z, 10.0f);
      }
      // A walk has ground all the way; a jump crosses a gap between platforms.
      bool gap = false;
      for (float t = 0.1f; t < 1.0f; t += 0.1f) gap = gap || !PlatformUnder(from + (here - from) * t, 1.2f);
      EXPECT_EQ(gap, stops[i]->isJump);
      jumps += stops[i]->isJump;
      if (stops[i]->delayLook > 0) {
        ++looks;
        EXPECT_TRUE(stops[i]->targetWhileDelay) << "a look pause has something to look at";
      }
      enemyStops += stops[i]->type == Waypoint::Type::Enemy;
    }
    EXPECT_GE(jumps, 1);
    EXPECT_GE(looks, 1);
    EXPECT_GE(enemyStops, 1);
    EXPECT_LE(enemyStops, 2);

    // The last three stops share the finish platform, and the vehicle waits beyond it.
    const size_t count = stops.size();
    Collider* finish = PlatformUnder(stops[count - 3]->transform()->position());
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(PlatformUnder(stops[count - 2]->transform()->position()), finish);
    EXPECT_EQ(PlatformUnder(stops[count - 1]->transform()->position()), finish);
    EXPECT_NE(PlatformUnder(stops[count - 4]->transform()->position()), finish);
    Helycopter* vehicle = root->GetComponentInChildren<Helycopter>();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(Helycopter::instance.get(), vehicle);
    EXPECT_GT(vehicle->transform()->position().z, finish->bounds().max().z);
    EXPECT_EQ(level->hostagePoints.size(), 2u);
    EXPECT_GE(level->hostageChekPoints.size(), 2u);
  }
}

// Every enemy is held by a stop and is fought from where the avatar waits for
// that stop (the stop before it): in reach of a knife, in one view with the
// stop's other enemies, on a platform; a walker has ground all the way to the
// avatar, or it would walk into the void instead of at the player.
TEST_F(LevelStageLayoutsTest, EveryEnemyIsHeldByAStopAndFoughtFromWhereTheAvatarWaits) {
  for (const std::string& path : OpeningLayouts()) {
    SCOPED_TRACE(path);
    SceneObject* root = Build(path);
    ASSERT_NE(root, nullptr);
    const std::vector<Enemy*> enemies = root->GetComponentsInChildren<Enemy>();
    EXPECT_GE(enemies.size(), 2u);
    EXPECT_LE(enemies.size(), 5u);
    // The level counts them all: the kills to make and the avatar's targets.
    const Level* level = root->GetComponent<Level>();
    EXPECT_EQ(level->totalEnemiesCount, static_cast<int>(enemies.size()));
    EXPECT_EQ(level->allEnemies.size(), enemies.size());
    // An enemy knocked off its platform dies on the way down to the ground:
    // the floor it measured is its platform's, not the ground far below.
    const Transform* ground = root->transform()->Find("Floor");
    ASSERT_NE(ground, nullptr);
    const float groundTop = ground->gameObject()->GetComponent<Collider>()->bounds().max().y;
    for (const Enemy* enemy : enemies)
      EXPECT_GT(enemy->highMainFloor - AI::kFallDepth, groundTop + 0.5f) << enemy->gameObject()->name();

    const std::vector<Waypoint*> stops = Stops();
    std::set<const Enemy*> held;
    for (size_t i = 0; i < stops.size(); ++i) {
      if (stops[i]->type != Waypoint::Type::Enemy || stops[i]->enemiesList.empty()) continue;
      SCOPED_TRACE(stops[i]->gameObject()->name());
      const Vec3 waiting = i == 0 ? Vec3{0, 0, 0} : stops[i - 1]->transform()->position();
      std::vector<const Enemy*> group;
      Vec3 centre;
      for (const Handle<Collider>& col : stops[i]->enemiesList) {
        const Enemy* enemy = col ? col->GetComponent<Enemy>() : nullptr;
        ASSERT_NE(enemy, nullptr) << "a stop holds enemies' main colliders";
        group.push_back(enemy);
        held.insert(enemy);
        centre = centre + enemy->transform()->position() / static_cast<float>(stops[i]->enemiesList.size());
      }
      EXPECT_EQ(stops[i]->enemiesCount, static_cast<int>(group.size()));
      for (const Enemy* enemy : group) {
        SCOPED_TRACE(enemy->gameObject()->name());
        const Vec3 at = enemy->transform()->position();
        const float distance = Flat(at - waiting).magnitude();
        EXPECT_GE(distance, 5.0f);
        EXPECT_LE(distance, 14.0f);
        EXPECT_LE(DegreesBetween(at - waiting, centre - waiting), 15.0f) << "in the view turned at the group";
        EXPECT_NE(PlatformUnder(at, 0.2f), nullptr) << "stands on a platform";
        if (enemy->aiScript->isStatic) continue;
        for (float t = 0.05f; t < 1.0f; t += 0.05f) {
          const Vec3 step = at + (waiting - at) * t;
          EXPECT_NE(PlatformUnder(Vec3{step.x, at.y, step.z}, 0.2f), nullptr) << "ground on the walk, at " << t;
        }
      }
    }
    for (const Enemy* enemy : enemies)
      EXPECT_TRUE(held.count(enemy)) << enemy->gameObject()->name() << " is held by no stop";
  }
}

// Across the opening stages: classic and big enemies, standing and walking,
// some with a wall right behind them (as seen from the waiting avatar) for a
// knife to pin them to, and some at a platform's edge with nothing behind, to be
// knocked off; a big one stands by a wall and another walks.
TEST_F(LevelStageLayoutsTest, TheOpeningStagesMixStandingAndWalkingEnemiesByWallsAndLedges) {
  int standing = 0, walking = 0, byWall = 0, byLedge = 0;
  int classic = 0, big = 0, bigByWall = 0, bigWalking = 0;
  for (const std::string& path : OpeningLayouts()) {
    SCOPED_TRACE(path);
    ASSERT_NE(Build(path), nullptr);
    const std::vector<Waypoint*> stops = Stops();
    for (size_t i = 1; i < stops.size(); ++i) {
      const Vec3 waiting = stops[i - 1]->transform()->position();
      for (const Handle<Collider>& col : stops[i]->enemiesList) {
        const Enemy* enemy = col ? col->GetComponent<Enemy>() : nullptr;
        if (!enemy) continue;
        (enemy->aiScript->isStatic ? standing : walking) += 1;
        const Vec3 at = enemy->transform()->position();
        const Vec3 away = Flat(at - waiting).normalized();
        RaycastHit hit;
        const bool wallBehind = physics->Raycast(at + Vec3{0, 1.5f, 0}, away, hit, 2.0f, 1u << GameLayers::kWall);
        byWall += wallBehind;
        if (!PlatformUnder(at + away * 1.2f, 3.0f)) ++byLedge;
        if (enemy->enemyType == EnemyType::big) {
          ++big;
          bigByWall += wallBehind;
          bigWalking += !enemy->aiScript->isStatic;
        } else if (enemy->enemyType == EnemyType::classic) {
          ++classic;
        }
      }
    }
  }
  EXPECT_GE(standing, 6);
  EXPECT_GE(walking, 4);
  EXPECT_GE(byWall, 3);
  EXPECT_GE(byLedge, 2);
  EXPECT_GE(classic, 6);
  EXPECT_GE(big, 2);
  EXPECT_GE(bigByWall, 1);
  EXPECT_GE(bigWalking, 1);
}

TEST_F(LevelStageLayoutsTest, TheHelicopterTemplateHasItsRotorsAndHostagePoints) {
  auto made = assets->Instantiate(h.scene(), "templates/vehicles/Helycopter");
  ASSERT_TRUE(made.ok()) << made.error().ToString();
  auto* vehicle = made.value()->GetComponent<Helycopter>();
  ASSERT_NE(vehicle, nullptr);
  EXPECT_EQ(vehicle->transportType, TransportType::Helycopter);
  ASSERT_TRUE(vehicle->body);
  ASSERT_EQ(vehicle->vanesUp.size(), 2u);
  EXPECT_TRUE(vehicle->vanesUp[0] && vehicle->vanesUp[1] && vehicle->vanesUp[0] != vehicle->vanesUp[1]);
  EXPECT_TRUE(vehicle->vaneBack);
  ASSERT_TRUE(vehicle->parentTpPoints);
  ASSERT_TRUE(vehicle->parentHsPoints);
  EXPECT_EQ(vehicle->parentTpPoints->transform()->childCount(), 2);
  EXPECT_GE(vehicle->parentHsPoints->transform()->childCount(), 2);
}

}  // namespace
}  // namespace kp::test

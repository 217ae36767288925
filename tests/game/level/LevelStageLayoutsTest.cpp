#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bosses/Helycopter.h"
#include "core/GameLayers.h"
#include "core/User.h"
#include "game/level/StageTestSupport.h"
#include "level/Level.h"
#include "level/Waypoint.h"
#include "level/WaypointsManager.h"
#include "platform/log/LogCapture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace kp::test {
namespace {

// The shipped stage layouts, built as the catalogue builds them, with physics
// so that what stands under each stop can be probed.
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

  // The platform collider right under `point` (within `depth`), or null.
  Collider* PlatformUnder(Vec3 point, float depth = 0.6f) const {
    RaycastHit hit;
    if (!physics->Raycast(point + Vec3{0, 0.5f, 0}, Vec3{0, -1, 0}, hit, 0.5f + depth, 1u << GameLayers::kPlatform))
      return nullptr;
    return hit.collider;
  }

  std::unique_ptr<PhysicsWorld> physics;
};

TEST_F(LevelStageLayoutsTest, EveryStageIsAPlayablePathAcrossItsPlatformsToTheHelicopter) {
  for (int n = 1; n <= 3; ++n) {
    const std::string path = "stages/Stage_" + std::to_string(n);
    SCOPED_TRACE(path);
    h.scene().DestroyAll();
    LogCapture log(LogCapture::Console::Keep);
    auto made = assets->Instantiate(h.scene(), path);
    ASSERT_TRUE(made.ok()) << made.error().ToString();
    SceneObject* root = made.value();
    auto* manager = h.Create("WaypointsManager")->AddComponent<WaypointsManager>();
    h.Step();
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

    std::vector<Waypoint*> stops;
    for (const Handle<Waypoint>& w : manager->waypoints) stops.push_back(w.get());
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

#include <gtest/gtest.h>

#include <string>

#include "bosses/Helycopter.h"
#include "core/StoredKeys.h"
#include "level/Level.h"
#include "level/StageManager.h"
#include "level/WaypointsManager.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderSystem.h"
#include "support/GameHarness.h"

namespace kp::test {
namespace {

struct LeagueCase {
  int stagesWon;
  Settings::LocationType location;
};

// The real game scene, with the player's stage counter preset: the created
// stage dresses itself for the league it falls in.
TEST(LevelGameTest, TheCreatedStageTakesItsLeaguesLocationAndTheFirstLeagueKeepsItsLook) {
  // The first league holds ten stages.
  for (const LeagueCase c : {LeagueCase{0, Settings::LocationType::Classic}, LeagueCase{10, Settings::LocationType::City}}) {
    SCOPED_TRACE(c.stagesWon);
    GameHarness::Options options;
    options.beforeLoad = [&](GameRuntime& runtime) {
      runtime.engine().prefs().SetInt(StoredKeys::kStage, c.stagesWon);
    };
    GameHarness game(options);
    ASSERT_TRUE(game.loaded());
    ASSERT_TRUE(Level::instance);
    Level& level = *Level::instance;
    EXPECT_EQ(level.locationType, c.location);

    const Settings::LocationPreset* preset = FindLocationPreset(game.user()->settings, c.location);
    ASSERT_NE(preset, nullptr);
    const RenderSystem* render = game.engine().GetSystem<RenderSystem>();
    ASSERT_NE(render, nullptr);
    SceneObject* water = nullptr;
    for (const auto& o : game.scene().objects())
      if (o->name() == "Water") water = o.get();
    ASSERT_NE(water, nullptr);
    if (c.stagesWon == 0) {
      EXPECT_TRUE(water->activeSelf()) << "the stage's own look";
    } else {
      EXPECT_EQ(render->settings.fogColor, preset->stageStyle.fogColor);
      EXPECT_FLOAT_EQ(render->settings.fogDensity, preset->stageStyle.fogDensity);
      EXPECT_EQ(water->activeSelf(), !preset->backgroundPreset.disableWater);
    }

    // The path and the vehicle's points are ready before the start tap.
    game.Step(2);
    ASSERT_TRUE(WaypointsManager::instance);
    EXPECT_GE(WaypointsManager::instance->waypoints.size(), 5u);
    EXPECT_EQ(WaypointsManager::instance->currentLevel.get(), &level);
    ASSERT_TRUE(Helycopter::instance);
    EXPECT_EQ(level.hostagePoints.size(), 2u);
    EXPECT_FALSE(WaypointsManager::instance->onMove) << "the first stop waits for the start";
    game.user()->RunGame();
    game.Step();
    EXPECT_TRUE(WaypointsManager::instance->onMove);
    EXPECT_EQ(WaypointsManager::instance->currentWaypoint, WaypointsManager::instance->waypoints[0]);
  }
}

}  // namespace
}  // namespace kp::test

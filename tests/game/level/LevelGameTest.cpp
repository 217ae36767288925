/*
 * Runs the real game scene to check that a stage suits the league the player has reached and that
 * its enemies, path and hit effects behave in play. The stage counter is written to the prefs
 * before the scene loads, because the stage picks its location while it is created. From then on
 * the tests reach the running game through the static instances of the level and the path manager,
 * and time moves only when the harness is stepped. The path stands still until RunGame is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bosses/Helycopter.h"
#include "characters/AI.h"
#include "characters/Enemy.h"
#include "core/StoredKeys.h"
#include "level/Level.h"
#include "level/StageManager.h"
#include "level/Waypoint.h"
#include "level/WaypointsManager.h"
#include "platform/assets/Assets.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderSystem.h"
#include "support/GameHarness.h"

namespace kp::test {
namespace {

// A preset stage counter and the location that the created stage must then show.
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
    // The harness loads the scene in its constructor, so the hook has to be in the options before
    // the harness is built; a counter set afterwards would come too late for the stage.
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
    // The stage's enemies: as placed in the first league, partly the location's looks beyond it.
    int looks = 0, classic = 0;
    // An enemy counts as a look if its object name is the last part of one of the preset's
    // template paths. The leading slash makes the whole part match, so a name that is merely the
    // tail of a longer one does not count.
    for (const Enemy* e : game.scene().FindObjectsOfType<Enemy>()) {
      const std::string& name = e->gameObject()->name();
      const bool look = std::any_of(preset->enemyPreset.standartEnemies.begin(), preset->enemyPreset.standartEnemies.end(),
                                    [&](const TemplateRef& t) { return t.path.ends_with("/" + name); });
      looks += look ? 1 : 0;
      // Counted by type and not by name, so that replaced enemies of the classic type still count
      // and the total equals the number the plan was made for.
      if (e->enemyType == EnemyType::classic) ++classic;
    }
    ASSERT_GT(classic, 0) << "the stage places enemies";
    EXPECT_EQ(static_cast<int>(level.allEnemies.size()), level.totalEnemiesCount) << "as many enemies as placed";
    EXPECT_GE(level.totalEnemiesCount, classic);
    // Works out the level's plan again from the same fraction, enemy count and number of looks.
    // The plan has an entry for each enemy, and a negative entry means that the enemy stays.
    const std::vector<int32_t> plan = Level::PlanReplacement(preset->enemyPreset.percentChangeEnemies, classic,
                                                             static_cast<int32_t>(preset->enemyPreset.standartEnemies.size()));
    const auto swapped = std::count_if(plan.begin(), plan.end(), [](int32_t t) { return t >= 0; });
    // The first league must show no looks at all, even though its location has a preset with looks
    // too.
    EXPECT_EQ(looks, c.stagesWon == 0 ? 0 : static_cast<int>(swapped));
    if (c.stagesWon == 0) {
      EXPECT_TRUE(water->activeSelf()) << "the stage's own look";
    } else {
      // The style values are copied and not blended, so the colour has to match exactly.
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
    // One frame after the start is enough for the path to set off towards its first waypoint.
    game.Step();
    EXPECT_TRUE(WaypointsManager::instance->onMove);
    EXPECT_EQ(WaypointsManager::instance->currentWaypoint, WaypointsManager::instance->waypoints[0]);
  }
}

// The real game scene in the second league (the City).
class LevelGameCity : public ::testing::Test {
 protected:
  // Static because it supplies the initialiser of the game member, which runs before the fixture's
  // constructor body. The first league holds stages 0 to 9, so a counter of 10 is the first stage
  // of the second league.
  static GameHarness::Options SecondLeague() {
    GameHarness::Options options;
    options.beforeLoad = [](GameRuntime& runtime) { runtime.engine().prefs().SetInt(StoredKeys::kStage, 10); };
    return options;
  }
  // A fatal failure here makes the framework skip the test body, so the tests can use the level
  // without checking it again.
  void SetUp() override {
    ASSERT_TRUE(game.loaded());
    ASSERT_TRUE(Level::instance);
    ASSERT_EQ(Level::instance->locationType, Settings::LocationType::City);
    game.Step();
  }

  // Puts a template into the running scene, turned by 180 degrees. Returns null if the template
  // fails to load or its root has no Enemy, so callers must check the result.
  Enemy* Place(const char* path, Vec3 at) {
    auto made = game.runtime().assets().Instantiate(game.scene(), path, at, Quat::Euler(0, 180, 0));
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    return made.ok() ? made.value()->GetComponent<Enemy>() : nullptr;
  }
  // The first live waypoint of the enemy type in the manager's list, or null if there is none.
  Waypoint* FirstEnemyStop() const {
    for (const Handle<Waypoint>& w : WaypointsManager::instance->waypoints)
      if (w && w->type == Waypoint::Type::Enemy) return w.get();
    return nullptr;
  }
  // Up to `count` spots on the floor 3 to 4 units from `stop` (beyond an
  // attack's reach), level with it.
  std::vector<Vec3> FloorAround(Vec3 stop, size_t count) {
    const PhysicsWorld* physics = PhysicsWorld::Of(game.engine());
    std::vector<Vec3> out;
    for (const Vec3 offset : {Vec3{1, 0, 3}, Vec3{-1, 0, 3}, Vec3{1.5f, 0, 3.5f}, Vec3{-1.5f, 0, 3.5f}, Vec3{3, 0, 1},
                              Vec3{-3, 0, 1}, Vec3{3, 0, -1}, Vec3{-3, 0, -1}}) {
      RaycastHit hit;
      // The ray starts 2 units above the stop's level and is 3 long, so it finds floor down to 1
      // unit below. Only ground layers count, and a hit 0.3 or more off the stop's level is
      // dropped. The result can be shorter than asked for, and is empty without a physics world.
      if (out.size() < count && physics &&
          physics->Raycast(stop + offset + Vec3{0, 2, 0}, Vec3{0, -1, 0}, hit, 3, game.user()->settings.groundMask) &&
          std::fabs(hit.point.y - stop.y) < 0.3f)
        out.push_back(hit.point);
    }
    return out;
  }
  // World height of the head. A body without one gives 0, which the first check for standing
  // height would catch.
  static float HeadHeight(const Enemy& enemy) {
    const Transform* head = enemy.transform()->FindDescendant("Head");
    return head ? head->position().y : 0;
  }

  // The scene is loaded while this member is constructed, so the game is already there when SetUp
  // runs.
  GameHarness game{SecondLeague()};
};

TEST_F(LevelGameCity, TheBigEnemyStandsFallsToABodyHitAndStandsUpAgain) {
  Enemy* big = Place("templates/enemies/EnemyBig", {1.5f, 0, 9});
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->enemyType, EnemyType::big);
  EXPECT_FLOAT_EQ(big->HP, 8);
  // Lets the body settle before its standing height is taken as the measure for the checks below.
  game.RunSeconds(0.3);
  const float standing = HeadHeight(*big);
  EXPECT_GT(standing, 1.8f) << "a head higher than the classic enemy's";
  game.RunSeconds(3);
  EXPECT_FALSE(big->knockDown);
  // An enemy held up by physics could slowly sag or lean; after three more seconds the head may
  // have moved by less than 0.05.
  EXPECT_NEAR(HeadHeight(*big), standing, 0.05f) << "stands still";

  big->TakeHit(big->transform()->FindDescendant("Spine"), nullptr);
  EXPECT_FLOAT_EQ(big->HP, 7);
  game.RunSeconds(1.5);
  EXPECT_LT(HeadHeight(*big), 1.3f) << "down after the hit";
  ASSERT_TRUE(game.RunUntil([&] { return !big->knockDown; }, 8));
  // The flag tells when the knock-down ends; the extra half second lets the body finish rising
  // before it is measured.
  game.RunSeconds(0.5);
  EXPECT_GT(HeadHeight(*big), 1.8f) << "upright again";
  EXPECT_FALSE(big->dead);
}

TEST_F(LevelGameCity, ReplacedEnemiesHoldTheirStopUntilTheyAreDead) {
  Waypoint* stop = FirstEnemyStop();
  ASSERT_NE(stop, nullptr);
  const std::vector<Vec3> spots = FloorAround(stop->transform()->position(), 2);
  ASSERT_EQ(spots.size(), 2u) << "floor beside the stop";
  for (const Vec3& spot : spots) {
    Enemy* placed = Place("templates/enemies/EnemyClassic", spot);
    ASSERT_NE(placed, nullptr);
    placed->aiScript->isStatic = true;  // out of reach, never walking at the avatar
  }
  Level& level = *Level::instance;
  level.enemyPreset.percentChangeEnemies = 1;
  // The swap at creation is long over when the test places its enemies, so it is run again by
  // hand, with a fraction of 1 to take all the classic ones.
  level.ReplaceCharacters();
  game.Step();

  ASSERT_FALSE(stop->enemiesList.empty());
  const Settings::LocationPreset* city = FindLocationPreset(game.user()->settings, Settings::LocationType::City);
  ASSERT_NE(city, nullptr);
  // A handle that is empty here would mean that the stop still lists an enemy the swap destroyed.
  for (const Handle<Collider>& c : stop->enemiesList) {
    ASSERT_TRUE(c);
    const Enemy* e = c->GetComponent<Enemy>();
    ASSERT_NE(e, nullptr);
    const std::string& name = e->gameObject()->name();
    EXPECT_TRUE(std::any_of(city->enemyPreset.standartEnemies.begin(), city->enemyPreset.standartEnemies.end(),
                            [&](const TemplateRef& look) { return look.path.ends_with("/" + name); }))
        << name << " is no City look";
    // The stillness set on the placed enemies has to survive the swap; otherwise the new ones
    // would walk at the avatar and the wait at the stop would prove nothing.
    EXPECT_TRUE(e->GetComponent<AI>()->isStatic);
  }

  game.user()->RunGame();
  WaypointsManager& path = *WaypointsManager::instance;
  ASSERT_TRUE(game.RunUntil([&] { return path.currentWaypoint.get() == stop; }, 30));
  game.RunSeconds(2);
  EXPECT_EQ(path.currentWaypoint.get(), stop) << "the avatar waits for the new enemies";
  // The enemies are collected first, so that killing them cannot change the list while it is being
  // walked.
  std::vector<Enemy*> held;
  for (const Handle<Collider>& c : stop->enemiesList)
    if (c) held.push_back(c->GetComponent<Enemy>());
  // No damage is dealt; the second argument alone has to kill.
  for (Enemy* e : held) e->TakeDamage(0, true);
  EXPECT_TRUE(game.RunUntil([&] { return path.currentWaypoint.get() != stop; }, 10)) << "and walks on once they are dead";
}

TEST_F(LevelGameCity, TheHitEffectsPlayOneBurstAndEndAndAKillOutshinesAHit) {
  const std::vector<TemplateRef>& effects = game.user()->settings.hitParticles;
  // The comparison at the end reads the first three effects by index.
  ASSERT_GE(effects.size(), 3u);
  std::vector<int> peak;
  for (const TemplateRef& effect : effects) {
    SCOPED_TRACE(effect.path);
    auto made = game.runtime().assets().Instantiate(game.scene(), effect.path, Vec3{0, 1.5f, 9}, Quat::identity);
    ASSERT_TRUE(made.ok()) << made.error().ToString();
    std::vector<ParticleSystem*> systems = made.value()->GetComponentsInChildren<ParticleSystem>();
    ASSERT_FALSE(systems.empty());
    game.Step();
    int count = 0;
    // An effect may be made of several particle systems, so its size is the sum over the root and
    // its children.
    for (const ParticleSystem* s : systems) count += s->particleCount();
    EXPECT_GT(count, 0) << "plays on creation";
    peak.push_back(count);
    game.RunSeconds(1.5);
    for (const ParticleSystem* s : systems) EXPECT_FALSE(s->IsAlive(false)) << "over within 1.5 s";
  }
  // The third effect is the one for a kill and has to show more particles than either hit effect.
  EXPECT_GT(peak[2], std::max(peak[0], peak[1]));
}

}  // namespace
}  // namespace kp::test

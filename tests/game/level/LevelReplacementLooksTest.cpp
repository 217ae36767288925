/*
 * Builds each enemy look that the settings offer the locations and holds it against the classic
 * enemy: its parts, faces, colours, health, height and mass. The fixture loads the settings and
 * supplies the physics world that the bodies need. One classic enemy stays alive as the yardstick,
 * while each look is built, measured and destroyed in turn. The paths and colours already met are
 * kept across all locations, so a look that repeats an earlier one fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "characters/AI.h"
#include "characters/Enemy.h"
#include "core/Settings.h"
#include "game/level/StageTestSupport.h"
#include "platform/log/LogCapture.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace kp::test {
namespace {

// The enemy looks the shipped settings offer each location, built from the
// project's templates.
class EnemyLooks : public StageTest {
 protected:
  // Uses EXPECT because the framework's fatal asserts cannot stand in a constructor. If loading
  // fails, the settings keep their defaults and the preset count at the start of the test fails
  // instead.
  EnemyLooks() {
    physics = std::make_unique<PhysicsWorld>(h.engine());
    auto loaded = LoadSettings(*assets);
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().ToString());
    if (loaded.ok()) settings = loaded.value();
  }
  // The objects go first, while the physics world that their bodies belong to still exists.
  ~EnemyLooks() override {
    h.scene().DestroyAll();
    physics.reset();
  }

  // Returns null if the template fails to load or its root has no Enemy.
  Enemy* Build(const std::string& path) {
    auto made = assets->Instantiate(h.scene(), path, Vec3{0, 0, 10}, Quat::identity);
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    return made.ok() ? made.value()->GetComponent<Enemy>() : nullptr;
  }
  // The shirt, trousers and skin colours and the standing face: what tells looks apart.
  static std::vector<Color> Colours(const Enemy& e) {
    std::vector<Color> out;
    // A missing material adds a default colour instead of being skipped, so that each place in the
    // list means the same part for all enemies.
    for (const auto& m : e.mesh->sharedMaterials) out.push_back(m ? m->color() : Color{});
    out.push_back(e.enemyMaterials.defaultFace ? e.enemyMaterials.defaultFace->color() : Color{});
    return out;
  }
  static float Mass(const Enemy& e) {
    float total = 0;
    // Segments that are gone add nothing to the total.
    for (const Handle<Rigidbody>& s : e.rgSegments) total += s ? s->mass : 0;
    return total;
  }
  // Measured from the enemy's own root, so the place it stands in does not matter. The enemy must
  // have a "Head" below it.
  static float Height(const Enemy& e) { return e.transform()->FindDescendant("Head")->position().y - e.transform()->position().y; }

  std::unique_ptr<PhysicsWorld> physics;
  Settings settings;
};

TEST_F(EnemyLooks, EveryLocationOffersTwoClassicLooksAndABigOneEachAWholeEnemyOfItsKind) {
  Enemy* classic = Build("templates/enemies/EnemyClassic");
  ASSERT_NE(classic, nullptr);
  // Starts with the classic enemy's own colours, so a look that changes nothing fails as well.
  std::vector<std::vector<Color>> seen{Colours(*classic)};
  std::set<std::string> paths;

  ASSERT_EQ(settings.locationPresets.size(), 6u);
  for (const Settings::LocationPreset& preset : settings.locationPresets) {
    SCOPED_TRACE(LocationTypeName(preset.locationType));
    EXPECT_GE(preset.enemyPreset.standartEnemies.size(), 2u);
    EXPECT_GE(preset.enemyPreset.bigEnemies.size(), 1u);
    EXPECT_GT(preset.enemyPreset.percentChangeEnemies, 0.0f);
    EXPECT_GT(preset.enemyPreset.percentChangeBigEnemies, 0.0f);
    // Pairs each list with the type its enemies must have, so both kinds run through the same
    // checks.
    for (const auto& [looks, type] : {std::tuple{&preset.enemyPreset.standartEnemies, EnemyType::classic},
                                      std::tuple{&preset.enemyPreset.bigEnemies, EnemyType::big}}) {
      for (const TemplateRef& look : *looks) {
        SCOPED_TRACE(look.path);
        EXPECT_TRUE(paths.insert(look.path).second) << "each location has looks of its own";
        // Opened anew before each build, so a warning or error is counted for the look that caused
        // it.
        LogCapture log(LogCapture::Console::Keep);
        Enemy* e = Build(look.path);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        EXPECT_EQ(e->enemyType, type);
        EXPECT_EQ(e->gameObject()->name().find("Big") != std::string::npos, type == EnemyType::big);
        ASSERT_EQ(e->rgSegments.size(), classic->rgSegments.size());
        EXPECT_TRUE(e->pelvis && e->checkGround && e->face && e->mesh && e->GetComponent<AI>());
        // The standing face changed; the knocked and dead faces are still the classic ones.
        ASSERT_TRUE(e->enemyMaterials.knockFace && e->enemyMaterials.deadFace);
        EXPECT_EQ(e->enemyMaterials.knockFace->color(), classic->enemyMaterials.knockFace->color());
        EXPECT_EQ(e->enemyMaterials.deadFace->color(), classic->enemyMaterials.deadFace->color());
        const std::vector<Color> colours = Colours(*e);
        // Two lists are equal only if all their colours are, so one differing part is enough to
        // tell looks apart.
        EXPECT_EQ(std::find(seen.begin(), seen.end(), colours), seen.end()) << "a look of its own colours";
        seen.push_back(colours);
        if (type == EnemyType::big) {
          // The limits are multiples of the classic enemy's values, so retuning that enemy moves
          // them along.
          EXPECT_GE(e->HP, 2 * classic->HP);
          EXPECT_GT(Height(*e), 1.2f * Height(*classic)) << "taller";
          EXPECT_GT(Mass(*e), 2 * Mass(*classic)) << "heavier";
        } else {
          EXPECT_FLOAT_EQ(e->HP, classic->HP);
          EXPECT_FLOAT_EQ(Height(*e), Height(*classic));
        }
        // No frame is ever stepped here, so the bodies keep the pose they were built in and the
        // classic one can share the spot.
        h.scene().DestroyImmediate(e->gameObject());
      }
    }
  }
}

}  // namespace
}  // namespace kp::test

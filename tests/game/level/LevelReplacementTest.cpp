/*
 * Checks how a new level swaps the placed enemies for the looks of its league's location: how
 * many, which ones, what they take over and when a look is refused. A test first places enemies
 * and edits the City preset, then creates the level, which does the swap while it wakes; changes
 * made after that come too late. The results are read from the scene by object name, since an
 * enemy's name tells which template made it. A second fixture runs the same steps on a temporary
 * assets root with looks made for the purpose.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "characters/AI.h"
#include "characters/Enemy.h"
#include "core/GameLayers.h"
#include "core/User.h"
#include "game/level/LevelReplacementSupport.h"
#include "game/level/StageTestSupport.h"
#include "level/Level.h"
#include "level/Waypoint.h"
#include "platform/log/LogCapture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/TempAssets.h"

namespace kp::test {
namespace {

using Location = Settings::LocationType;

// The last part of a path is also the name of the object it makes, which is how the tests tell the
// templates apart.
inline constexpr const char* kClassic = "templates/enemies/EnemyClassic";
inline constexpr const char* kBig = "templates/enemies/EnemyBig";

// Enemies placed from templates before a stage's level is created in the
// second league (pack 1 plays the City), as a stage layout places them; the
// game controller reads the settings asset of the assets root.
class EnemyReplacement : public StageTest {
 protected:
  // The root is a parameter so that a derived fixture can supply its own assets. The statics are
  // reset first because they outlive a test, and the league is set before any level exists to read
  // it.
  explicit EnemyReplacement(std::filesystem::path root = ProjectAssets()) : StageTest(std::move(root)) {
    User::ResetStatics();
    physics = std::make_unique<PhysicsWorld>(h.engine());
    user = h.Create("User")->AddComponent<User>();
    SetLeague(h, *user, 1, {Location::Classic, Location::City});
  }
  // The scene is emptied while the physics world is still there, and the statics are cleared last
  // so that nothing is left for the next test.
  ~EnemyReplacement() override {
    h.scene().DestroyAll();
    physics.reset();
    User::ResetStatics();
  }

  // Where an enemy was put. Kept apart from the enemy itself, which the swap may destroy.
  struct Placed {
    Vec3 position;
    Quat rotation;
  };

  // `count` enemies of `path` in a row across the stage, each turned its own way.
  void PlaceRow(const char* path, int count, float z = 10) {
    for (int i = 0; i < count; ++i) {
      // With i = 0 this is x = -6 turned by 150 degrees, with i = 6 it is x = 6 turned by 210. As
      // no two share a spot or a turn, a new enemy that takes its neighbour's place or loses its
      // turn is noticed.
      const Vec3 at{-6.0f + 2.0f * static_cast<float>(i), 0, z};
      const Quat turn = Quat::Euler(0, 150.0f + 10.0f * static_cast<float>(i), 0);
      auto made = assets->Instantiate(h.scene(), path, at, turn);
      // A failure here ends this helper only, and the calling test goes on.
      ASSERT_TRUE(made.ok()) << made.error().ToString();
      placed.push_back({at, turn});
    }
  }
  // Places a single enemy and hands back its AI, so that a test can change it before the swap.
  // Null if the template fails to load or has no AI on its root.
  AI* PlaceOne(const char* path, Vec3 at) {
    auto made = assets->Instantiate(h.scene(), path, at, Quat::identity);
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    placed.push_back({at, Quat::identity});
    return made.ok() ? made.value()->GetComponent<AI>() : nullptr;
  }

  // The City's enemy preset (what the level takes in this league).
  Settings::EnemyPreset& CityEnemies() {
    // Returns a reference into the user's own settings, so edits take effect, but only for a level
    // created afterwards. The first preset is returned after a failure simply because a reference
    // has to refer to something.
    for (Settings::LocationPreset& preset : user->settings.locationPresets)
      if (preset.locationType == Location::City) return preset.enemyPreset;
    ADD_FAILURE() << "no City preset";
    return user->settings.locationPresets.front().enemyPreset;
  }

  // Builds a level with enemy stops at the given local positions. All is put together under
  // construction, so the level does not wake until its stops are attached and have their type.
  Level* MakeStage(const std::vector<Vec3>& enemyStops = {}) {
    SceneObject* root = h.scene().CreateObjectUnderConstruction("TestStage");
    Level* level = root->AddComponent<Level>();
    for (size_t i = 0; i < enemyStops.size(); ++i) {
      SceneObject* stop = h.scene().CreateObjectUnderConstruction("Stop" + std::to_string(i), root->transform());
      stop->transform()->SetLocalPosition(enemyStops[i]);
      stop->AddComponent<Waypoint>()->type = Waypoint::Type::Enemy;
    }
    // The level wakes here and swaps the enemies, so the call returns with the work done.
    h.scene().FinishConstruction(root);
    return level;
  }

  // Back to an empty stage for the next case: no enemies, no level.
  void ClearStage() {
    // Enemies() returns a list of its own, so destroying objects does not disturb the loop.
    for (Enemy* e : Enemies()) h.scene().DestroyImmediate(e->gameObject());
    if (Level::instance) h.scene().DestroyImmediate(Level::instance->gameObject());
    placed.clear();
  }
  std::vector<Enemy*> Enemies() { return h.scene().FindObjectsOfType<Enemy>(); }
  // How many enemies of the scene each template (by its root's name) made.
  std::map<std::string, int> Census() {
    // An entry starts at zero when its name first comes up, so templates without enemies are
    // simply absent; a comparison of whole maps therefore catches unexpected names too.
    std::map<std::string, int> out;
    for (const Enemy* e : Enemies()) ++out[e->gameObject()->name()];
    return out;
  }
  Enemy* EnemyAt(Vec3 at) {
    // The small distance allows for rounding only, so this works for enemies that have not moved
    // since they were placed. Null if nobody stands there.
    for (Enemy* e : Enemies())
      if (Vec3::Distance(e->transform()->position(), at) < 1e-3f) return e;
    return nullptr;
  }

  std::unique_ptr<PhysicsWorld> physics;
  User* user = nullptr;
  std::vector<Placed> placed;
};

std::string Look(const char* name) { return std::string("templates/enemies/") + name; }

// One row of the swap table: the fraction to replace, the number placed and the looks to share
// out, in order.
struct SwapCase {
  const char* what;
  float fraction;
  int placed;
  std::vector<const char*> looks;
  std::map<std::string, int> census;  // after the swap, by template
};

TEST_F(EnemyReplacement, TheChosenClassicEnemiesBecomeTheLooksByQuotaInPlaceAndTheCountStays) {
  // In the first case 0.6 * 5 makes 3 to replace: the first look takes 2, which leaves 1 for the
  // second, although its quota would allow more. With all 7 over three looks, each gets 2 and the
  // one left over goes to the last look, giving 2, 2 and 3.
  const SwapCase cases[] = {
      {"0.6 of 5 over two looks: quotas 2, 4", 0.6f, 5, {"EnemyDocker", "EnemySailor"},
       {{"EnemyClassic", 2}, {"EnemyDocker", 2}, {"EnemySailor", 1}}},
      {"0.5 of 5: nearest(2.5) is 2", 0.5f, 5, {"EnemyDocker", "EnemySailor"},
       {{"EnemyClassic", 3}, {"EnemyDocker", 1}, {"EnemySailor", 1}}},
      {"all of 7 over three looks: the seventh takes the last", 1.0f, 7, {"EnemyDocker", "EnemySailor", "EnemySuit"},
       {{"EnemyDocker", 2}, {"EnemySailor", 2}, {"EnemySuit", 3}}},
      {"all of 1 over three: no quota, the final fill", 1.0f, 1, {"EnemyDocker", "EnemySailor", "EnemySuit"},
       {{"EnemySuit", 1}}},
      {"0.9 of 1 over three: no quota and no fill", 0.9f, 1, {"EnemyDocker", "EnemySailor", "EnemySuit"},
       {{"EnemyClassic", 1}}},
  };
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(c.what);
    ClearStage();
    PlaceRow(kClassic, c.placed);
    // The preset is edited before MakeStage, because the level reads it while it is created.
    Settings::EnemyPreset& preset = CityEnemies();
    preset.percentChangeEnemies = c.fraction;
    preset.standartEnemies.clear();
    for (const char* look : c.looks) preset.standartEnemies.push_back({Look(look)});

    LogCapture log(LogCapture::Console::Keep);
    Level* level = MakeStage();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(Census(), c.census);
    // Replacing must not change the total, which counts the enemies as placed.
    EXPECT_EQ(level->totalEnemiesCount, c.placed);
    ASSERT_EQ(level->allEnemies.size(), static_cast<size_t>(c.placed));
    for (const Handle<Enemy>& e : level->allEnemies) EXPECT_TRUE(e) << "no destroyed enemy stays listed";
    for (const Placed& p : placed) {
      const Enemy* e = EnemyAt(p.position);
      ASSERT_NE(e, nullptr) << "an enemy still stands at every placed spot";
      // Checked at each spot, so a swap that keeps the count but mixes up the places or turns
      // still fails.
      EXPECT_LT(Quat::Angle(e->transform()->rotation(), p.rotation), 0.1f);
      // Kept enemies stay where the test put them in the scene, so the parent is checked for the
      // new ones alone.
      if (e->gameObject()->name() != "EnemyClassic") {
        EXPECT_EQ(e->transform()->parent(), level->transform()) << "a new enemy belongs to the level";
      }
    }
  }
}

TEST_F(EnemyReplacement, BigEnemiesTakeOnlyTheBigLooksAndClassicOnesOnlyTheClassic) {
  // Two rows at different depths keep the kinds apart. Each kind has a fraction and a list of its
  // own: all classic enemies change, but just one of the two big ones.
  PlaceRow(kClassic, 2, 10);
  PlaceRow(kBig, 2, 16);
  Settings::EnemyPreset& preset = CityEnemies();
  preset.percentChangeEnemies = 1;
  preset.standartEnemies = {{Look("EnemySuit")}};
  preset.percentChangeBigEnemies = 0.5f;  // 1 of 2
  preset.bigEnemies = {{Look("EnemyBigBouncer")}};
  MakeStage();
  EXPECT_EQ(Census(), (std::map<std::string, int>{{"EnemySuit", 2}, {"EnemyBig", 1}, {"EnemyBigBouncer", 1}}));
  for (const Enemy* e : Enemies())
    EXPECT_EQ(e->enemyType == EnemyType::big, e->gameObject()->name().find("Big") != std::string::npos)
        << e->gameObject()->name();
}

TEST_F(EnemyReplacement, TheFirstLeagueKeepsThePlacedEnemies) {
  // The fixture has already set up the second league, so its leagues strip is removed before
  // another one is made.
  h.scene().DestroyImmediate(user->UIManager->gameObject());
  // Pack 0 plays the City here, whose preset is set to replace everyone. What keeps the enemies is
  // then the league alone and not a location without changes.
  SetLeague(h, *user, 0, {Location::City});
  PlaceRow(kClassic, 3);
  CityEnemies().percentChangeEnemies = 1;
  MakeStage();
  EXPECT_EQ(Census(), (std::map<std::string, int>{{"EnemyClassic", 3}}));
}

TEST_F(EnemyReplacement, TheImposterFlagDressesEveryLeagueAboveTheFirstInTheMoonsLooks) {
  PlaceRow(kClassic, 4);
  // Raised in all presets, so that all enemies are replaced whichever preset the level uses.
  for (Settings::LocationPreset& preset : user->settings.locationPresets) preset.enemyPreset.percentChangeEnemies = 1;
  user->settings.debugImposter = true;
  const Settings::LocationPreset* moon = FindLocationPreset(user->settings, Location::Moon);
  ASSERT_NE(moon, nullptr);
  // The names checked below come from this list, so it must not be empty.
  ASSERT_FALSE(moon->enemyPreset.standartEnemies.empty());
  std::vector<std::string> moonLooks;
  for (const TemplateRef& look : moon->enemyPreset.standartEnemies)
    moonLooks.push_back(std::filesystem::path(look.path).filename().string());
  MakeStage();
  // The flag changes the looks only; the level keeps the location of its league.
  EXPECT_EQ(Level::instance->locationType, Location::City);
  for (const Enemy* e : Enemies())
    EXPECT_NE(std::find(moonLooks.begin(), moonLooks.end(), e->gameObject()->name()), moonLooks.end())
        << e->gameObject()->name() << " is no Moon look";
}

TEST_F(EnemyReplacement, TheEnemyStopsGatherTheNewEnemiesAtTheEndOfTheFirstFrame) {
  // The row stands at x = -6, -4 and -2, and the stop at x = -4 is 2 units in front of the middle
  // one, so all three are within 3 units of it.
  PlaceRow(kClassic, 3, 14);
  CityEnemies().percentChangeEnemies = 1;
  Level* level = MakeStage({{-4, 0, 12}});
  // The stop gathers its enemies during this frame, after the swap has finished, so the placed
  // ones are already gone by then.
  h.Step();
  auto* stop = level->GetComponentInChildren<Waypoint>();
  ASSERT_NE(stop, nullptr);
  ASSERT_EQ(stop->enemiesList.size(), 3u);
  for (const Handle<Collider>& c : stop->enemiesList) {
    ASSERT_TRUE(c);
    const Enemy* e = c->GetComponent<Enemy>();
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->gameObject()->name(), "EnemyClassic") << "only the replacements are gathered";
    // The link runs both ways, and an enemy must know its stop once and not twice.
    EXPECT_EQ(e->waypoints.size(), 1u);
  }
  EXPECT_EQ(level->allEnemies.size(), 3u);
}

// A private assets root with the classic enemy, the settings and looks made to
// show what the swap carries over and what it refuses.
struct PrivateRoot {
  TempAssets temp{"level-replacement"};
};

// The private root is a base class listed first, so the temporary folder exists before the other
// base is given its path and is removed after that base is gone. As a plain member it would be
// created too late.
class EnemyReplacementRules : private PrivateRoot, public EnemyReplacement {
 protected:
  // Fills the temporary folder and returns its path. Static because it runs before the fixture's
  // own bases are complete.
  static std::filesystem::path Prepared(const TempAssets& temp) {
    auto copy = [&](const std::string& relative) {
      std::ifstream in(ProjectAssets() / relative);
      std::stringstream text;
      text << in.rdbuf();
      temp.Write(relative, text.str());
    };
    copy("templates/enemies/EnemyClassic.json");
    copy("settings/settings.json");
    // Each look is the classic enemy with a few fields overridden, and its object bears the file's
    // name so that it can be recognised after the swap.
    auto look = [&](const std::string& name, const std::string& overrides) {
      temp.Write("templates/looks/" + name + ".json",
                 R"({"objects": [{"template": "templates/enemies/EnemyClassic", "name": ")" + name +
                     R"(", "overrides": {)" + overrides + "}}]}");
    };
    // The noticing distance of 15 differs from the one the test gives the placed enemy, so a value
    // that was not carried over shows.
    look("Walker", R"("ai": {"fields": {"isStatic": false, "distanceFindPlayer": 15}})");
    look("Sentry", R"("ai": {"fields": {"isStatic": true, "distanceFindPlayer": 15}})");
    // An enemy that loads but lacks a part it cannot do without.
    look("NoPelvis", R"("enemyScript": {"fields": {"pelvis": null}})");
    // A template that loads well but has no Enemy, unlike a path that leads to no template.
    temp.Write("templates/looks/Crate.json", R"({"objects": [{"name": "Crate"}]})");
    const std::string enemy = R"({"template": "templates/enemies/EnemyClassic", "position": [X, 0, 10]})";
    std::string enemies;
    for (const char* x : {"-2", "0", "2"}) {
      if (!enemies.empty()) enemies += ", ";
      // The replacement works on a copy, so the pattern keeps its X for the next position.
      enemies += std::string(enemy).replace(enemy.find('X'), 1, x);
    }
    // A whole stage whose enemies sit two levels below the level object, instead of being placed
    // in the scene beforehand.
    temp.Write("stages/ThreeEnemies.json", R"({"objects": [{"name": "ThreeEnemies", "components": [{"type": "Level"}],
        "children": [{"name": "Enemies", "children": [)" + enemies + "]}]}]}");
    return temp.root();
  }
  EnemyReplacementRules() : EnemyReplacement(Prepared(temp)) {}

  // `paths` in the City preset, every classic enemy replaced.
  void UseLooks(std::vector<std::string> paths) {
    Settings::EnemyPreset& preset = CityEnemies();
    preset.percentChangeEnemies = 1;
    preset.standartEnemies.clear();
    for (std::string& path : paths) preset.standartEnemies.push_back({std::move(path)});
  }
};

// A look, the stillness of the enemy it replaces and the stillness expected afterwards, which is
// true if either of the two is static.
struct CarryCase {
  const char* look;
  bool placedStatic;
  bool staticAfter;
};

TEST_F(EnemyReplacementRules, AStaticEnemyStaysStaticAStaticLookStaysStaticAndTheNoticingDistanceCarriesOver) {
  const CarryCase cases[] = {
      {"Walker", true, true},    // the placed enemy's stillness wins over the look's
      {"Sentry", false, true},   // the look's own stillness stays
      {"Walker", false, false},
  };
  for (const CarryCase& c : cases) {
    SCOPED_TRACE(std::string(c.look) + (c.placedStatic ? " over a static enemy" : " over a walking enemy"));
    ClearStage();
    AI* before = PlaceOne(kClassic, {1, 0, 9});
    ASSERT_NE(before, nullptr);
    before->isStatic = c.placedStatic;
    // Neither the look's 15 nor, by design of the test, anything else set here: 6.5 can only come
    // from the placed enemy.
    before->distanceFindPlayer = 6.5f;
    UseLooks({"templates/looks/" + std::string(c.look)});
    // The swap destroys the placed enemy, so `before` must not be used after this call.
    MakeStage();
    const std::vector<Enemy*> now = Enemies();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0]->gameObject()->name(), c.look);
    const AI* after = now[0]->GetComponent<AI>();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->isStatic, c.staticAfter);
    EXPECT_FLOAT_EQ(after->distanceFindPlayer, 6.5f);
  }
}

TEST_F(EnemyReplacementRules, AStagesOwnEnemiesAreCountedAndReplacedWhileItIsCreated) {
  for (int league : {0, 1}) {
    SCOPED_TRACE(league);
    ClearStage();
    h.scene().DestroyImmediate(user->UIManager->gameObject());
    // Both packs play the City, so the league number is the one thing that differs between the two
    // rounds.
    SetLeague(h, *user, league, {Location::City, Location::City});
    UseLooks({"templates/looks/Walker"});
    // Built aside and woken by taking it out, as the catalogue creates a stage:
    // the level wakes before its children count as active.
    SceneObject* aside = h.Create("Aside");
    aside->SetActive(false);
    auto made = assets->Instantiate(h.scene(), "stages/ThreeEnemies", aside->transform());
    ASSERT_TRUE(made.ok()) << made.error().ToString();
    // Leaving the inactive parent makes the stage active, and this is the moment at which the
    // level wakes and swaps.
    made.value()->transform()->SetParent(nullptr);
    h.scene().DestroyImmediate(aside);
    Level* level = made.value()->GetComponent<Level>();
    ASSERT_NE(level, nullptr);
    // The count is 3 in both leagues: the level has to find its own enemies whether or not it
    // replaces them.
    EXPECT_EQ(level->totalEnemiesCount, 3);
    EXPECT_EQ(level->allEnemies.size(), 3u);
    EXPECT_EQ(Census(), (std::map<std::string, int>{{league == 0 ? "EnemyClassic" : "Walker", 3}}));
  }
}

struct RefusalCase {
  const char* look;
  const char* named;  // what the error names besides the template
};

TEST_F(EnemyReplacementRules, ALookThatCannotBeAnEnemyIsRefusedOnceByNameAndThePlacedEnemiesStay) {
  const RefusalCase cases[] = {
      {"templates/looks/Missing", "Missing"},
      {"templates/looks/NoPelvis", "pelvis"},
      {"templates/looks/Crate", "no Enemy"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.look);
    ClearStage();
    PlaceRow(kClassic, 2);
    UseLooks({c.look});
    LogCapture log(LogCapture::Console::Keep);
    Level* level = MakeStage();
    // Two enemies are placed but a single error is allowed, so a look is refused once and not once
    // for each enemy it was meant for.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    // Together with the total above, this shows that the one error names both the template and the
    // reason.
    EXPECT_EQ(log.Count(LogLevel::Error, {c.look, c.named}), 1u);
    EXPECT_EQ(Census(), (std::map<std::string, int>{{"EnemyClassic", 2}}));
    EXPECT_EQ(level->allEnemies.size(), 2u);
    // Two of the looks can be built before they turn out to be unusable, so their objects must be
    // removed again. The missing one never gets that far.
    for (const auto& o : h.scene().objects())
      EXPECT_TRUE(o->name() != "NoPelvis" && o->name() != "Crate") << "nothing of a refused look is left";
  }
}

}  // namespace
}  // namespace kp::test

/*
 * Checks how Level sets itself up when its stage finishes construction, how it reacts to kills,
 * pauses and being disabled, and how it shares out enemy templates for replacement. The scene
 * tests place enemies, presets and the league first and build the level last, because the level
 * reads them at creation; the one enemy made afterwards is there to test the later gathering. The
 * quota and plan tests at the end call static functions of Level with plain numbers and need no
 * scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bosses/Helycopter.h"
#include "game/level/LevelReplacementSupport.h"
#include "game/level/LevelSceneSupport.h"
#include "level/StageManager.h"
#include "platform/render/RenderSystem.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace kp::test {
namespace {

class LevelTest : public LevelScene {
 protected:
  // The engine is given the address of a member, so the destructor has to unregister it before
  // that member dies. The base destructor runs after both steps, so objects left in the scene are
  // destroyed with no render system present.
  LevelTest() { h.engine().AddSystem(&render); }
  ~LevelTest() override { h.engine().RemoveSystem(&render); }

  // An escape vehicle with `tp` run points and `hs` check points, as a child
  // of `parent` (built, not yet woken).
  Helycopter* MakeVehicleUnder(Transform* parent, int tp, int hs) {
    // Nothing here finishes the construction: the caller does that on the stage root, once the
    // vehicle and its points are complete.
    SceneObject* o = h.scene().CreateObjectUnderConstruction("Helycopter", parent);
    auto* vehicle = o->AddComponent<Helycopter>();
    vehicle->transportType = TransportType::Ship;  // no idle tweens
    // Children are added in index order (Hs0, Hs1, Hs2), and the creation test relies on that
    // order when it compares check points with GetChild.
    auto points = [&](const char* name, int count) {
      SceneObject* p = h.scene().CreateObjectUnderConstruction(name, o->transform());
      for (int i = 0; i < count; ++i)
        h.scene().CreateObjectUnderConstruction(std::string(name) + std::to_string(i), p->transform());
      return p;
    };
    vehicle->parentTpPoints = points("Tp", tp);
    vehicle->parentHsPoints = points("Hs", hs);
    return vehicle;
  }

  void SetLeague(int league, const std::vector<Settings::LocationType>& locations = {}) {
    // Qualified because this member hides the free function of the same name; a bare call would
    // look up the member instead.
    test::SetLeague(h, *user, league, locations);
  }

  static Settings::LocationPreset Preset(Settings::LocationType type, Color fog, bool disableWater) {
    Settings::LocationPreset preset;
    preset.locationType = type;
    preset.stageStyle.fogColor = fog;
    preset.stageStyle.fogDensity = 0.02f;
    preset.backgroundPreset.disableWater = disableWater;
    return preset;
  }

  RenderSystem render{h.engine()};
};

TEST_F(LevelTest, OnCreationTheLevelTakesTheVehiclesPointsAndCountsTheEnemiesOfANormalStage) {
  MakeEnemy({0, 0, 10});
  MakeEnemy({0, 0, 12});
  MakeEnemy({0, 0, 14});
  struct Case {
    Level::StageType type;
    size_t hostagePoints, checkPoints;
    int total;
  };
  // The same vehicle, with 2 run points and 3 check points, stands in both stages, so the zeros of
  // the boss case show that the level ignored it. The enemies are still listed there (3) but not
  // counted (0).
  for (const Case c : {Case{Level::StageType::DefaultStage, 2, 3, 3}, Case{Level::StageType::BossStage, 0, 0, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    SceneObject* root = h.scene().CreateObjectUnderConstruction("Stage");
    Level* level = root->AddComponent<Level>();
    level->stageType = c.type;
    Helycopter* vehicle = MakeVehicleUnder(root->transform(), 2, 3);
    // The stage type and the vehicle must be set by now, since the level takes its points and
    // counts during this call.
    h.scene().FinishConstruction(root);

    EXPECT_EQ(Level::instance.get(), level);
    ASSERT_EQ(level->hostagePoints.size(), c.hostagePoints);
    ASSERT_EQ(level->hostageChekPoints.size(), c.checkPoints);
    for (size_t i = 0; i < c.checkPoints; ++i)
      EXPECT_EQ(level->hostageChekPoints[i].get(), vehicle->parentHsPoints->transform()->GetChild(static_cast<int>(i))->gameObject());
    EXPECT_EQ(level->allEnemies.size(), 3u);
    EXPECT_EQ(level->totalEnemiesCount, c.total);
    // The enemies are not children of the root, so they outlive it and the second case finds the
    // same three.
    h.scene().DestroyImmediate(root);
  }
}

TEST_F(LevelTest, KillsRaiseTheProgressAndLeaveTheLevelsEnemies) {
  // Made before the level, which takes its total of 4 at creation; each kill is then worth 1/4 of
  // the progress.
  Enemy* a = MakeEnemy({0, 0, 10});
  Enemy* b = MakeEnemy({0, 0, 12});
  MakeEnemy({0, 0, 14});
  MakeEnemy({0, 0, 16});
  Level* level = MakeLevel(StraightPath(3));
  ASSERT_EQ(level->totalEnemiesCount, 4);
  StartGame();

  a->TakeDamage(4, false);
  EXPECT_EQ(level->countKillEnemy(), 1);
  EXPECT_FLOAT_EQ(level->currentLevelProgress, 0.25f);
  // No damage at all, but the flag alone kills: this is the second kill, giving 2/4 = 0.5.
  b->TakeDamage(0, true);
  a->TakeDamage(4, false);  // the dead do not count twice
  EXPECT_EQ(level->countKillEnemy(), 2);
  EXPECT_FLOAT_EQ(level->currentLevelProgress, 0.5f);
  EXPECT_EQ(level->allEnemies.size(), 2u);
  for (const Handle<Enemy>& e : level->allEnemies) EXPECT_TRUE(e.get() != a && e.get() != b);
  EXPECT_TRUE(user->gameIsRunning) << "an enemy's death is no loss";
}

TEST_F(LevelTest, AKillWithNothingToCountIsFullProgressNotADivisionByZero) {
  // A boss stage has a total of 0, so the progress cannot be computed as kills divided by total.
  Level* level = MakeLevel(StraightPath(3), Level::StageType::BossStage);
  ASSERT_EQ(level->totalEnemiesCount, 0);
  level->CountEnemyKill();  // a drone
  EXPECT_EQ(level->countKillEnemy(), 1);
  EXPECT_FLOAT_EQ(level->currentLevelProgress, 1.0f);
}

TEST_F(LevelTest, StopEveryonePausesAndResumesEveryCharacter) {
  Enemy* a = MakeEnemy({0, 0, 10});
  Enemy* b = MakeEnemy({0, 0, 12});
  Level* level = MakeLevel(StraightPath(3));
  level->StopEveryone(true);
  EXPECT_TRUE(a->Cutscene);
  EXPECT_TRUE(b->Cutscene);
  level->StopEveryone(false);
  EXPECT_FALSE(a->Cutscene);
  EXPECT_FALSE(b->Cutscene);
}

TEST_F(LevelTest, TheFirstLeagueKeepsTheStagesLookAndOthersTakeTheirLocations) {
  struct Case {
    int league;
    Settings::LocationType location;
    bool fogChanged;
    bool waterActive;
    bool backgroundActive;
  };
  const Case cases[] = {
      {0, Settings::LocationType::Classic, false, true, false},
      {1, Settings::LocationType::City, true, false, true},
      {2, Settings::LocationType::Beach, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.league);
    // This also destroys the fixture's user, so a new one is made for each case. The render system
    // is no scene object and keeps the previous case's fog unless its settings are reset.
    h.scene().DestroyAll();
    render.settings = RenderSettings{};
    user = h.Create("User")->AddComponent<User>();
    user->settings.locationPresets = {Preset(Settings::LocationType::Classic, Color{1, 0, 0, 1}, false),
                                      Preset(Settings::LocationType::City, Color{0, 0, 1, 1}, true),
                                      Preset(Settings::LocationType::Beach, Color{0, 1, 0, 1}, false)};
    SetLeague(c.league, {Settings::LocationType::Classic, Settings::LocationType::City, Settings::LocationType::Beach});
    SceneObject* background = h.Create("CityBackground");
    background->SetActive(false);
    // Only pack 1 gets the background, so leagues 0 and 2 must leave it inactive.
    user->stageManager->stagesPacks[1].background = background;
    SceneObject* water = h.Create("Water");

    Level* level = MakeLevel(StraightPath(3));
    EXPECT_EQ(level->locationType, c.location);
    // Presets and locations are listed in league order, so the league indexes both: league 1 gives
    // City and blue fog. League 0 has a red preset too, which would show up here if it were
    // applied.
    const Color fog = c.fogChanged ? user->settings.locationPresets[static_cast<size_t>(c.league)].stageStyle.fogColor
                                   : RenderSettings{}.fogColor;
    EXPECT_EQ(render.settings.fogColor, fog);
    EXPECT_FLOAT_EQ(render.settings.fogDensity, c.fogChanged ? 0.02f : RenderSettings{}.fogDensity);
    EXPECT_EQ(water->activeSelf(), c.waterActive);
    EXPECT_EQ(background->activeSelf(), c.backgroundActive);
  }
}

TEST_F(LevelTest, BeyondTheFirstLeagueTheStopsGatherAgainAtTheEndOfTheFirstFrame) {
  for (int league : {0, 1}) {
    SCOPED_TRACE(league);
    h.scene().DestroyAll();
    user = h.Create("User")->AddComponent<User>();
    SetLeague(league, {Settings::LocationType::Classic, Settings::LocationType::Classic});
    // No enemy exists yet, so the level starts with an empty list and whatever it holds after the
    // step was gathered later.
    Level* level = MakeLevel({{{0, 0, 6}}, {{0, 0, 14}, Waypoint::Type::Enemy}, {{0, 0, 22}}});
    // Arrives after the level's set-up, before the end of the frame (as a
    // replaced enemy does).
    Enemy* late = MakeEnemy({0, 0, 15});
    Waypoint* stop = level->GetComponentsInChildren<Waypoint>()[1];
    h.Step();
    const bool gathered = league != 0;
    EXPECT_EQ(level->allEnemies.size(), gathered ? 1u : 0u);
    // Still 1 in league 1, where the stops gather twice: the second gathering must not add the
    // enemy again, neither here nor in its own waypoints.
    EXPECT_EQ(stop->enemiesCount, 1) << "the stop's own start-up gathers in any league";
    EXPECT_EQ(late->waypoints.size(), 1u);
  }
}

TEST_F(LevelTest, BeyondTheFirstLeagueTheImposterFlagSwapsInTheMoonsEnemyPreset) {
  for (bool imposter : {false, true}) {
    SCOPED_TRACE(imposter);
    h.scene().DestroyAll();
    user = h.Create("User")->AddComponent<User>();
    Settings::LocationPreset city = Preset(Settings::LocationType::City, Color{}, false);
    city.enemyPreset.percentChangeEnemies = 0.25f;
    // Moon is not among the league's locations, so its preset can only be reached through the
    // flag. The level's location stays City either way; only the enemy preset changes.
    Settings::LocationPreset moon = Preset(Settings::LocationType::Moon, Color{}, true);
    moon.enemyPreset.percentChangeEnemies = 0.75f;
    user->settings.locationPresets = {city, moon};
    user->settings.debugImposter = imposter;
    SetLeague(1, {Settings::LocationType::Classic, Settings::LocationType::City});
    Level* level = MakeLevel(StraightPath(3));
    EXPECT_EQ(level->locationType, Settings::LocationType::City);
    EXPECT_FLOAT_EQ(level->enemyPreset.percentChangeEnemies, imposter ? 0.75f : 0.25f);
  }
}

TEST_F(LevelTest, DisablingTheLevelEndsEveryTweenOfTheGame) {
  Level* level = MakeLevel(StraightPath(3));
  SceneObject* mover = h.Create("Mover");
  // The mover is outside the level's hierarchy, which shows that the tweens ended are not just
  // those of the level's own objects. A duration of 5 keeps it running past the single step.
  Tween move = TweenMove(h.engine().tweens(), *mover->transform(), {0, 0, 10}, 5);
  h.Step();
  ASSERT_TRUE(move.IsActive());
  level->gameObject()->SetActive(false);
  EXPECT_FALSE(move.IsActive());
  EXPECT_EQ(h.engine().tweens().activeTweenCount(), 0);
}

struct QuotaCase {
  int n, templates;
  std::vector<int32_t> quotas;
};

// The share is n / templates rounded, and entry k is (k + 1) times the share. Rounding lets the
// last quota miss n: 3 over 2 ends at 4, one too many, while 7 over 3 ends at 6, one short. With
// no enemies or no templates the list is empty, unlike 1 over 3, which keeps three zeros.
TEST(LevelReplacement, QuotasAreCumulativeSharesRoundedHalfToEven) {
  const QuotaCase cases[] = {
      {3, 2, {2, 4}},     // share nearest(1.5) = 2
      {7, 3, {2, 4, 6}},  // nearest(2.33) = 2
      {4, 3, {1, 2, 3}},
      {1, 3, {0, 0, 0}},  // nearest(0.33) = 0
      {5, 2, {2, 4}},     // nearest(2.5) = 2: halves go to even
      {0, 3, {}},
      {4, 0, {}},
  };
  for (const QuotaCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " over " + std::to_string(c.templates));
    EXPECT_EQ(Level::GetCountEnemiesType(c.n, c.templates), c.quotas);
  }
}

struct PlanCase {
  float fraction;
  int count, templates;
  std::vector<int32_t> plan;  // template per chosen enemy, -1 kept
};

// The plan has n = nearest(fraction * count) entries, and enemy i takes the first template whose
// quota is above i. For 0.6 of 5 over 2, n is 3 and the quotas are (2, 4): enemies 0 and 1 take
// template 0, enemy 2 takes template 1. Entries past the last quota stay -1 unless the fraction is
// 1.
TEST(LevelReplacement, TheChosenEnemiesTakeTheTemplatesByQuotaAndAFullFractionFillsTheRestWithTheLast) {
  const PlanCase cases[] = {
      {0.6f, 5, 2, {0, 0, 1}},              // n = 3, quotas (2, 4)
      {0.5f, 5, 2, {0, 1}},                 // n = nearest(2.5) = 2, share 1
      {1.0f, 7, 3, {0, 0, 1, 1, 2, 2, 2}},  // quotas (2, 4, 6) and the 7th takes the last
      {1.0f, 4, 3, {0, 1, 2, 2}},           // quotas (1, 2, 3) then the last
      {1.0f, 1, 3, {2}},                    // quotas (0, 0, 0): the final fill alone
      {0.9f, 1, 3, {-1}},                   // n = 1 but no quota and no fill
      {0.6f, 0, 2, {}},
      {0.6f, 5, 0, {-1, -1, -1}},           // no templates: nothing replaced
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.fraction) + " of " + std::to_string(c.count) + " over " + std::to_string(c.templates));
    EXPECT_EQ(Level::PlanReplacement(c.fraction, c.count, c.templates), c.plan);
  }
}

}  // namespace
}  // namespace kp::test

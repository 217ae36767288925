/*
 * Drives StageManager over the project's real catalogue as the game does, from the first pass
 * through its 120 stages to the random picks after it. InitializeAsTheGame turns the counter and
 * the level into a list of ids, and Initialize chooses one of them and creates its stage. Two
 * statics carry the choice between scenes: temporalLastLevelPassed holds the position created
 * last, and savedLastLevelPassed holds a random pick to be replayed, or -1 when a new one is to be
 * drawn. ReloadScene leaves both alone and ResetStatics clears them, which is how the tests act
 * out a win, a loss or a restart.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/level/StageTestSupport.h"
#include "platform/assets/ResourcePath.h"
#include "platform/log/LogCapture.h"
#include "platform/prefs/Prefs.h"

namespace kp::test {
namespace {

// The project's catalogue: six packs of 20 (N = 120) sharing six layouts,
// entry i on Stage_(i % 6 + 1).
class StageProgressionTest : public StageTest {
 protected:
  static std::string LayoutOf(int entry) { return "Stage_" + std::to_string(entry % 6 + 1); }
};

struct FirstPassCase {
  int currentStage;
  int league;
  int entry;  // in the league's pack
};

TEST_F(StageProgressionTest, OnTheFirstPassTheStageIsTheEntryTheCounterWrapsOntoInItsHalf) {
  const FirstPassCase cases[] = {
      {0, 0, 0},    // h = 0: indices 0-9, entry 0
      {7, 0, 7},
      {59, 2, 9},   // last stage of the first half
      {60, 3, 10},  // h = 1: indices 10-19, entry 10 + 60 % 10
      {119, 5, 19},
  };
  for (const FirstPassCase& c : cases) {
    SCOPED_TRACE("stage " + std::to_string(c.currentStage) + ", league " + std::to_string(c.league));
    StageManager::ResetStatics();
    ReloadScene();
    StageManager* manager = LoadCatalogue();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->allStagesCount(), 120);
    InitializeAsTheGame(*manager, c.currentStage, c.league, 1);

    EXPECT_EQ(manager->currentPackID, c.league);
    EXPECT_EQ(manager->stagesPacks[manager->currentPackID].locationType, static_cast<Settings::LocationType>(c.league));
    ASSERT_EQ(manager->currentStagesPaths.size(), 10u);
    // Stage numbers start at 1, so the ten available entries begin with 1 in the first half and
    // with 11 in the second.
    EXPECT_EQ(manager->currentStagesPaths.front().stageNumber, c.entry < 10 ? 1 : 11);
    EXPECT_EQ(manager->currentStageData.stageNumber, c.entry + 1);
    EXPECT_EQ(manager->currentStageData.path, manager->stagesPacks[c.league].stageData[c.entry].path);
    // The position counts within the ten available entries, not within the pack: entry 19 is
    // position 9.
    EXPECT_EQ(StageManager::temporalLastLevelPassed, c.entry % 10);
    EXPECT_EQ(StageManager::savedLastLevelPassed, -1);  // no random pick on the first pass

    ASSERT_TRUE(manager->currentStage);
    SceneObject* stage = manager->currentStage->gameObject();
    EXPECT_EQ(stage->name(), LayoutOf(c.entry));
    EXPECT_EQ(stage->transform()->parent(), nullptr);
    ASSERT_NE(stage->transform()->Find("Floor"), nullptr);
    EXPECT_EQ(h.scene().FindObjectsOfType<Stage>().size(), 1u);
  }
}

TEST_F(StageProgressionTest, UnusedAssetsAreReleasedBeforeTheStageIsLoaded) {
  StageManager* manager = LoadCatalogue();
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(assets->LoadTemplate("stages/Stage_3").ok());
  ASSERT_NE(assets->FindCached("stages/Stage_3"), nullptr);
  InitializeAsTheGame(*manager, 0, 0, 1);
  ASSERT_TRUE(manager->currentStage);
  EXPECT_EQ(manager->currentStage->gameObject()->name(), "Stage_1");
  EXPECT_EQ(assets->FindCached("stages/Stage_3"), nullptr);
  EXPECT_NE(assets->FindCached("Stages/Stage_1"), nullptr);
}

TEST_F(StageProgressionTest, WithoutAvailableIdsTheWholePackIsAvailable) {
  StageManager* manager = LoadCatalogue();
  ASSERT_NE(manager, nullptr);
  // The stage count of 1000 keeps 23 within the first pass, so it is wrapped and not drawn: 23 %
  // 20 = 3.
  manager->Initialize(23, 1, 1000, std::nullopt);
  ASSERT_EQ(manager->currentStagesPaths.size(), 20u);
  EXPECT_EQ(manager->currentStageData.stageNumber, 4);  // 23 wraps onto entry 3
  EXPECT_EQ(StageManager::temporalLastLevelPassed, 3);

  // Ids are zero-based and the result keeps their order, so 5, 2 and 17 become stages 6, 3 and 18.
  const auto picked = manager->GetAvailableStages(manager->stagesPacks[2], std::vector<int32_t>{5, 2, 17});
  ASSERT_EQ(picked.size(), 3u);
  EXPECT_EQ(picked[0].stageNumber, 6);
  EXPECT_EQ(picked[1].stageNumber, 3);
  EXPECT_EQ(picked[2].stageNumber, 18);
}

TEST_F(StageProgressionTest, BeyondTheCatalogueAfterARestartEveryNormalIndexCanBePickedAndThePickIsKept) {
  StageManager* manager = LoadCatalogue();
  ASSERT_NE(manager, nullptr);
  std::set<int> seen;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    // Without the reset, the pick saved in the previous round would be returned again instead of a
    // new draw.
    StageManager::ResetStatics();
    h.engine().random().Seed(seed);
    const int pick = manager->GetStageOutNumber(18);
    ASSERT_GE(pick, 0);
    ASSERT_LT(pick, 18);
    EXPECT_EQ(StageManager::savedLastLevelPassed, pick);
    seen.insert(pick);
  }
  // With nothing played before, no position is excluded, so the 300 draws have to reach all of 0
  // to 17.
  EXPECT_EQ(seen.size(), 18u);

  // The whole road: the pick indexes the eighteen normal entries.
  StageManager::ResetStatics();
  InitializeAsTheGame(*manager, 120, 4, 3);
  ASSERT_EQ(manager->currentStagesPaths.size(), 18u);
  const int pick = StageManager::savedLastLevelPassed;
  ASSERT_NE(pick, -1);
  EXPECT_EQ(StageManager::temporalLastLevelPassed, pick);
  EXPECT_EQ(manager->currentStageData.stageNumber, manager->currentStagesPaths[pick].stageNumber);
  // The normal indices leave out 9, the last of the first half: positions 0 to 8 are stages 1 to
  // 9, while position 9 is index 10 and so stage 11.
  EXPECT_EQ(manager->currentStageData.stageNumber, pick < 9 ? pick + 1 : pick + 2);
  EXPECT_TRUE(manager->currentStage);
}

TEST_F(StageProgressionTest, ARandomPickAvoidsTheStageCreatedLast) {
  StageManager* manager = LoadCatalogue();
  ASSERT_NE(manager, nullptr);
  std::set<int> seen;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    // Both are set again in each round because GetStageOutNumber stores its pick: -1 asks for a
    // new draw, and 5 is the position to avoid.
    StageManager::savedLastLevelPassed = -1;
    StageManager::temporalLastLevelPassed = 5;
    h.engine().random().Seed(seed);
    const int pick = manager->GetStageOutNumber(18);
    EXPECT_NE(pick, 5);
    seen.insert(pick);
  }
  EXPECT_EQ(seen.size(), 17u);
}

TEST_F(StageProgressionTest, AfterAWinTheNextRandomStageIsNotTheOnePlayedLast) {
  std::set<int> secondPicks;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    StageManager::ResetStatics();
    h.engine().random().Seed(seed);
    ReloadScene();
    StageManager* manager = LoadCatalogue();
    ASSERT_NE(manager, nullptr);
    InitializeAsTheGame(*manager, 120, 0, 1);
    const int first = StageManager::savedLastLevelPassed;
    ASSERT_NE(first, -1);

    // The saved pick alone is dropped; temporalLastLevelPassed stays, and that is what keeps the
    // next draw off the stage just played. Levels 1 and 2 both use the normal pool, so the same
    // position means the same stage.
    StageManager::savedLastLevelPassed = -1;  // what the win does
    ReloadScene();
    manager = LoadCatalogue();
    ASSERT_NE(manager, nullptr);
    InitializeAsTheGame(*manager, 121, 0, 2);
    EXPECT_NE(StageManager::temporalLastLevelPassed, first) << "seed " << seed;
    EXPECT_EQ(StageManager::temporalLastLevelPassed, StageManager::savedLastLevelPassed);
    secondPicks.insert(StageManager::savedLastLevelPassed);
  }
  EXPECT_GT(secondPicks.size(), 10u);
}

TEST_F(StageProgressionTest, ALossBeyondTheCatalogueReplaysTheSameStageAlsoAfterARestartOfTheGame) {
  StageManager* manager = LoadCatalogue();
  ASSERT_NE(manager, nullptr);
  // A seed under which a fresh draw gives another stage than seed 7 does, so
  // that only the kept pick can bring seed 7's stage back.
  h.engine().random().Seed(7);
  const int freshAtSeven = manager->GetStageOutNumber(18);
  uint64_t otherSeed = 8;
  // Tries seeds from 8 upwards until one draws another position, which ends the loop because draws
  // vary with the seed. Each round resets the statics so that a kept pick cannot stand in for the
  // draw.
  for (;; ++otherSeed) {
    StageManager::ResetStatics();
    h.engine().random().Seed(otherSeed);
    if (manager->GetStageOutNumber(18) != freshAtSeven) break;
  }
  StageManager::ResetStatics();

  h.engine().random().Seed(7);
  InitializeAsTheGame(*manager, 130, 2, 11);
  const int pick = StageManager::savedLastLevelPassed;
  // The direct call drew from eighteen positions, so this match relies on the pool for level 11
  // having eighteen entries too.
  ASSERT_EQ(pick, freshAtSeven);
  // A copy, since the manager and its data go with the scene at the reload.
  const StageData played = manager->currentStageData;
  ASSERT_NE(pick, -1);

  // A loss: the counter stays, the scene reloads, the static keeps the pick.
  ReloadScene();
  h.engine().random().Seed(otherSeed);
  manager = LoadCatalogue();
  ASSERT_NE(manager, nullptr);
  InitializeAsTheGame(*manager, 130, 2, 11);
  EXPECT_EQ(StageManager::savedLastLevelPassed, pick);
  EXPECT_EQ(manager->currentStageData.stageNumber, played.stageNumber);

  // A restart of the game: the statics start over and the game controller
  // hands back what it stored under "lastLevelNumber".
  h.engine().prefs().SetInt("lastLevelNumber", StageManager::savedLastLevelPassed);
  StageManager::ResetStatics();
  StageManager::savedLastLevelPassed = h.engine().prefs().GetInt("lastLevelNumber", -1);
  h.engine().random().Seed(otherSeed);
  ReloadScene();
  manager = LoadCatalogue();
  ASSERT_NE(manager, nullptr);
  InitializeAsTheGame(*manager, 130, 2, 11);
  EXPECT_EQ(manager->currentStageData.stageNumber, played.stageNumber);
  EXPECT_EQ(manager->currentStageData.path, played.path);
  EXPECT_EQ(StageManager::temporalLastLevelPassed, pick);
}

TEST_F(StageProgressionTest, RepeatModeAlwaysPlaysTheFirstAvailableStage) {
  struct Case {
    int currentStage;
    int levelInLeague;
    int savedPick;
    int stageNumber;
  };
  // Every case lies past the 120 stages, where Mix mode would draw. With a saved pick of 6, Mix
  // would play position 6, which is stage 7; Repeat stays with position 0.
  const Case cases[] = {
      {120, 1, -1, 1},
      {187, 4, -1, 1},
      {150, 7, 6, 1},    // a pick kept from Mix mode does not matter
      {129, 10, -1, 20}, // the boss slot's pool is index 19 alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stage " + std::to_string(c.currentStage));
    StageManager::ResetStatics();
    StageManager::savedLastLevelPassed = c.savedPick;
    ReloadScene();
    StageManager* manager = LoadCatalogue();
    ASSERT_NE(manager, nullptr);
    // Set before Initialize, which chooses by it; the catalogue itself is stored with Mix.
    manager->outType = StageManager::OutType::Repeat;
    InitializeAsTheGame(*manager, c.currentStage, 1, c.levelInLeague);
    EXPECT_EQ(manager->currentStageData.stageNumber, c.stageNumber);
    EXPECT_EQ(StageManager::temporalLastLevelPassed, 0);
    EXPECT_EQ(StageManager::savedLastLevelPassed, c.savedPick);
    EXPECT_TRUE(manager->currentStage);
  }
}

TEST_F(StageProgressionTest, TheBossSlotIsPlayedInMixModeEvenRightAfterTheFirstAvailableStage) {
  StageManager* manager = LoadCatalogue();
  ASSERT_NE(manager, nullptr);
  // The stage before was index 0 of its pool; the boss pool has only index 0.
  StageManager::temporalLastLevelPassed = 0;
  InitializeAsTheGame(*manager, 129, 0, 10);
  ASSERT_EQ(manager->currentStagesPaths.size(), 1u);
  EXPECT_EQ(manager->currentStageData.stageNumber, 20);
  EXPECT_EQ(StageManager::savedLastLevelPassed, 0);
  EXPECT_TRUE(manager->currentStage);
}

TEST_F(StageProgressionTest, EveryEntryOfTheCatalogueNamesAStageTemplate) {
  // Opened before the load, so that messages of the check at load are counted as well.
  LogCapture log(LogCapture::Console::Keep);
  StageManager* manager = LoadCatalogue();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(manager->outType, StageManager::OutType::Mix);
  EXPECT_TRUE(manager->FindCatalogueErrors(assets.get()).empty());

  ASSERT_EQ(manager->stagesPacks.size(), 6u);
  // The 120 entries come down to six layouts, so each template is instantiated once below.
  std::set<std::string> layouts;
  for (size_t p = 0; p < manager->stagesPacks.size(); ++p) {
    const StagesPackData& pack = manager->stagesPacks[p];
    EXPECT_EQ(pack.locationType, static_cast<Settings::LocationType>(p));  // Classic, City, Beach, Moon, Volcano, Castle
    EXPECT_FALSE(pack.background);
    ASSERT_EQ(pack.stageData.size(), 20u);
    for (size_t i = 0; i < pack.stageData.size(); ++i) {
      const StageData& entry = pack.stageData[i];
      EXPECT_EQ(entry.stageNumber, static_cast<int>(i) + 1);
      EXPECT_NE(entry.path.find("Resources/"), std::string::npos) << entry.path;
      // Keeps the part after "Resources/" without the extension, so a stored path ending in
      // "Resources/Stages/Stage_1.prefab" gives "Stages/Stage_1".
      auto path = ResourcePathFromStoredPath(entry.path);
      ASSERT_TRUE(path) << entry.path;
      EXPECT_EQ(*path, "Stages/" + LayoutOf(static_cast<int>(i)));
      layouts.insert(*path);
    }
  }
  for (const std::string& path : layouts) {
    SCOPED_TRACE(path);
    auto made = assets->Instantiate(h.scene(), path);
    ASSERT_TRUE(made.ok()) << made.error().ToString();
    SceneObject* root = made.value();
    EXPECT_NE(root->GetComponent<Stage>(), nullptr);
    // The root carries the template's name, which the tests above rely on when they compare a
    // stage's name with LayoutOf.
    EXPECT_EQ("Stages/" + root->name(), path);
    Transform* floor = root->transform()->Find("Floor");
    ASSERT_NE(floor, nullptr);
    // The layer number is looked up by name, since the table is loaded from the project's
    // settings.
    EXPECT_EQ(floor->gameObject()->layer(), h.engine().layers().NameToLayer("Floor"));
  }
}

}  // namespace
}  // namespace kp::test

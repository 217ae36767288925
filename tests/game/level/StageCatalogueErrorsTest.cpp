/*
 * Gives StageManager catalogues with broken entries, short packs, stray leagues or no packs, and
 * checks both the error lines and the state left behind. MakeCatalogue builds a catalogue in code,
 * and Initialize picks an entry and creates its stage. Building or loading a catalogue reports
 * errors too, so the point at which a LogCapture is opened decides which messages its counts
 * include. A refused entry must leave no current stage, yet the same manager stays usable for a
 * later Initialize.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "game/level/StageTestSupport.h"
#include "level/Level.h"
#include "platform/log/LogCapture.h"

namespace kp::test {
namespace {

// Catalogues over the small stage templates under tests/game/level/data.
class StageCatalogueErrorsTest : public StageTest {
 protected:
  StageCatalogueErrorsTest() : StageTest(FixtureAssets()) {}

  // Each entry stores its own path, such as "Assets/Pack1/Entry3/Resources/Stages/Good.prefab", so
  // stageNumberInList can tell them apart, while the shared part after "Resources/" leads them all
  // to one template.
  static StagesPackData GoodPack(int locationType, int count = 20) { return Pack(locationType, count, "Stages/Good"); }
};

// The text of the error lines, for messages.
std::string ErrorText(const LogCapture& log) {
  std::string out;
  for (const auto& line : log.Lines())
    if (line.level == LogLevel::Error) out += line.text + "\n";
  return out;
}

struct BadEntryCase {
  std::string_view what;
  std::string path;
  std::vector<std::string_view> fragments;  // of the one error line
};

TEST_F(StageCatalogueErrorsTest, AnEntryThatGivesNoStageIsReportedByNameAndNothingIsCreated) {
  const BadEntryCase cases[] = {
      {"no Resources folder", "Assets/Stages/Good.prefab", {"\"Assets/Stages/Good.prefab\"", "no \"Resources\" folder"}},
      {"leaves the assets root", "Assets/Resources/../Good.prefab", {"no valid resource path"}},
      {"missing template", "Assets/Resources/Stages/Missing.prefab", {"Resources/Stages/Missing.prefab", "Missing"}},
      {"no Stage on the root", "Assets/Resources/Stages/NoMarker.prefab", {"NoMarker", "no Stage component"}},
      {"two root objects", "Assets/Resources/Stages/TwoRoots.prefab", {"TwoRoots", "one root object"}},
      {"a path of two stops", "Assets/Resources/Stages/ShortPath.prefab",
       {"ShortPath.json", "the path under \"Path\" has 2 waypoints; a path needs at least 3"}},
  };
  for (const BadEntryCase& c : cases) {
    SCOPED_TRACE(std::string(c.what));
    StageManager::ResetStatics();
    // The previous case's manager must go, or the count of root objects below would exceed one.
    ReloadScene();
    std::vector<StagesPackData> packs = {GoodPack(0), GoodPack(1)};
    // Index 3 is stage 4, the label expected in the message. Without ids Initialize wraps the
    // counter over the twenty entries, 3 % 20 = 3, and so hits exactly this entry.
    packs[1].stageData[3].path = c.path;
    StageManager* manager = MakeCatalogue(packs);

    // Opened after the catalogue is built, because the check at load would report the same bad
    // entry and the count of one would no longer hold.
    LogCapture log(LogCapture::Console::Silence);
    manager->Initialize(3, 1, 1000, std::nullopt);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    std::vector<std::string_view> fragments = {"StageManager \"StageManager\"", "stagesPacks[1].stageData[3] (stage 4)",
                                               "no stage created"};
    fragments.insert(fragments.end(), c.fragments.begin(), c.fragments.end());
    // One single line has to carry the manager, the entry and the reason; fragments spread over
    // several lines do not count.
    size_t matching = 0;
    for (const auto& line : log.Lines()) {
      bool all = line.level == LogLevel::Error;
      for (std::string_view f : fragments) all = all && line.text.find(f) != std::string::npos;
      matching += all;
    }
    EXPECT_EQ(matching, 1u) << ErrorText(log);

    EXPECT_FALSE(manager->currentStage);
    EXPECT_EQ(manager->stageNumberInList(), -1);
    EXPECT_EQ(manager->currentStageData.path, "");
    h.Step();  // a stage object made before the error is gone by the end of the frame
    EXPECT_TRUE(h.scene().FindObjectsOfType<Stage>(true).empty());
    // This root has no Stage component, so the search by type above would miss it if it were left
    // over.
    EXPECT_EQ(h.scene().Find("NoMarker"), nullptr);
    EXPECT_FALSE(Level::instance) << "a refused stage never wakes up";
    EXPECT_EQ(h.scene().GetRootObjects().size(), 1u);

    // The same catalogue still plays its good entries.
    manager->Initialize(4, 1, 1000, std::nullopt);
    ASSERT_TRUE(manager->currentStage);
    EXPECT_EQ(manager->currentStage->gameObject()->name(), "Good");
  }
}

TEST_F(StageCatalogueErrorsTest, IdsBeyondThePackAreSkippedAndTheRestIsPlayed) {
  StageManager* manager = MakeCatalogue({GoodPack(0, 12)});
  LogCapture log(LogCapture::Console::Silence);
  manager->Initialize(3, 0, 1000, StagePool(60, 120, 1));  // indices 10-19
  // The pack ends at index 11, so of the ids 10 to 19 the eight from 12 on are refused.
  EXPECT_EQ(log.Count(LogLevel::Error, {"beyond the 12 entries of stagesPacks[0]", "skipped"}), 8u) << ErrorText(log);
  // The number in brackets is the position in the id list, not the id: 12 comes third, at position
  // 2.
  EXPECT_EQ(log.Count(LogLevel::Error, {"availableStagesID[2] = 12 "}), 1u) << ErrorText(log);
  EXPECT_EQ(log.Count(LogLevel::Error, {"availableStagesID[9] = 19 "}), 1u) << ErrorText(log);
  ASSERT_EQ(manager->currentStagesPaths.size(), 2u);
  EXPECT_EQ(manager->currentStageData.stageNumber, 12);  // 3 wraps onto the second of entries 10 and 11
  EXPECT_TRUE(manager->currentStage);

  // The public form reports the same and keeps the order of the ids.
  log.Clear();
  // A negative id is skipped like one past the end: 11 and 0 remain, giving stages 12 and 1 in
  // that order.
  const auto picked = manager->GetAvailableStages(manager->stagesPacks[0], std::vector<int32_t>{11, -1, 40, 0});
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[0].stageNumber, 12);
  EXPECT_EQ(picked[1].stageNumber, 1);
  EXPECT_EQ(log.Count(LogLevel::Error, {"skipped"}), 2u);
}

TEST_F(StageCatalogueErrorsTest, WhenNoEntryIsAvailableNoStageIsCreated) {
  StageManager* manager = MakeCatalogue({GoodPack(0, 5)});
  LogCapture log(LogCapture::Console::Silence);
  manager->Initialize(150, 0, 120, StagePool(150, 120, 10));  // index 19 alone, beyond the catalogue
  EXPECT_EQ(log.Count(LogLevel::Error, {"no entry of stagesPacks[0] is available", "no stage created"}), 1u)
      << ErrorText(log);
  EXPECT_FALSE(manager->currentStage);
  EXPECT_TRUE(manager->currentStagesPaths.empty());
  EXPECT_EQ(StageManager::savedLastLevelPassed, -1);  // nothing was drawn
  EXPECT_TRUE(h.scene().FindObjectsOfType<Stage>().empty());
}

TEST_F(StageCatalogueErrorsTest, ALeagueBeyondThePacksWrapsRoundThemWithAnError) {
  struct Case {
    int league;
    int pack;
  };
  // The league is wrapped to a pack index from 0 up: 2 gives 0, 5 gives 1, and -1 gives 1, where
  // the plain C++ remainder -1 % 2 would give -1.
  for (const Case c : {Case{2, 0}, Case{5, 1}, Case{-1, 1}}) {
    SCOPED_TRACE("league " + std::to_string(c.league));
    ReloadScene();
    // Location type 4 on pack 1 differs from the pack's index, so a mix-up of the two would show
    // below.
    StageManager* manager = MakeCatalogue({GoodPack(0), GoodPack(4)});
    LogCapture log(LogCapture::Console::Silence);
    manager->Initialize(2, c.league, 1000, std::nullopt);
    const std::string message =
        "league " + std::to_string(c.league) + " is beyond the 2 stagesPacks; playing stagesPacks[" +
        std::to_string(c.pack) + "]";
    EXPECT_EQ(log.Count(LogLevel::Error, {message}), 1u) << ErrorText(log);
    EXPECT_EQ(manager->currentPackID, c.pack);
    EXPECT_EQ(manager->stagesPacks[manager->currentPackID].locationType,
              c.pack == 0 ? Settings::LocationType::Classic : Settings::LocationType::Volcano);
    EXPECT_TRUE(manager->currentStage);
    // Zero-based over the whole catalogue: index 2 of pack 1 is 20 + 2 = 22.
    EXPECT_EQ(manager->stageNumberInList(), c.pack * 20 + 2);
  }
}

TEST_F(StageCatalogueErrorsTest, AnEmptyCatalogueCreatesNothing) {
  // Here the capture precedes the build, since the message at load is wanted too; it is cleared
  // before Initialize so that the second count covers that call alone.
  LogCapture log(LogCapture::Console::Silence);
  StageManager* manager = MakeCatalogue({});
  EXPECT_EQ(log.Count(LogLevel::Error, {"stagesPacks is empty"}), 1u) << ErrorText(log);  // at load
  log.Clear();
  manager->Initialize(0, 0, 0, StagePool(0, 0, 1));
  EXPECT_EQ(log.Count(LogLevel::Error, {"stagesPacks is empty", "no stage created"}), 1u) << ErrorText(log);
  EXPECT_EQ(manager->currentPackID, -1);
  EXPECT_FALSE(manager->currentStage);
  EXPECT_EQ(manager->allStagesCount(), 0);
  EXPECT_EQ(manager->stageNumberInList(), -1);
}

TEST_F(StageCatalogueErrorsTest, TheCatalogueIsCheckedWhenItIsLoaded) {
  LogCapture log(LogCapture::Console::Silence);
  StageManager* manager = LoadCatalogue("templates/BadCatalogue");
  ASSERT_NE(manager, nullptr);
  // Every entry that can give no stage is named at load, the missing file too.
  EXPECT_EQ(log.Count(LogLevel::Error), 3u) << ErrorText(log);
  EXPECT_EQ(log.Count(LogLevel::Error, {"StageManager \"BadCatalogue\"", "stagesPacks[0] holds 3 entries"}), 1u)
      << ErrorText(log);
  EXPECT_EQ(log.Count(LogLevel::Error, {"stagesPacks[0].stageData[1] (stage 2)", "\"Assets/Stages/Good.prefab\"",
                                        "no \"Resources\" folder"}),
            1u)
      << ErrorText(log);
  EXPECT_EQ(log.Count(LogLevel::Error, {"stagesPacks[0].stageData[2] (stage 3)", "Missing"}), 1u) << ErrorText(log);
}

TEST_F(StageCatalogueErrorsTest, StageNumberInListCountsThePacksBeforeAndTheFirstEntryWithThePath) {
  // The unequal sizes show that the offset is summed from the real packs: pack 2 starts at 20 + 25
  // = 45.
  StageManager* manager = MakeCatalogue({GoodPack(0, 20), GoodPack(1, 25), GoodPack(2, 20)});
  EXPECT_EQ(manager->allStagesCount(), 65);
  EXPECT_EQ(manager->stageNumberInList(), -1);  // nothing created yet

  manager->Initialize(7, 1, 1000, std::nullopt);
  EXPECT_EQ(manager->stageNumberInList(), 20 + 7);
  manager->Initialize(3, 2, 1000, std::nullopt);
  EXPECT_EQ(manager->stageNumberInList(), 45 + 3);

  // Two entries on one stored path: the first of them is the one counted.
  manager->stagesPacks[1].stageData[12].path = manager->stagesPacks[1].stageData[4].path;
  // Entry 12 is played, but entry 4 now has the same path and comes first, so the list number is
  // 20 + 4 = 24 and not 32.
  manager->Initialize(12, 1, 1000, std::nullopt);
  EXPECT_EQ(manager->currentStageData.stageNumber, 13);
  EXPECT_EQ(manager->stageNumberInList(), 20 + 4);

  // The stage destroyed: no stage any more.
  h.scene().DestroyImmediate(manager->currentStage->gameObject());
  EXPECT_EQ(manager->stageNumberInList(), -1);
}

}  // namespace
}  // namespace kp::test

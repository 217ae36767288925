#include "onboarding/Autoplayer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "onboarding/RunSummary.h"
#include "platform/prefs/Prefs.h"
#include "support/GameHarness.h"
#include "support/TempAssets.h"

namespace kp {
namespace {

using test::GameHarness;
using test::TempAssets;

std::vector<nlohmann::ordered_json> ReadLines(const std::filesystem::path& file) {
  std::vector<nlohmann::ordered_json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(nlohmann::ordered_json::parse(line));
  return lines;
}

// The whole loop through the real pointer: the start control, the walk along
// the path, the win screen's button, the reload into the next stage; the data
// folder then holds what a player's would.
TEST(AutoplayerTest, PlaysStagesToTheirEndAndTheDataFolderHoldsTheRun) {
  TempAssets data("autoplay");
  {
    GameHarness::Options options;
    options.dataDir = data.root();
    GameHarness game(options);
    ASSERT_TRUE(game.loaded());
    Autoplayer player(game.engine(), 5, 2);
    game.runtime().input().SetSource(&player);
    ASSERT_TRUE(game.RunUntil([&] { return player.done(); }, 240)) << player.attempts().size() << " attempts ended";
    ASSERT_EQ(player.attempts().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_TRUE(player.attempts()[i].won) << i;
      EXPECT_EQ(player.attempts()[i].stage, static_cast<int>(i));
      EXPECT_GT(player.attempts()[i].time, 1.0);
    }
    EXPECT_EQ(player.attempts()[0].levelName, "stage_1_classic");
    EXPECT_EQ(player.attempts()[1].levelName, "stage_2_classic");
    game.runtime().input().SetSource(&game.script);
  }
  // The harness quit the game: it saved, and the analytics reached the file.
  Prefs prefs = Prefs::OpenFile(data.root() / "prefs.sqlite");
  EXPECT_EQ(prefs.GetInt("Stage", -1), 2);
  EXPECT_EQ(prefs.GetInt("TotalLevelsStarted", -1), 2);
  EXPECT_EQ(prefs.GetInt("moneys", -1), 50) << "no kills, no coins";

  const auto events = ReadLines(data.root() / "analytics.jsonl");
  std::vector<nlohmann::ordered_json> starts, finishes;
  for (const auto& e : events) {
    if (e["event"] == "level_start") starts.push_back(e["params"]);
    if (e["event"] == "level_finish") finishes.push_back(e["params"]);
  }
  ASSERT_EQ(starts.size(), 2u);
  ASSERT_EQ(finishes.size(), 2u);
  std::vector<std::string> keys;
  for (auto it = finishes[1].begin(); it != finishes[1].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"level_number", "level_name", "level_count", "level_diff", "level_loop",
                                            "level_random", "level_type", "game_mode", "result", "time", "progress",
                                            "continue"}));
  EXPECT_EQ(starts[0]["level_name"], "stage_1_classic");
  EXPECT_EQ(starts[1]["level_count"], 2);
  EXPECT_EQ(starts[1]["level_random"], false);
  EXPECT_EQ(starts[1]["level_type"], "normal");
  EXPECT_EQ(finishes[1]["result"], "win");
  EXPECT_EQ(finishes[1]["progress"], 100);
  EXPECT_EQ(finishes[1]["continue"], 0);
  EXPECT_GT(finishes[1]["time"].get<int>(), 0);
}

TEST(RunSummaryTest, ListsEveryAttemptWithTheTotals) {
  std::vector<Autoplayer::Attempt> attempts(2);
  attempts[0] = {0, "stage_1_classic", true, 9.3456, 3};
  attempts[1] = {1, "stage_2_classic", false, 4.0, 0};
  const auto summary = nlohmann::json::parse(RunSummaryJson(attempts, 20.25, 1.5));
  EXPECT_EQ(summary["won"], 1);
  EXPECT_EQ(summary["lost"], 1);
  EXPECT_DOUBLE_EQ(summary["sim_seconds"].get<double>(), 20.25);
  ASSERT_EQ(summary["attempts"].size(), 2u);
  EXPECT_EQ(summary["attempts"][0]["result"], "win");
  EXPECT_EQ(summary["attempts"][0]["kills"], 3);
  EXPECT_DOUBLE_EQ(summary["attempts"][0]["time"].get<double>(), 9.346);
  EXPECT_EQ(summary["attempts"][1]["result"], "lose");
  EXPECT_EQ(summary["attempts"][1]["level_name"], "stage_2_classic");
}

}  // namespace
}  // namespace kp

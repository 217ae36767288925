// The build's scene list and the loading screen.
#include <gtest/gtest.h>

#include "platform/log/LogCapture.h"
#include "platform/scenes/SceneManager.h"
#include "platform/ui/Text.h"
#include "support/GameHarness.h"

namespace kp {
namespace {

TEST(SceneListTest, LoadingIsSceneZeroAndGameSceneOne) {
  test::GameHarness::Options options;
  // The harness is told not to load a scene, so the test does its own loading.
  options.load = false;
  test::GameHarness game(options);
  SceneManager& scenes = game.runtime().scenes();
  ASSERT_TRUE(scenes.LoadBuildList().ok());
  ASSERT_EQ(scenes.sceneCount(), 2);
  // The indices come from the order of the build list, so reordering the list breaks this test.
  EXPECT_EQ(scenes.BuildIndexOf("Loading"), 0);
  EXPECT_EQ(scenes.BuildIndexOf("Game"), 1);
}

TEST(SceneListTest, TheLoadingScreenShowsTheTitleWithoutWarnings) {
  // Created before the harness, so messages from its start-up count as well.
  LogCapture log;
  test::GameHarness::Options options;
  options.load = false;
  test::GameHarness game(options);
  ASSERT_TRUE(game.runtime().LoadScene("Loading"));
  game.Step(3);
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
  // Other texts may exist; each flag needs one exact match. "Loading…" ends in the single ellipsis
  // character, not three dots.
  bool title = false, loading = false;
  for (const Text* text : game.scene().FindObjectsOfType<Text>()) {
    title = title || text->text == "KNIFEPATH";
    loading = loading || text->text == "Loading…";
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(loading);
}

}  // namespace
}  // namespace kp

/*
 * Loads the real game scene with chosen stored values and checks the menu, the HUD and the pause
 * screen as the scene binds them. AtStage writes the preferences before loading, the harness then
 * runs the game for a second so the opening fade can end, and the tests read the screens through
 * UIManager.
 */
#include <gtest/gtest.h>

#include "platform/prefs/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "support/GameHarness.h"
#include "ui/UIGame.h"
#include "ui/UIHome.h"
#include "ui/UILeaguesProgress.h"
#include "ui/UIManager.h"

namespace kp::test {
namespace {

// The screens in the real game scene, with stored progress set before it loads.
GameHarness::Options AtStage(int stage, int moneys) {
  GameHarness::Options options;
  // Captures by value, since the harness calls this after AtStage has returned. The values have to
  // be stored before the scene loads for its start code to find them.
  options.beforeLoad = [stage, moneys](GameRuntime& runtime) {
    runtime.engine().prefs().SetInt("Stage", stage);
    runtime.engine().prefs().SetInt("moneys", moneys);
    runtime.engine().prefs().SetString("nickname", "Ziggy");
  };
  return options;
}

TEST(UIManagerGame, TheStartMenuShowsTheStoredProgressAndTheComingBoosterStages) {
  GameHarness game(AtStage(3, 120));
  ASSERT_TRUE(game.loaded());
  game.RunSeconds(1);
  UIManager* ui = game.ui();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->coinsText->text, "120");
  EXPECT_EQ(ui->nameField->text(), "Ziggy");
  UILeaguesProgress* strip = ui->leaguesProgress.get();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->league, 0);
  // Stage index 3 is the fourth position, and the caption shows the same 4.
  EXPECT_EQ(strip->level, 4);
  EXPECT_EQ(strip->levelText->text, "LEVEL 4");
  int labels = 0;  // stage 6 is still ahead (stage 2 is done)
  // The active check leaves out the hidden label template, which may carry the same name.
  for (const RectTransform* r : strip->GetComponentsInChildren<RectTransform>())
    if (r->gameObject()->name() == "BoosterLabel" && r->gameObject()->activeSelf()) ++labels;
  EXPECT_EQ(labels, 1);
  EXPECT_EQ(ui->cameraBlackFade->color.a, 0);  // faded in
}

TEST(UIManagerGame, StartingHidesTheMenuShowsTheHudAndBackgroundingPausesUntilResumed) {
  GameHarness game(AtStage(0, 50));
  ASSERT_TRUE(game.loaded());
  game.RunSeconds(1);
  UIManager* ui = game.ui();
  ASSERT_TRUE(ui && ui->gameModule && ui->homeScreen && ui->startMenu);
  game.TapUi(*ui->startMenu->GetComponentInChildren<Button>(true));  // the start control, as bound in the scene
  ASSERT_TRUE(game.user()->gameIsRunning);
  // Gives the menu time to fade out and the HUD to fade in.
  game.RunSeconds(0.6);
  EXPECT_FALSE(ui->startMenu->gameObject()->activeSelf());
  EXPECT_EQ(ui->moneyText->alpha, 0);
  EXPECT_TRUE(ui->gameModule->gameObject()->activeSelf());
  EXPECT_EQ(ui->gameModule->sliderGroup->alpha, 1);
  // Stage index 0 is shown to the player as 1.
  EXPECT_EQ(ui->gameModule->progressLevelText->text, "1");

  game.engine().NotifyApplicationPause(true);
  EXPECT_TRUE(ui->homeScreen->gameObject()->activeSelf());
  EXPECT_EQ(game.engine().time().timeScale(), 0);
  // The time scale is 0 here, so the pause screen has to open in real time before it is told to
  // resume.
  game.RunSeconds(0.4);
  ui->homeScreen->ClickResume();
  game.RunSeconds(0.4);
  EXPECT_FALSE(ui->homeScreen->gameObject()->activeSelf());
  EXPECT_TRUE(game.user()->gameIsRunning);
  EXPECT_EQ(game.engine().time().timeScale(), 1);
}

}  // namespace
}  // namespace kp::test

/*
 * Checks the in-game progress display: how fast its bar moves, what a new target does to a move
 * under way, and which of two bars a stage uses. The fixture builds a normal bar and a boss bar,
 * both transparent, and the display picks one during a step according to the current level. The
 * level therefore has to exist before that step.
 */
#include <gtest/gtest.h>

#include "UIScreenTestScene.h"
#include "level/Level.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/UIGame.h"

namespace kp::test {
namespace {

class UIGameTest : public ScreensTest {
 protected:
  UIGameTest() {
    hud = MakeScreen<UIGame>("HUD", true);
    SceneObject* normal = Create("Slider group", hud->transform());
    hud->sliderGroup = normal->AddComponent<CanvasGroup>();
    hud->progressSlider = Create("Progress", normal->transform())->AddComponent<Slider>();
    hud->progressLevelText = Create("Level", normal->transform())->AddComponent<Text>();
    SceneObject* boss = Create("Boss slider group", hud->transform());
    hud->bossSliderGroup = boss->AddComponent<CanvasGroup>();
    SceneObject* holder = Create("Holder", boss->transform());
    // The boss bar is not assigned to any field of the display; it has to be found below the boss
    // group, even under an inactive holder.
    bossSlider = Create("Boss progress", holder->transform())->AddComponent<Slider>();
    holder->SetActive(false);
    // Both groups start transparent, so an alpha of 1 later shows which one was faded in.
    hud->sliderGroup->alpha = 0;
    hud->bossSliderGroup->alpha = 0;
  }
  void MakeBossStage() {
    auto* level = game.scene().CreateObject("Level")->AddComponent<Level>();
    level->stageType = Level::StageType::BossStage;
    // Confirms that adding the component has made this the current level.
    ASSERT_EQ(Level::instance.get(), level);
  }
  // Without this a boss level could still be current when the next test expects a normal stage.
  ~UIGameTest() override { Level::instance.Reset(); }

  UIGame* hud = nullptr;
  Slider* bossSlider = nullptr;
};

TEST_F(UIGameTest, UpdateSliderMovesAtHalfAUnitPerRealSecond) {
  // With game time stopped, the bar can move only if it follows real time.
  SetTimeScale(0);
  hud->UpdateSlider(0.5f);
  game.RunSeconds(0.5);
  // Half a second at 0.5 per second gives 0.25; the next half second reaches the target of 0.5
  // exactly.
  EXPECT_NEAR(hud->progressSlider->value(), 0.25f, 0.01f);
  game.RunSeconds(0.5);
  EXPECT_FLOAT_EQ(hud->progressSlider->value(), 0.5f);
}

TEST_F(UIGameTest, ASecondUpdateRestartsFromWhereTheBarIs) {
  hud->UpdateSlider(0.5f);
  game.RunSeconds(0.5);
  const float midway = hud->progressSlider->value();
  ASSERT_NEAR(midway, 0.25f, 0.01f);
  hud->UpdateSlider(1);
  game.Step();
  EXPECT_NEAR(hud->progressSlider->value(), midway, 0.01f);  // no jump back to 0 or on to 0.5
  game.RunSeconds(1.0);
  EXPECT_NEAR(hud->progressSlider->value(), midway + 0.5f, 0.02f);  // still moving at 0.5 per second
  // The bar stands near 0.75, and the last 0.25 takes 0.5 s, so 0.55 s is enough to arrive.
  game.RunSeconds(0.55);
  EXPECT_FLOAT_EQ(hud->progressSlider->value(), 1);
}

TEST_F(UIGameTest, ANormalStageShowsTheLevelNumberAndFadesTheNormalBar) {
  // Set before the step that fills the label; index 6 is shown as 7, since stages count from zero.
  user->currentStage = 6;
  game.Step();
  EXPECT_EQ(hud->progressLevelText->text, "7");
  EXPECT_NE(hud->progressSlider.get(), bossSlider);
  hud->ShowInGameSlider(1);
  game.RunSeconds(0.4);
  EXPECT_EQ(hud->sliderGroup->alpha, 1);
  EXPECT_EQ(hud->bossSliderGroup->alpha, 0);
}

TEST_F(UIGameTest, ABossStageDrivesTheBossBar) {
  MakeBossStage();
  game.Step();
  EXPECT_EQ(hud->progressSlider.get(), bossSlider);  // found though its holder is inactive
  hud->ShowInGameSlider(1);
  hud->UpdateSlider(0.5f);
  // Moving from 0 to 0.5 takes 1 s, and the small margin makes sure that the bar has arrived.
  game.RunSeconds(1.05);
  EXPECT_EQ(hud->bossSliderGroup->alpha, 1);
  EXPECT_EQ(hud->sliderGroup->alpha, 0);
  EXPECT_FLOAT_EQ(bossSlider->value(), 0.5f);
}

}  // namespace
}  // namespace kp::test

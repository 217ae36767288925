/*
 * Instantiates the StartMenu, Money, HUD, Pause and BlackFade layouts into a bare game scene and
 * checks what the screen components find in them: fields wired, labels placed, buttons connected.
 * Make turns a path into a scene object, and Problems counts the warnings and errors in the
 * fixture's captured log, so a layout that loads with a complaint is noticed. The game scene
 * itself is not loaded, so a test sets the User fields it depends on.
 */
#include <gtest/gtest.h>

#include <string>

#include "UIScreenTestScene.h"
#include "platform/assets/Assets.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/UIGame.h"
#include "ui/UIHome.h"
#include "ui/UILeaguesProgress.h"

namespace kp::test {
namespace {

// The screens' layout files, as the game scene places them.
class UIScreenTemplatesTest : public ScreensTest {
 protected:
  // Gives null when the layout fails to load, after recording a failure that lets the test go on,
  // so callers that use the object must check it with ASSERT_NE first.
  SceneObject* Make(const std::string& path) {
    auto made = game.runtime().assets().Instantiate(game.scene(), path);
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    return made.ok() ? made.value() : nullptr;
  }
  size_t Problems() const { return log.Count(LogLevel::Warning) + log.Count(LogLevel::Error); }
};

TEST_F(UIScreenTemplatesTest, EveryLayoutLoadsWithoutAWarning) {
  for (const char* path : {"templates/ui/StartMenu", "templates/ui/Money", "templates/ui/HUD", "templates/ui/Pause",
                           "templates/ui/BlackFade"}) {
    // The captured log keeps growing through the loop, so each path is measured against the count
    // just before it and one bad layout does not fail those after it.
    const size_t before = Problems();
    EXPECT_NE(Make(path), nullptr) << path;
    EXPECT_EQ(Problems(), before) << path;
  }
}

TEST_F(UIScreenTemplatesTest, TheStartMenuStripIsWiredForTwentyStagesAndItsLabelsLandOnIt) {
  SceneObject* menu = Make("templates/ui/StartMenu");
  ASSERT_NE(menu, nullptr);
  auto* strip = menu->GetComponentInChildren<UILeaguesProgress>(true);
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->levelsPointsFill.size(), 20u);
  for (const Handle<Image>& point : strip->levelsPointsFill) EXPECT_TRUE(point);
  ASSERT_EQ(strip->keysDone.size(), 3u);
  ASSERT_EQ(strip->labels.size(), 1u);
  EXPECT_EQ(strip->stageSkins.size(), 6u);
  ASSERT_TRUE(strip->levelText && strip->bossLevelText && strip->layout);
  EXPECT_EQ(menu->GetComponentInChildren<InputField>(true)->characterLimit, UIManager::kNameLength);

  // InitializeUI takes a stage index from 0: 12 shows as LEVEL 13, and 9 below, the tenth stage,
  // switches to the boss label instead.
  strip->InitializeUI(12);
  EXPECT_EQ(strip->levelText->text, "LEVEL 13");
  RectTransform* label = strip->ShowLabelAt(0, 7);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->transform()->parent(), RectTransform::Of(strip->layout->gameObject())->transform());
  strip->InitializeUI(9);
  EXPECT_TRUE(strip->bossLevelText->gameObject()->activeInHierarchy());
  EXPECT_FALSE(strip->levelText->gameObject()->activeInHierarchy());
}

TEST_F(UIScreenTemplatesTest, TheHudStartsHiddenWithBothBarsWired) {
  SceneObject* hud = Make("templates/ui/HUD");
  ASSERT_NE(hud, nullptr);
  auto* hudScreen = hud->GetComponent<UIGame>();
  ASSERT_NE(hudScreen, nullptr);
  EXPECT_FALSE(hud->activeSelf());
  EXPECT_TRUE(hudScreen->canvas && hudScreen->sliderGroup && hudScreen->bossSliderGroup && hudScreen->progressSlider &&
              hudScreen->progressLevelText);
  EXPECT_FALSE(hudScreen->progressSlider->interactable);  // a bar, not a control
  EXPECT_NE(hudScreen->bossSliderGroup->GetComponentInChildren<Slider>(true), hudScreen->progressSlider.get());
}

TEST_F(UIScreenTemplatesTest, ThePauseScreensButtonsResumeAndGoHome) {
  SceneObject* pause = Make("templates/ui/Pause");
  ASSERT_NE(pause, nullptr);
  auto* home = pause->GetComponent<UIHome>();
  ASSERT_TRUE(home && home->canvas);
  Button* resume = nullptr;
  Button* homeButton = nullptr;
  // A button not named ResumeButton is taken for the home button. Either pointer stays null when
  // its button is absent, which the assert below catches.
  for (Button* b : pause->GetComponentsInChildren<Button>(true))
    (b->gameObject()->name() == "ResumeButton" ? resume : homeButton) = b;
  ASSERT_TRUE(resume && homeButton);

  user->gameIsRunning = true;
  home->Show();
  // Longer than the 0.3 s fade, so the screen is fully shown before the click.
  game.RunSeconds(0.4);
  resume->onClick.Raise();
  EXPECT_FALSE(user->gameIsPaused);
  game.RunSeconds(0.4);
  EXPECT_FALSE(pause->activeSelf());

  home->Show();
  game.RunSeconds(0.4);
  homeButton->onClick.Raise();
  EXPECT_FALSE(home->canvas->interactable);
}

}  // namespace
}  // namespace kp::test

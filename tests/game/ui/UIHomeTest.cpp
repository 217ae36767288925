/*
 * Checks the pause screen: when it opens, how it stops and resumes the game, and how it leads to a
 * restart. The fixture links the screen to a manager and runs one step, which subscribes it to the
 * application's pause notice. Tests then send that notice or call the screen's own methods, and
 * compare the user's running and paused flags with the engine's time scale.
 */
#include <gtest/gtest.h>

#include "UIScreenTestScene.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Image.h"
#include "services/ADManager.h"
#include "ui/UIHome.h"

namespace kp::test {
namespace {

class UIHomeTest : public ScreensTest {
 protected:
  UIHomeTest() {
    manager = MakeManager();
    home = MakeScreen<UIHome>("Home");
    // The link must be in place before the step below, in which the manager starts and uses it.
    manager->homeScreen = home;
    game.Step();  // the manager's start subscribes the pause screen
  }
  bool Shown() const { return home->gameObject()->activeSelf(); }

  UIManager* manager = nullptr;
  UIHome* home = nullptr;
};

TEST_F(UIHomeTest, BackgroundingDuringAStageOpensItAndPausesTheGame) {
  user->gameIsRunning = true;
  game.engine().NotifyApplicationPause(true);
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(user->gameIsPaused);
  EXPECT_FALSE(user->gameIsRunning);
  EXPECT_EQ(game.engine().time().timeScale(), 0);
  game.engine().NotifyApplicationPause(false);  // coming back leaves it open
  EXPECT_TRUE(Shown());
}

TEST_F(UIHomeTest, BackgroundingWithoutAStageOrDuringAnAdvertDoesNotOpenIt) {
  game.engine().NotifyApplicationPause(true);
  EXPECT_FALSE(Shown());

  SceneObject* ads = game.scene().CreateObject("Ads");
  // An advert can send the game to the background too, so that pause must not open the screen.
  ads->AddComponent<ADManager>()->isADPlaying = true;
  user->gameIsRunning = true;
  game.engine().NotifyApplicationPause(true);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(user->gameIsPaused);
}

TEST_F(UIHomeTest, ThePauseButtonDoesNothingOnceTheStageHasEnded) {
  home->Show();  // after a win or a loss: no stage runs
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(user->gameIsPaused);
  home->ClickResume();
  EXPECT_FALSE(user->gameIsRunning);  // the ended stage does not start running again
}

TEST_F(UIHomeTest, SubscribesOnlyOnce) {
  // Counted after the fixture's step has already subscribed the screen, so a second setup must
  // leave the number unchanged.
  const size_t listeners = user->onApplicationPaused.Count();
  home->InitializeHomeScreen();
  EXPECT_EQ(user->onApplicationPaused.Count(), listeners);
}

TEST_F(UIHomeTest, ResumeHidesItAndResumesTheGame) {
  user->gameIsRunning = true;
  home->Show();
  // Time for the screen to finish opening; the game is paused here, so this has to work with game
  // time stopped.
  game.RunSeconds(0.4);
  home->ClickResume();
  EXPECT_TRUE(user->gameIsRunning);
  EXPECT_FALSE(user->gameIsPaused);
  EXPECT_EQ(game.engine().time().timeScale(), 1);
  // The game resumes at once, while the screen itself needs a moment to fade before it is hidden.
  game.RunSeconds(0.35);
  EXPECT_FALSE(Shown());
}

TEST_F(UIHomeTest, HomeLocksTheScreenAndRestartsBehindTheBlackFade) {
  auto* fade = Create("BlackFade")->AddComponent<Image>();
  fade->color = Color::clear;
  manager->cameraBlackFade = fade;
  user->gameIsRunning = true;
  // An unusual balance that marks the save: finding 99 in the preferences shows that the restart
  // has stored the user's coins.
  user->moneys = 99;
  home->Show();
  game.RunSeconds(0.4);
  home->ClickHome();
  // Locked during the click itself, so no further press can reach the screen while the restart is
  // pending.
  EXPECT_FALSE(home->canvas->interactable);
  game.RunSeconds(0.45);  // paused: the restart runs in real time
  EXPECT_NE(game.engine().prefs().GetInt("moneys", -1), 99);
  // The two checks, at 0.45 s and 0.55 s after the click, bracket the moment when the coins are
  // saved and the fade is fully black.
  game.RunSeconds(0.1);
  EXPECT_EQ(fade->color.a, 1);
  EXPECT_EQ(game.engine().prefs().GetInt("moneys", -1), 99);
}

}  // namespace
}  // namespace kp::test

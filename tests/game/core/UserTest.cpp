/*
 * Drives the player object inside a fully loaded game and checks its starting state, stored
 * progress, wins and losses, pausing, slow motion and money. A harness builds the scene,
 * optionally after a test has filled the preferences, and then advances frames or seconds on
 * request. Results are read from the player's fields, the preferences, the engine clock and the
 * visible UI, since these can differ: a win changes the field before the store, and money can
 * change without the counter. A restart replaces the player object, so it has to be fetched again
 * afterwards.
 */
#include "core/User.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "level/Level.h"
#include "level/StageManager.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/Prefs.h"
#include "avatar/Follow.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "support/GameHarness.h"
#include "ui/UIManager.h"

namespace kp {
namespace {

using test::GameHarness;

// Falls back to a readable marker when the UI or its counter is absent, so a comparison fails with
// a clear text instead of a null access.
std::string CoinsShown(const GameHarness& game) {
  return game.ui() && game.ui()->coinsText ? game.ui()->coinsText->text : std::string("<no counter>");
}

TEST(UserTest, AFreshInstallStartsWithFiftyCoinsOnTheFirstStage) {
  GameHarness game;
  ASSERT_TRUE(game.loaded());
  User* user = game.user();
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->moneys, 50);
  EXPECT_EQ(user->currentStage, 0);
  EXPECT_EQ(user->nickname, "Player");
  EXPECT_EQ(StageManager::savedLastLevelPassed, -1);
  EXPECT_FALSE(user->gameIsRunning);
  // The money shows at once, before the first frame.
  EXPECT_EQ(CoinsShown(game), "50");
  ASSERT_TRUE(user->stageManager && user->stageManager->currentStage);
  EXPECT_EQ(user->stageManager->currentPackID, 0);
  EXPECT_EQ(user->stageManager->currentStageData.stageNumber, user->stageManager->stagesPacks[0].stageData[0].stageNumber);
  EXPECT_EQ(user->LevelName(), "stage_1_classic");
  EXPECT_TRUE(user->settings.moveDuration > 0) << "the settings asset is loaded";
  EXPECT_EQ(game.engine().targetFrameRate, 60);
  EXPECT_GE(game.engine().tweens().tweenCapacity(), 1500);
  EXPECT_GE(game.engine().tweens().sequenceCapacity(), 300);
  ASSERT_TRUE(user->UIManager && user->UIManager->userCamera);
  EXPECT_FLOAT_EQ(user->UIManager->userCamera->rotationSmoothDamp, user->settings.cameraRotationSmooth);

  // The scene fades in from black once everything is built: black for half a
  // second, clear 0.2 s later.
  ASSERT_TRUE(user->UIManager->cameraBlackFade);
  const Image& fade = *user->UIManager->cameraBlackFade;
  game.Step();
  EXPECT_FLOAT_EQ(fade.color.a, 1);
  // About 0.45 s in, still within the half second of black. The next 0.3 s brings the total to
  // about 0.75 s, past the end of the fade at 0.7 s.
  game.RunSeconds(0.45);
  EXPECT_FLOAT_EQ(fade.color.a, 1);
  game.RunSeconds(0.3);
  EXPECT_FLOAT_EQ(fade.color.a, 0);
}

// The stored data is read before the stage is chosen: the league and the
// stage come from the stored counter.
TEST(UserTest, TheStoredStageCounterPicksTheLeagueAndTheStage) {
  GameHarness::Options options;
  // Runs before the scene loads. Values set after construction would come too late, because the
  // stage has already been chosen by then.
  options.beforeLoad = [](GameRuntime& runtime) {
    Prefs& prefs = runtime.engine().prefs();
    prefs.SetInt("Stage", 12);
    prefs.SetInt("moneys", 77);
    prefs.SetString("nickname", "Ann");
  };
  GameHarness game(options);
  ASSERT_TRUE(game.loaded());
  User* user = game.user();
  EXPECT_EQ(user->currentStage, 12);
  EXPECT_EQ(CoinsShown(game), "77");
  game.Step();
  ASSERT_TRUE(game.ui()->nameField);
  EXPECT_EQ(game.ui()->nameField->text(), "Ann");
  // Leagues of ten: stage 12 is the third of league 1, drawn from indices 0..9 of pack 1.
  const StageManager& stages = *user->stageManager;
  // 12 / 10 gives league 1 and the remainder 2 gives the third entry, index 2.
  EXPECT_EQ(stages.currentPackID, 1);
  EXPECT_EQ(stages.currentStageData.path, stages.stagesPacks[1].stageData[2].path);
  EXPECT_EQ(stages.currentStageData.stageNumber, stages.stagesPacks[1].stageData[2].stageNumber);
}

TEST(UserTest, AWinAdvancesTheCounterWhichReachesTheStoreOnlyAtTheNextSave) {
  GameHarness game;
  ASSERT_TRUE(game.loaded());
  User* user = game.user();
  // The handle turns false when its object is destroyed, so it can show the reload. The raw `user`
  // pointer must not be used after the Step below.
  const Handle<User> first(user);
  user->RunGame();
  user->Finish(true);
  EXPECT_EQ(user->currentStage, 1);
  // The fallback -7 matches no expected stage, so a key that was never written cannot pass for a
  // stored 0.
  EXPECT_EQ(game.engine().prefs().GetInt("Stage", -7), 0) << "Finish saves before the counter moves";
  user->Finish(true);
  EXPECT_EQ(user->currentStage, 1) << "a second win in the same attempt is ignored";
  // Restart performs the save that carries the new counter to the store. The reload itself shows
  // after the following Step.
  user->Restart();
  EXPECT_EQ(game.engine().prefs().GetInt("Stage", -7), 1);
  game.Step();
  EXPECT_FALSE(first) << "the scene was reloaded";
  ASSERT_NE(game.user(), nullptr);
  EXPECT_EQ(game.user()->currentStage, 1);
}

TEST(UserTest, ALossKeepsTheStageAndFailsOnce) {
  GameHarness game;
  ASSERT_TRUE(game.loaded());
  User* user = game.user();
  int failed = 0;
  user->onGameFailed.Add([&] { ++failed; });
  user->RunGame();
  // The second call uses the other argument value, so the test shows that a repeated failure is
  // ignored whichever way it is reported.
  user->Fail(false);
  user->Fail(true);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(user->currentStage, 0);
  EXPECT_FALSE(user->gameIsRunning);
}

class TimeScaleTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so the tests below can use the player
  // without checking again.
  void SetUp() override { ASSERT_TRUE(game.loaded()); }
  Clock& clock() { return game.engine().time(); }
  GameHarness game;
};

TEST_F(TimeScaleTest, APingPongSlowMotionDipsAndComesBackWithItsPhysicsStep) {
  User* user = game.user();
  user->ChangeTimeScale(0.1f, 0.5f, true, 0);
  // The physics step is halved from 0.02 to 0.01 as soon as the change begins, and returns to 0.02
  // once the scale is back at 1.
  EXPECT_FLOAT_EQ(clock().fixedDeltaTime(), 0.01f);
  float lowest = 1;
  // The minimum is sampled every time the condition is evaluated, since the scale has already
  // recovered when the tween ends. The limit of 2 keeps a tween that never finishes from hanging
  // the test.
  game.RunUntil([&] {
    lowest = std::min(lowest, clock().timeScale());
    return !user->SlowmotionTween.IsActive();
  }, 2);
  EXPECT_NEAR(lowest, 0.1f, 0.02f);
  EXPECT_NEAR(clock().timeScale(), 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(clock().fixedDeltaTime(), 0.02f);
}

TEST_F(TimeScaleTest, AOneWayChangeRunsInRealTimeAndKeepsTheFineStepUnlessItEndsAtOne) {
  User* user = game.user();
  user->ChangeTimeScale(0.05f, 1, false, 0);
  game.RunSeconds(0.5);
  // Halfway through the one-second change: 1 - 0.95 * 0.5 = 0.525. Were the tween slowed by the
  // scale it is changing, it would lag behind this value.
  EXPECT_NEAR(clock().timeScale(), 1 - 0.95f * 0.5f, 0.03f) << "linear, on real time";
  game.RunSeconds(0.6);
  EXPECT_NEAR(clock().timeScale(), 0.05f, 1e-4f);
  EXPECT_FLOAT_EQ(clock().fixedDeltaTime(), 0.01f);

  user->ChangeTimeScale(1, 0.2f, false, 0);
  game.RunSeconds(0.3);
  EXPECT_NEAR(clock().timeScale(), 1, 1e-4f);
  EXPECT_FLOAT_EQ(clock().fixedDeltaTime(), 0.02f);
}

TEST_F(TimeScaleTest, AnInstantChangeCompletesARunningSlowMotionFirst) {
  User* user = game.user();
  bool completed = false;
  user->ChangeTimeScale(0.1f, 0.5f, true, 0);
  // Attached while the tween is still running, five frames before the instant change. The callback
  // tells completion apart from a tween that is merely killed.
  user->SlowmotionTween.OnComplete([&] { completed = true; });
  game.Step(5);
  user->ChangeTimeScale(1, 0, false, 0);
  EXPECT_TRUE(completed);
  EXPECT_FALSE(user->SlowmotionTween.IsActive());
  EXPECT_FLOAT_EQ(clock().timeScale(), 1);
  EXPECT_FLOAT_EQ(clock().fixedDeltaTime(), 0.02f);
}

TEST_F(TimeScaleTest, PausingTwiceThenResumingOnceResumes) {
  User* user = game.user();
  user->RunGame();
  user->PauseGame();
  user->PauseGame();
  EXPECT_TRUE(user->gameIsPaused);
  EXPECT_FALSE(user->gameIsRunning);
  EXPECT_FLOAT_EQ(clock().timeScale(), 0);
  user->ResumeGame();
  EXPECT_FALSE(user->gameIsPaused);
  EXPECT_TRUE(user->gameIsRunning);
  EXPECT_FLOAT_EQ(clock().timeScale(), 1);
  // An extra resume must leave the running game as it is.
  user->ResumeGame();
  EXPECT_TRUE(user->gameIsRunning);
}

TEST(UserMoneyTest, AddingAndRemovingTouchTheTotalAndTheAttemptAndAnyOtherTypeNothing) {
  GameHarness game;
  ASSERT_TRUE(game.loaded());
  User* user = game.user();
  user->AddMoneys(30, MoneyType::MainCurrency, 0);
  user->AddMoneys(4, MoneyType::SecondoryCurrency, 0);
  user->RemoveMoneys(100, MoneyType::MainCurrency, 0);
  user->AddMoneys(1000, static_cast<MoneyType>(7), 0);
  // From the initial 50: 50 + 30 - 100 = -20 in total, while the attempt counts from zero: 30 -
  // 100 = -70. The 1000 of an unknown type reaches neither.
  EXPECT_EQ(user->GetMoneys(false, MoneyType::MainCurrency), -20) << "no floor at zero";
  EXPECT_EQ(user->GetMoneys(true, MoneyType::MainCurrency), -70);
  EXPECT_EQ(user->GetMoneys(false, MoneyType::SecondoryCurrency), 4);
  EXPECT_EQ(user->GetMoneys(true, MoneyType::SecondoryCurrency), 4);
  EXPECT_EQ(user->GetMoneys(false, static_cast<MoneyType>(7)), 0);
  EXPECT_EQ(CoinsShown(game), "50") << "no animate time: the display is left alone";
  // With a duration the counter is animated. It must land on the current total, -20 + 20 = 0, not
  // on the 50 still displayed plus 20.
  user->AddMoneys(20, MoneyType::MainCurrency, 0.5f);
  game.RunSeconds(0.6);
  EXPECT_EQ(CoinsShown(game), "0");
}

}  // namespace
}  // namespace kp

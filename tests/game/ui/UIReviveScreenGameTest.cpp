/*
 * Plays the end of an attempt in the real game scene, from death or victory through the revive,
 * fail and win screens to the reloaded scene. SetUp waits for the opening fade and starts the
 * attempt; the tests then kill the avatar or finish the stage and press the buttons through the
 * pointer. A reload replaces the game controller, so values needed afterwards are copied first and
 * the new controller comes from RunUntilReloaded.
 */
#include <gtest/gtest.h>

#include "avatar/Fighter.h"
#include "level/Level.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "services/ADManager.h"
#include "support/GameHarness.h"
#include "ui/UIFinish.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIReviveScreen.h"

namespace kp::test {
namespace {

// The end of an attempt in the real game scene, driven through the pointer.
class EndScreensGame : public ::testing::Test {
 protected:
  // Takes the options so that a derived fixture can change the game before it loads.
  explicit EndScreensGame(GameHarness::Options options = {}) : game(options) {}

  void SetUp() override {
    ASSERT_TRUE(game.loaded());
    ASSERT_TRUE(game.user() && game.ui());
    revive = game.ui()->reviveScreen.get();
    finish = game.ui()->finishModule.get();
    ASSERT_TRUE(revive && finish);
    game.RunSeconds(1);  // the scene has faded in
    game.user()->RunGame();
    game.Step();
  }

  Fighter* fighter() const { return game.user()->fighter.get(); }
  bool ReviveShown() const { return revive->gameObject()->activeInHierarchy(); }
  // The finish module is shared with the win screen, so the fail part has to be active as well.
  bool FailShown() const { return finish->gameObject()->activeInHierarchy() && finish->failScreen->activeInHierarchy(); }
  // Runs until the game scene has been loaded again; the new controller, or null.
  User* RunUntilReloaded() {
    // A handle turns null once its object is destroyed. Waiting for that and for a new instance
    // avoids taking the old controller for the reloaded one.
    Handle<User> old = User::instance;
    if (!game.RunUntil([&] { return !old && User::instance; }, 3)) return nullptr;
    return User::instance.get();
  }

  GameHarness game;
  UIReviveScreen* revive = nullptr;
  UIFinish* finish = nullptr;
};

TEST_F(EndScreensGame, ARevivedAvatarPlaysOnAndItsNextDeathEndsInARestartOfTheSameStage) {
  // Copied now because the controller it comes from is gone after the restart.
  const int stage = game.user()->currentStage;
  fighter()->GetKilled();
  ASSERT_TRUE(ReviveShown());
  game.RunSeconds(1.3);  // the video button has popped in
  game.TapUi(*revive->reviveButton);
  ASSERT_TRUE(ADManager::instance);
  EXPECT_TRUE(ADManager::instance->isADPlaying);
  ASSERT_TRUE(game.RunUntil([&] { return !ADManager::instance->isADPlaying; }, 5));
  EXPECT_EQ(revive->revivesCount, 1);
  // Behind the black fade the characters are let go again.
  ASSERT_TRUE(game.RunUntil([&] { return !fighter()->Cutscene && !ReviveShown(); }, 3));
  EXPECT_TRUE(game.user()->gameIsRunning);
  EXPECT_FALSE(fighter()->dead);
  EXPECT_FALSE(finish->gameObject()->activeInHierarchy());

  // The one revive is used up, so this death goes straight to the fail screen.
  fighter()->GetKilled();
  EXPECT_FALSE(ReviveShown());
  EXPECT_TRUE(FailShown());
  EXPECT_TRUE(fighter()->dead);
  game.RunSeconds(0.6);
  game.TapUi(*finish->loseButton);
  User* next = RunUntilReloaded();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->currentStage, stage);
}

TEST_F(EndScreensGame, DecliningAfterThreeSecondsShowsTheFailScreenAtOnce) {
  int failed = 0;
  // The subscription lasts as long as this variable, so it has to stay in scope for the whole
  // test.
  auto counted = game.user()->onGameFailed.AddScoped([&] { ++failed; });
  fighter()->GetKilled();
  game.RunSeconds(1.0);
  game.TapUi(*revive->noThanks);  // still locked
  EXPECT_TRUE(ReviveShown());
  EXPECT_EQ(failed, 0);
  // 3.5 s in total: past the three second lock, but before the offer times out by itself.
  game.RunSeconds(2.5);
  game.TapUi(*revive->noThanks);
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(FailShown());
  EXPECT_EQ(finish->canvas->alpha, 1.0f);
  EXPECT_TRUE(fighter()->dead);
  // Long enough for the offer's timeout to have fired; the loss must still count once.
  game.RunSeconds(8);
  EXPECT_EQ(failed, 1);
}

TEST_F(EndScreensGame, AWinPaysFiveCoinsAKillAndTheWinButtonMovesOnToTheNextStage) {
  const int stage = game.user()->currentStage;
  const int moneys = game.user()->moneys;
  // Twelve kills at five coins each give the 60 checked below.
  for (int i = 0; i < 12; ++i) Level::instance->CountEnemyKill();
  game.user()->Finish(true);
  EXPECT_EQ(finish->levelComplete->text, "LEVEL " + std::to_string(stage + 1) + " COMPLETED");
  game.RunSeconds(1.6);
  EXPECT_EQ(finish->killsText->text, "x12");
  EXPECT_EQ(finish->moneysText->text, "+60");
  // The coins are already credited before the button is pressed, and the reloaded controller must
  // show the same sum, not a second payment.
  EXPECT_EQ(game.user()->moneys, moneys + 60);
  game.TapUi(*finish->winButton);
  User* next = RunUntilReloaded();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->currentStage, stage + 1);
  EXPECT_EQ(next->moneys, moneys + 60);
}

class EndScreensOffline : public EndScreensGame {
 protected:
  // Offline is static because it runs before the base class, and so the fixture itself, has been
  // built.
  EndScreensOffline() : EndScreensGame(Offline()) {}
  static GameHarness::Options Offline() {
    GameHarness::Options o;
    o.offline = true;
    return o;
  }
};

TEST_F(EndScreensOffline, WithoutANetworkADeathIsFinalWithoutTheOffer) {
  // Asked before the death, since this answer decides whether the offer opens or the loss is
  // final.
  EXPECT_FALSE(revive->isReviveReady());
  fighter()->GetKilled();
  EXPECT_FALSE(ReviveShown());
  EXPECT_TRUE(FailShown());
  EXPECT_TRUE(fighter()->dead);
}

}  // namespace
}  // namespace kp::test

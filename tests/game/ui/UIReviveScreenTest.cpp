#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/ui/UIFinishTestScene.h"
#include "platform/services/Reachability.h"

namespace kp::test {
namespace {

using UIReviveScreenTest = EndScreensTest;

TEST_F(UIReviveScreenTest, AGrantedVideoRevivesOnceAndLaterDeathsAreFinalAtOnce) {
  user->currentStage = 4;
  Die();
  ASSERT_TRUE(ReviveShown());
  EXPECT_EQ(revive->header->text, "LEVEL 5 FAILED");
  EXPECT_TRUE(revive->isReviveReady());
  h.RunSeconds(1.5);
  EXPECT_TRUE(reviveButton->isPlaying);  // the attention pulse follows the button's pop-in

  revive->Revive_Watch();
  EXPECT_TRUE(ads->isADPlaying);
  EXPECT_EQ(h.engine().time().timeScale(), 0.0f);
  EXPECT_FALSE(reviveButton->isPlaying);
  EXPECT_FALSE(reviveButton->button->interactable);
  EXPECT_FALSE(noThanks->interactable);
  h.RunSeconds(ads->videoSeconds + 0.1);

  EXPECT_FALSE(ads->isADPlaying);
  EXPECT_TRUE(revive->reviveSucceed);
  EXPECT_EQ(revive->revivesCount, 1);
  EXPECT_EQ(h.engine().time().timeScale(), 1.0f);
  // The revive runs behind the black fade and hands the attempt back.
  float darkest = 0;
  ASSERT_TRUE(h.RunUntil([&] {
    darkest = std::max(darkest, blackFade->color.a);
    return user->gameIsRunning && blackFade->color.a == 0 && darkest == 1;
  }, 2.0));
  h.RunSeconds(8);  // long past every timer of the offer
  EXPECT_FALSE(ReviveShown());
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(reviveFailedCalls, 0);
  EXPECT_EQ(revive->revivesCount, 1);

  // The next death in the same scene is final without an offer.
  EXPECT_FALSE(revive->isReviveReady());
  Die();
  EXPECT_FALSE(ReviveShown());
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(reviveFailedCalls, 1);  // only this death's callback; the revived one's is gone
  EXPECT_TRUE(FailScreenShown());
  EXPECT_EQ(finish->canvas->alpha, 0.0f);  // not instant: the fail screen fades in
  h.RunSeconds(0.4);
  EXPECT_EQ(finish->canvas->alpha, 1.0f);
}

TEST_F(UIReviveScreenTest, TheDeclineControlUnlocksAfterThreeSecondsAndShowsTheFailScreenAtOnce) {
  Die();
  EXPECT_FALSE(noThanks->interactable);
  EXPECT_EQ(revive->noThanks->color.a, 0.0f);
  h.RunSeconds(2.9);
  EXPECT_FALSE(noThanks->interactable);
  h.RunSeconds(0.2);
  EXPECT_TRUE(noThanks->interactable);
  h.RunSeconds(1.0);
  EXPECT_NEAR(revive->noThanks->color.a, 0.5f, 0.01f);

  revive->CloseReviveScreen(true);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(reviveFailedCalls, 1);
  EXPECT_TRUE(FailScreenShown());
  EXPECT_EQ(finish->canvas->alpha, 1.0f);              // instant: no fade of the module
  EXPECT_EQ(finish->loseButton->transform()->localScale(), Vec3::zero);  // only the button pops
  EXPECT_FALSE(revive->blackout->enabled());
  h.RunSeconds(0.7);
  EXPECT_FALSE(ReviveShown());
  EXPECT_EQ(finish->loseButton->transform()->localScale(), Vec3::one);
  h.RunSeconds(7);  // the cancelled timeout never fires
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(reviveFailedCalls, 1);
}

TEST_F(UIReviveScreenTest, TheRingEmptiesOverSixSecondsAndTheOfferTimesOutAtSeven) {
  Die();
  h.RunSeconds(1.0);
  EXPECT_NEAR(revive->counterProgressLine->fillAmount, 1.0f, 0.02f);
  h.RunSeconds(3.0);
  EXPECT_NEAR(revive->counterProgressLine->fillAmount, 0.5f, 0.02f);
  EXPECT_NEAR(revive->counterProgressCenter->fillAmount, 0.5f, 0.02f);
  h.RunSeconds(2.9);
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(ReviveShown());
  h.RunSeconds(0.2);
  EXPECT_EQ(revive->counterProgressLine->fillAmount, 0.0f);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(reviveFailedCalls, 1);
  EXPECT_TRUE(FailScreenShown());
}

TEST_F(UIReviveScreenTest, TheTimersRunInRealTimeWhileTheWorldIsFrozen) {
  user->ChangeTimeScale(0.05f, 0, false, 0);  // a hostage's death slows the world first
  Die();
  h.RunSeconds(7.1);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(h.engine().time().timeScale(), 1.0f);  // closing the offer undoes the slow motion
}

TEST_F(UIReviveScreenTest, TheTimeoutDoesNotFireWhileTheVideoPlays) {
  ads->videoSeconds = 10;
  Die();
  h.RunSeconds(1.0);
  revive->Revive_Watch();
  h.RunSeconds(7.0);  // past the 7 s mark, the video still on screen
  EXPECT_TRUE(ads->isADPlaying);
  EXPECT_TRUE(ReviveShown());
  EXPECT_EQ(failed, 0);
  h.RunSeconds(3.1);
  EXPECT_EQ(revive->revivesCount, 1);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(reviveFailedCalls, 0);
}

// Every way the offer can end in a loss makes it final exactly once.
struct LossPath {
  const char* name;
  std::function<void(UIReviveScreenTest&)> play;
  bool screenShown;  // the offer opened at all
};

TEST_F(UIReviveScreenTest, EveryLossPathFailsOnceAndRunsTheCallbackOnce) {
  const LossPath paths[] = {
      {"declined", [](UIReviveScreenTest& t) { t.h.RunSeconds(3.5); t.revive->CloseReviveScreen(true); }, true},
      {"timed out", [](UIReviveScreenTest& t) { t.h.RunSeconds(7.5); }, true},
      {"video skipped", [](UIReviveScreenTest& t) {
         t.h.RunSeconds(1.5);
         t.revive->Revive_Watch();
         t.h.RunSeconds(1);
         t.ads->CloseVideo(false);
       }, true},
      {"no video to show", [](UIReviveScreenTest& t) {
         t.ads->fillAvailable = false;
         t.h.RunSeconds(1.5);
         t.revive->Revive_Watch();
       }, true},
  };
  for (const LossPath& path : paths) {
    SCOPED_TRACE(path.name);
    failed = 0;
    reviveFailedCalls = 0;
    revive->reviveSucceed = false;
    finish->gameObject()->SetActive(false);
    user->gameIsRunning = true;
    ads->fillAvailable = true;

    Die();
    EXPECT_EQ(ReviveShown(), path.screenShown);
    path.play(*this);
    h.RunSeconds(8);  // every timer of the offer has run out
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(reviveFailedCalls, 1);
    EXPECT_TRUE(FailScreenShown());
    EXPECT_FALSE(ReviveShown());
    EXPECT_EQ(revive->revivesCount, 0);
    EXPECT_EQ(h.engine().time().timeScale(), 1.0f);
  }
}

TEST_F(UIReviveScreenTest, WithoutANetworkTheLossIsFinalAtOnceWithoutTheOffer) {
  reachability.Set(NetworkReachability::None);
  EXPECT_FALSE(revive->isReviveReady());
  Die();
  EXPECT_FALSE(ReviveShown());
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(reviveFailedCalls, 1);
  EXPECT_TRUE(FailScreenShown());
  EXPECT_EQ(finish->canvas->alpha, 0.0f);  // Fail(false): the screen fades in
  h.RunSeconds(8);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(reviveFailedCalls, 1);
}

TEST_F(UIReviveScreenTest, AHostageDeathPassesNoCallbackAndClearsEarlierOnes) {
  revive->onReviveFailed.Add([this] { ++reviveFailedCalls; });
  user->ShowRevive();
  h.RunSeconds(7.5);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(reviveFailedCalls, 0);
}

TEST_F(UIReviveScreenTest, TheHeadlineNamesABossStage) {
  level->stageType = Level::StageType::BossStage;
  Die();
  EXPECT_EQ(revive->header->text, "BOSS LEVEL FAILED");
}

}  // namespace
}  // namespace kp::test

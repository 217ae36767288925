/*
 * Checks the end screen's behaviour against the small scene of EndScreensTest: what a win pays and
 * shows, how a loss is announced, and how the next, retry and video controls leave the screen. The
 * tests step the clock to moments just before and just after each timed event, so the waits are
 * tied to the screen's timing and changing a delay there means changing them here. A restart is
 * recognised by the black fade, since no scene is reloaded.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/ui/UIFinishTestScene.h"

namespace kp::test {
namespace {

using UIFinishTest = EndScreensTest;

// The pay depends on the kind of stage as well as the kills: 12 kills on a default stage give 60,
// which is 5 each, while 3 kills on a boss stage give 150.
struct PayCase {
  const char* name;
  Level::StageType stageType;
  int kills;
  int moneys;
  const char* headline;  // when stage index 4 is won

  friend void PrintTo(const PayCase& c, std::ostream* os) { *os << c.name; }
};

// Only the parameter interface is added, because EndScreensTest is already a gtest Test and
// TestWithParam would bring in that base a second time.
class UIFinishPayTest : public EndScreensTest, public ::testing::WithParamInterface<PayCase> {};

TEST_P(UIFinishPayTest, AWinPaysItsCoinsAndShowsTheStageWon) {
  const PayCase& c = GetParam();
  level->stageType = c.stageType;
  Kill(c.kills);
  user->currentStage = 4;
  // Must be read before Finish, which adds the coins during the call.
  const int before = user->moneys;

  user->Finish(true);
  EXPECT_EQ(finished, 1);
  ASSERT_TRUE(finish->gameObject()->activeSelf());
  EXPECT_TRUE(finish->winScreen->activeSelf());
  EXPECT_EQ(finish->levelComplete->text, c.headline);
  EXPECT_EQ(finish->killsText->text, "x" + std::to_string(c.kills));
  EXPECT_EQ(finish->canvas->alpha, 0.0f);
  // Paid at the win, so nothing the player does next can lose the coins; the
  // screen counts them in at 0.9.
  EXPECT_EQ(user->moneys, before + c.moneys);
  EXPECT_EQ(user->currentStageMoneys, c.moneys);
  // The count shown to the player is kept apart from the real balance and catches up with it
  // later.
  const int shownBefore = manager->tempCoinsCount;

  // 0.85 s falls between the start of the kills' pop at 0.7 and the coin count at 0.9.
  h.RunSeconds(0.85);
  EXPECT_EQ(finish->killsGroup->transform()->localScale().x > 0, true);  // popping since 0.7
  EXPECT_EQ(finish->moneysText->text, "");
  EXPECT_EQ(manager->tempCoinsCount, shownBefore);
  // Now at 0.95 s, just past the count's start: the shown total has caught up while the balance
  // has not moved.
  h.RunSeconds(0.1);
  EXPECT_EQ(manager->tempCoinsCount, user->moneys);
  EXPECT_EQ(user->moneys, before + c.moneys) << "the count pays nothing twice";
  // Now at 1.95 s, when the count, the fade-in and the button's pop have all ended.
  h.RunSeconds(1.0);
  EXPECT_EQ(finish->moneysText->text, "+" + std::to_string(c.moneys));
  EXPECT_EQ(finish->canvas->alpha, 1.0f);
  // With no level-reward skin to earn the bar is hidden and the win button pops at 1.0.
  EXPECT_FALSE(finish->skinProgress->activeSelf());
  EXPECT_EQ(finish->winButton->transform()->localScale(), Vec3::one);
}

INSTANTIATE_TEST_SUITE_P(Stages, UIFinishPayTest,
                         ::testing::Values(PayCase{"TwelveKills", Level::StageType::DefaultStage, 12, 60,
                                                   "LEVEL 5 COMPLETED"},
                                           PayCase{"NoKill", Level::StageType::DefaultStage, 0, 0,
                                                   "LEVEL 5 COMPLETED"},
                                           PayCase{"Boss", Level::StageType::BossStage, 3, 150,
                                                   "BOSS LEVEL COMPLETED"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UIFinishTest, TheWinButtonPopsInAtOneSecondAndRestartsTheSceneOnce) {
  user->Finish(true);
  // Just short of the pop at 1.0 s; the next wait ends at 1.55 s, with the pop complete.
  h.RunSeconds(0.95);
  EXPECT_EQ(finish->winButton->transform()->localScale(), Vec3::zero);
  h.RunSeconds(0.6);
  EXPECT_EQ(finish->winButton->transform()->localScale(), Vec3::one);

  finish->winButton->onClick.Raise();
  EXPECT_FALSE(finish->canvas->interactable);
  // At 0.3 s the button has faded out but the 0.35 s delay is not over. The second wait reaches
  // 0.6 s, which also covers the black fade.
  h.RunSeconds(0.3);
  EXPECT_EQ(finish->winButton->GetComponent<CanvasGroup>()->alpha, 0.0f);
  EXPECT_FALSE(RestartRequested());  // after 0.35 s
  h.RunSeconds(0.3);
  EXPECT_TRUE(RestartRequested());
}

TEST_F(UIFinishTest, ALossShowsTheSameStageNumberAsItsWin) {
  // The stage index counts from zero, so 4 is shown as level 5, the same number a win at this
  // index shows.
  user->currentStage = 4;
  user->Fail(false);
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(FailScreenShown());
  EXPECT_FALSE(finish->winScreen->activeSelf());
  EXPECT_EQ(finish->levelComplete->text, "LEVEL 5 FAILED");
  EXPECT_EQ(finish->levelComplete->color, Color::white);
  EXPECT_EQ(finish->canvas->alpha, 0.0f);
  h.RunSeconds(0.4);
  EXPECT_EQ(finish->canvas->alpha, 1.0f);
  EXPECT_EQ(finish->loseButton->transform()->localScale(), Vec3::one);  // not popped when not instant

  user->Fail(false);  // a second loss in the same attempt changes nothing
  EXPECT_EQ(failed, 1);
}

TEST_F(UIFinishTest, ABossLossSaysSo) {
  level->stageType = Level::StageType::BossStage;
  user->Fail(true);
  EXPECT_EQ(finish->levelComplete->text, "BOSS LEVEL FAILED");
}

TEST_F(UIFinishTest, TheLoseButtonRestartsTheSameStage) {
  user->currentStage = 4;
  user->Fail(true);
  h.RunSeconds(0.7);
  // Calls the handler directly; the layout test covers the template button's link to it.
  finish->FailNext();
  EXPECT_FALSE(finish->canvas->interactable);
  // Two checks, at 0.2 s and 0.5 s after the press, bracket the moment of the restart.
  h.RunSeconds(0.2);
  EXPECT_FALSE(RestartRequested());
  h.RunSeconds(0.3);
  EXPECT_TRUE(RestartRequested());
  // Unlike a win, a loss must leave the stage index as it was.
  EXPECT_EQ(user->currentStage, 4);
}

TEST_F(UIFinishTest, AVideoFromTheFailScreenRevivesOnlyWhenWatched) {
  user->Fail(true);
  // With no advert to show, the request must leave the fail screen up and the attempt ended.
  ads->fillAvailable = false;
  finish->ReviveVideo();
  EXPECT_TRUE(FailScreenShown());
  EXPECT_FALSE(user->gameIsRunning);

  ads->fillAvailable = true;
  finish->ReviveVideo();
  // Runs just past the video's full length, so it counts as watched. The return to play is then
  // polled for up to 2 s, and the extra 0.4 s lets the screen hide.
  h.RunSeconds(ads->videoSeconds + 0.1);
  ASSERT_TRUE(h.RunUntil([&] { return user->gameIsRunning; }, 2.0));
  h.RunSeconds(0.4);
  EXPECT_FALSE(finish->gameObject()->activeSelf());
}

}  // namespace
}  // namespace kp::test

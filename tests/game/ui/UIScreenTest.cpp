/*
 * Checks how a screen appears and goes away: Show activates the object and raises its
 * CanvasGroup's alpha from 0 to 1, while Hide stops input, lowers alpha, deactivates the object
 * and then raises onScreenClose. Time moves only when a test runs frames on the harness, so checks
 * placed between two runs catch a fade part way.
 */
#include <gtest/gtest.h>

#include "UIScreenTestScene.h"

namespace kp::test {
namespace {

using UIScreenTest = ScreensTest;

TEST_F(UIScreenTest, ShowFadesInOverThreeTenthsOfARealSecondEvenWhilePaused) {
  auto* screen = MakeScreen<UIScreen>("Screen");
  // With game time stopped, alpha can move only if the fade runs on real time.
  SetTimeScale(0);
  screen->canvas->interactable = false;
  screen->Show();
  EXPECT_TRUE(screen->gameObject()->activeSelf());
  EXPECT_TRUE(screen->canvas->interactable);
  EXPECT_EQ(screen->canvas->alpha, 0);
  game.RunSeconds(0.15);
  EXPECT_GT(screen->canvas->alpha, 0.2f);
  EXPECT_LT(screen->canvas->alpha, 1);
  game.RunSeconds(0.2);
  EXPECT_EQ(screen->canvas->alpha, 1);
}

TEST_F(UIScreenTest, ShowTwiceFadesInOnlyOnce) {
  auto* screen = MakeScreen<UIScreen>("Screen");
  screen->Show();
  game.RunSeconds(0.2);
  const float midway = screen->canvas->alpha;
  // Well above 0, so a fade restarted by the second Show would be visible as a drop.
  ASSERT_GT(midway, 0.3f);
  screen->Show();  // already shown: no second fade from 0
  EXPECT_EQ(screen->canvas->alpha, midway);
  game.Step();
  EXPECT_GE(screen->canvas->alpha, midway);
  game.RunSeconds(0.2);
  EXPECT_EQ(screen->canvas->alpha, 1);
}

TEST_F(UIScreenTest, HideFadesOutThenClosesAndDeactivatesAndAShowAfterItFadesInAgain) {
  auto* screen = MakeScreen<UIScreen>("Screen", true);
  int closes = 0;
  bool activeWhenClosed = true;
  screen->onScreenClose.Add([&] {
    ++closes;
    activeWhenClosed = screen->gameObject()->activeSelf();
  });
  SetTimeScale(0);
  screen->Hide();
  EXPECT_FALSE(screen->canvas->interactable);
  EXPECT_EQ(screen->canvas->alpha, 1);
  game.RunSeconds(0.15);
  EXPECT_TRUE(screen->gameObject()->activeSelf());
  EXPECT_EQ(closes, 0);
  // A restarted fade would end at 0.15 + 0.3 = 0.45 s, but the object is expected to be inactive
  // by 0.35 s.
  screen->Hide();  // a hide under way is not restarted
  game.RunSeconds(0.2);
  EXPECT_FALSE(screen->gameObject()->activeSelf());
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(activeWhenClosed);

  screen->Hide();  // hidden: nothing
  EXPECT_EQ(closes, 1);
  screen->Show();
  EXPECT_TRUE(screen->gameObject()->activeSelf());
  EXPECT_EQ(screen->canvas->alpha, 0);
  game.RunSeconds(0.35);
  EXPECT_EQ(screen->canvas->alpha, 1);
}

TEST_F(UIScreenTest, AScreenWithoutItsGroupStillShowsAndHides) {
  auto* screen = MakeScreen<UIScreen>("Screen");
  // With no group there is nothing to fade, so Show and Hide must finish within the call; no frame
  // is run here.
  screen->canvas.Reset();
  int closes = 0;
  screen->onScreenClose.Add([&] { ++closes; });
  screen->Show();
  EXPECT_TRUE(screen->gameObject()->activeSelf());
  screen->Hide();
  EXPECT_FALSE(screen->gameObject()->activeSelf());
  EXPECT_EQ(closes, 1);
}

TEST_F(UIScreenTest, ManagerIsTheGameControllersScreenManager) {
  auto* screen = MakeScreen<UIScreen>("Screen");
  EXPECT_EQ(screen->manager(), nullptr);
  UIManager* manager = MakeManager();
  EXPECT_EQ(screen->manager(), manager);
}

}  // namespace
}  // namespace kp::test

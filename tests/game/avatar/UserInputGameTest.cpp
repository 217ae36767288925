#include <gtest/gtest.h>

#include "avatar/UserInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "support/GameHarness.h"

namespace kp::test {
namespace {

// The real game scene: the tap that starts the attempt lands on the start
// control and must not also throw; the next tap on the world does.
TEST(UserInputGame, TheStartTapAimsNothingAndTheNextWorldTapAims) {
  GameHarness game;
  ASSERT_TRUE(game.loaded());
  game.RunSeconds(1);
  ASSERT_TRUE(game.user() && game.user()->userInput && game.ui() && game.ui()->startMenu);
  int aims = 0;
  auto aimed = game.user()->userInput->onTapPosition.AddScoped([&](Vec3, bool, Collider*) { ++aims; });

  Transform* start = game.ui()->startMenu->transform()->FindDescendant("StartButton");
  ASSERT_NE(start, nullptr);
  const Button* button = start->gameObject()->GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  game.TapUi(*button);
  ASSERT_TRUE(game.user()->gameIsRunning);
  EXPECT_EQ(aims, 0);

  game.RunSeconds(1);  // the start menu fades away
  const Vec3 ahead = game.ui()->mainCamera->transform()->position() + Vec3{0, 2, 25};
  game.TapScreen(game.ScreenPointOf(ahead));
  EXPECT_EQ(aims, 1);
}

}  // namespace
}  // namespace kp::test

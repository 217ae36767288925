/*
 * Checks, in the full game run by the harness over a temporary data folder, that the coins of a
 * won stage reach the stored preferences. Each case kills three enemies, wins, waits a given time
 * and leaves the win screen by raising the button's event, tapping it or shutting the runtime
 * down. The stored balance is read by opening the preferences file separately, so the result does
 * not rest on the running game's memory.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "characters/Enemy.h"
#include "core/User.h"
#include "level/Level.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Handle.h"
#include "platform/ui/Button.h"
#include "support/GameHarness.h"
#include "support/TempAssets.h"
#include "ui/UIFinish.h"
#include "ui/UIManager.h"

namespace kp::test {
namespace {

enum class Leave { Press, Tap, Quit };

struct LeaveCase {
  const char* name;
  double after;  // seconds of the win screen before the player leaves it
  Leave how;

  friend void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
};

// A missing entry reads as -1, which cannot pass for an expected balance.
int StoredCoins(const TempAssets& data) {
  return Prefs::OpenFile(data.root() / "prefs.sqlite").GetInt("moneys", -1);
}

class WinPayTest : public ::testing::TestWithParam<LeaveCase> {};

// Three enemies of the first stage die and the stage is won; however soon the
// player leaves the win screen, the stage's coins are in the data folder.
TEST_P(WinPayTest, TheCoinsOfAWinReachTheStoreWheneverTheWinScreenIsLeft) {
  const LeaveCase& c = GetParam();
  TempAssets data("winpay");
  constexpr int kKills = 3;
  constexpr int kStartCoins = 50;
  // Taken from the game's own formula, so the test checks that the pay arrives and not what the
  // rate is.
  const int paid = UIFinish::StageMoneys(false, kKills);
  {
    GameHarness::Options options;
    options.dataDir = data.root();
    GameHarness game(options);
    ASSERT_TRUE(game.loaded());
    User* user = game.user();
    ASSERT_EQ(user->moneys, kStartCoins);
    user->RunGame();
    game.Step();
    int killed = 0;
    // A kill counts only when TakeDamage reports it, and the loop stops hurting enemies at three,
    // so the level's own count can be compared exactly.
    for (Enemy* enemy : game.scene().FindObjectsOfType<Enemy>())
      if (killed < kKills && !enemy->dead && enemy->TakeDamage(0, true)) ++killed;
    ASSERT_EQ(killed, kKills) << "the first stage holds enough enemies";
    game.Step();
    ASSERT_FALSE(Level::IsBossStage());
    ASSERT_EQ(Level::instance->countKillEnemy(), kKills);
    user->Finish(true);
    UIFinish* finish = user->UIManager->finishModule.get();
    ASSERT_TRUE(finish && finish->winButton);
    game.RunSeconds(c.after);

    // Quitting has no reloaded scene to wait for, so this case ends after reading the file.
    if (c.how == Leave::Quit) {
      game.runtime().Shutdown();
      EXPECT_EQ(StoredCoins(data), kStartCoins + paid);
      return;
    }
    // The handle turns empty when the old scene's user is destroyed, which tells the reloaded user
    // from the one that won.
    const Handle<User> first(user);
    if (c.how == Leave::Press) finish->winButton->onClick.Raise();
    else game.TapUi(*finish->winButton);
    ASSERT_TRUE(game.RunUntil([&] { return !first && game.user(); }, 5)) << "the win button reloads the scene";
    EXPECT_EQ(game.user()->moneys, kStartCoins + paid);
    EXPECT_EQ(game.user()->currentStage, 1);
    EXPECT_EQ(StoredCoins(data), kStartCoins + paid);
  }
  // Read again after the closing brace has destroyed the game, so a late save during teardown
  // would show up here.
  EXPECT_EQ(StoredCoins(data), kStartCoins + paid) << "nothing paid twice on the way out";
}

INSTANTIATE_TEST_SUITE_P(
    Moments, WinPayTest,
    ::testing::Values(LeaveCase{"PressedAtOnce", 0, Leave::Press},
                      LeaveCase{"PressedBeforeTheCount", 0.5, Leave::Press},
                      LeaveCase{"TappedOnceTheButtonStands", 1.6, Leave::Tap},
                      LeaveCase{"TappedLongAfterTheCount", 4, Leave::Tap},
                      LeaveCase{"QuitBeforeTheCount", 0.4, Leave::Quit}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kp::test

/*
 * Tests UIManager and its helpers on small hand-made scenes: booster labels, money counters, the
 * name field, the timer, fades, restart and haptics. A test creates the manager, assigns just the
 * references it needs and, where start behaviour matters, steps the game once so that it runs with
 * them in place. The remaining tests call the manager or the static helpers directly and sample
 * texts and alphas as time advances.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UILeaguesProgressTestStrip.h"
#include "UIScreenTestScene.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/DesktopHaptics.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "ui/BoosterStage.h"
#include "ui/UIEffects.h"
#include "ui/UIHome.h"

namespace kp::test {
namespace {

TEST(BoosterStage, EverySecondThenEveryFifthFromTheSixth) {
  // Stage 2 stands alone; from 6 on the stages are five apart. 12 and 15 are near misses for a
  // plain every second or every fifth rule.
  for (int stage : {2, 6, 11, 16, 21}) EXPECT_TRUE(IsBoosterStage(stage)) << stage;
  for (int stage : {0, 1, 3, 5, 7, 10, 12, 15}) EXPECT_FALSE(IsBoosterStage(stage)) << stage;
}

using UIManagerTest = ScreensTest;

TEST_F(UIManagerTest, StartMarksTheComingBoosterStagesOfTheLeagueOnly) {
  UILeaguesProgress* strip = MakeStrip(game.scene());
  // Filled in by hand because InitializeUI is not called. Stage 11 is at index 6, which makes it
  // position 7.
  strip->LevelNumbersInCurrentLeague = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  user->currentStage = 6;  // stage 6 itself is the one being played: no label
  UIManager* manager = MakeManager();
  manager->leaguesProgress = strip;
  // The manager starts in this step, so the stage and the strip have to be set before it.
  game.Step();

  std::vector<RectTransform*> labels;
  // Searching from the row finds only the copies, as the template sits under the strip's root.
  for (RectTransform* r : strip->layout->GetComponentsInChildren<RectTransform>())
    if (r->gameObject()->name() == "BoosterLabel") labels.push_back(r);
  ASSERT_EQ(labels.size(), 1u);  // stage 11 at position 7
  const auto* slot7 = RectTransform::Of(strip->levelsPointsFill[6]->transform()->parent()->gameObject());
  EXPECT_EQ(labels[0]->anchoredPosition(), slot7->anchoredPosition() + Vec2(0, 25));
}

TEST_F(UIManagerTest, StartShowsTheNicknameAndAStageStartLocksTheSettingsButton) {
  user->nickname = "Knifer";
  UIManager* manager = MakeManager();
  auto* field = Create("Name")->AddComponent<InputField>();
  manager->nameField = field;
  auto* settings = Create("Settings")->AddComponent<Button>();
  manager->settingsButton = settings;
  // Both references are assigned by now, so the start code can fill the field and subscribe the
  // button's lock.
  game.Step();
  EXPECT_EQ(field->text(), "Knifer");
  EXPECT_TRUE(settings->interactable);
  user->onGameRunned.Raise();
  EXPECT_FALSE(settings->interactable);
}

TEST_F(UIManagerTest, StartSubscribesThePauseScreenToApplicationPauses) {
  UIManager* manager = MakeManager();
  auto* home = MakeScreen<UIHome>("Home");
  manager->homeScreen = home;
  game.Step();
  user->gameIsRunning = true;
  game.engine().NotifyApplicationPause(true);
  EXPECT_TRUE(home->gameObject()->activeSelf());
  EXPECT_TRUE(user->gameIsPaused);
}

// Gives the manager one text for coins and one for rubies. The stored amounts, 50 and 3, differ so
// that a mix-up of the two would show.
class UIManagerMoneyTest : public ScreensTest {
 protected:
  UIManagerMoneyTest() {
    manager = MakeManager();
    coins = Create("Coins")->AddComponent<Text>();
    rubies = Create("Rubies")->AddComponent<Text>();
    manager->coinsText = coins;
    manager->rubiesText = rubies;
    user->moneys = 50;
    user->secondoryMoneys = 3;
  }
  // Every text the counter shows, frame by frame, until `seconds` have passed.
  std::vector<std::string> Watch(Text* text, double seconds) {
    // Begins with the text as it is at the call, so front() is the value before any frame has run.
    std::vector<std::string> shown{text->text};
    const double end = game.engine().time().unscaledTime() + seconds;
    // The small tolerance stops rounding in the summed frame times from adding one more frame.
    while (game.engine().time().unscaledTime() < end - 1e-9) {
      game.Step();
      if (shown.back() != text->text) shown.push_back(text->text);
    }
    return shown;
  }

  UIManager* manager = nullptr;
  Text* coins = nullptr;
  Text* rubies = nullptr;
};

TEST_F(UIManagerMoneyTest, AtOnceTakesTheAmountFromTheGameController) {
  // -1 asks for the amount held by the game controller, and the second flag chooses rubies over
  // coins.
  manager->UpdateMoneyText(false, false, -1, 1);
  manager->UpdateMoneyText(false, true, -1, 1);
  EXPECT_EQ(coins->text, "50");
  EXPECT_EQ(rubies->text, "3");
  EXPECT_EQ(manager->tempCoinsCount, 50);
  EXPECT_EQ(manager->tempRubyCount, 3);
  manager->UpdateMoneyText(false, false, 1234);
  EXPECT_EQ(coins->text, "1234");
}

TEST_F(UIManagerMoneyTest, CountingRunsFromTheLastShownAmountAndAnUnchangedOneDoesNothing) {
  manager->UpdateMoneyText(false, false, -1, 1);
  user->moneys = 80;
  manager->UpdateMoneyText(true, false, -1, 0.5f);
  // The target is stored at once while the text still shows 50. This is how a later call with 80
  // can be seen as no change.
  EXPECT_EQ(manager->tempCoinsCount, 80);
  std::vector<std::string> shown = Watch(coins, 0.6);
  ASSERT_GE(shown.size(), 10u);
  EXPECT_EQ(shown.front(), "50");
  EXPECT_EQ(shown.back(), "80");
  // Watch drops repeated texts, so a count that rests on a value for some frames still passes, but
  // one that steps back does not.
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_LT(std::stoi(shown[i - 1]), std::stoi(shown[i]));

  // A marker no counter would write. Both calls ask for the 80 already held, so it has to survive
  // the counted and the immediate form.
  coins->text = "untouched";
  manager->UpdateMoneyText(true, false, -1, 0.5f);
  manager->UpdateMoneyText(false, false, 80);
  game.RunSeconds(0.6);
  EXPECT_EQ(coins->text, "untouched");
}

TEST_F(UIManagerMoneyTest, ANewAmountOvertakesACountUnderWay) {
  manager->UpdateMoneyText(false, false, 0);
  manager->UpdateMoneyText(true, false, 1000, 2);
  game.RunSeconds(0.5);
  manager->UpdateMoneyText(true, false, 10, 0.2f);
  // The first count had 1.5 s left when it was overtaken. Waiting longer than that shows it does
  // not come back to write 1000.
  game.RunSeconds(2.5);
  EXPECT_EQ(coins->text, "10");
}

TEST_F(UIManagerMoneyTest, TheTextCounterShowsPrefixAndSuffixAndEndsOnItsTarget) {
  UIEffects::TextCounter(coins, 1, 60, 0.5f, "+", " coins");
  std::vector<std::string> shown = Watch(coins, 0.6);
  EXPECT_EQ(shown.front(), "+1 coins");
  EXPECT_EQ(shown.back(), "+60 coins");

  // Counting down works the same way, and without a prefix or suffix only the number is shown.
  UIEffects::TextCounter(coins, 50, 0, 0.3f);
  shown = Watch(coins, 0.4);
  EXPECT_EQ(shown.back(), "0");

  // With no duration the target is written within the call, so no step is needed before the check.
  UIEffects::TextCounter(coins, 5, 9, 0);
  EXPECT_EQ(coins->text, "9");
}

TEST_F(UIManagerMoneyTest, TheTextCounterStopsWhenItsTextIsDestroyed) {
  SceneObject* effects = Create("Effects");
  effects->AddComponent<UIEffects>();
  UIEffects::TextCounter(coins, 0, 100, 1);
  // Five frames into a count of one second, so the text is destroyed while the counter is still
  // writing to it.
  game.Step(5);
  game.scene().Destroy(coins->gameObject());
  manager->coinsText.Reset();
  game.RunSeconds(1.2);  // no crash, nothing left to write
  SUCCEED();
}

TEST_F(UIManagerTest, InputNameKeepsSixteenCharactersWithoutControlCharacters) {
  struct Case {
    std::string typed;
    std::string stored;
  };
  // The limit counts characters, not bytes: the 17 two-byte letters take 34 bytes and are cut to
  // 32, never through the middle of a letter. The literal before "D" is split because a hex escape
  // would otherwise take the D as another digit.
  const Case cases[] = {
      {"Ann", "Ann"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOP"},
      {"A\nB\tC\x7f" "D", "ABCD"},
      {"\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C"
       "\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C",
       "\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C"
       "\xC3\x9C\xC3\x9C\xC3\x9C"},  // 17 two-byte letters: 16 kept whole
      {"", "Ann"},                    // nothing left: the old name stays
      {"\x01\x02\n", "Ann"},
  };
  UIManager* manager = MakeManager();
  auto* field = Create("Name")->AddComponent<InputField>();
  manager->nameField = field;
  for (const Case& c : cases) {
    // Reset for each case, so that "Ann" after an empty input is the kept name and not a leftover
    // from the case before.
    user->nickname = "Ann";
    manager->InputName(c.typed);
    EXPECT_EQ(user->nickname, c.stored) << c.typed;
    EXPECT_EQ(field->text(), c.stored) << c.typed;
  }
}

TEST_F(UIManagerTest, RunTimerCountsDownFromTimePlusOneToOneThenCallsBack) {
  UIManager* manager = MakeManager();
  auto* timer = Create("Timer")->AddComponent<Text>();
  manager->timer = timer;
  manager->timerCanvas = Create("TimerCanvas")->AddComponent<CanvasGroup>();
  manager->timerCanvas->alpha = 0;
  std::vector<std::string> shown;
  int ends = 0;
  manager->RunTimer(3, [&] { ++ends; });
  // Read before the first frame: RunTimer(3) has already written 3 + 1 = 4.
  shown.push_back(timer->text);
  // Runs 240 frames, enough for the four numbers, the callback and the closing fade.
  for (int frame = 0; frame < 4 * 60; ++frame) {
    game.Step();
    if (shown.empty() || shown.back() != timer->text) shown.push_back(timer->text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1"}));
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(manager->timerCanvas->alpha, 0);  // faded in, then out again
}

TEST_F(UIManagerTest, FadeOnStartGoesFromBlackToClearAfterHalfASecond) {
  UIManager* manager = MakeManager();
  auto* fade = Create("BlackFade")->AddComponent<Image>();
  // Starts clear so that the black seen below can only come from FadeOnStart.
  fade->color = Color::clear;
  manager->cameraBlackFade = fade;
  manager->FadeOnStart();
  EXPECT_EQ(fade->color, Color::black);
  // Still inside the half second of full black; the next 0.3 s goes past the end of the fade.
  game.RunSeconds(0.45);
  EXPECT_EQ(fade->color.a, 1);
  game.RunSeconds(0.3);
  EXPECT_EQ(fade->color.a, 0);
}

TEST_F(UIManagerTest, RestartFadesToBlackInRealTimeThenRestartsTheGame) {
  UIManager* manager = MakeManager();
  auto* fade = Create("BlackFade")->AddComponent<Image>();
  fade->color = Color::clear;
  manager->cameraBlackFade = fade;
  user->moneys = 321;
  // With the world stopped, a fade tied to scaled time would never get to the restart.
  SetTimeScale(0);
  manager->Restart(0.3f);
  game.RunSeconds(0.4);
  EXPECT_GT(fade->color.a, 0);
  EXPECT_LT(fade->color.a, 1);
  // Nothing is saved while the fade is under way. The default of -1 keeps a missing key apart from
  // 321.
  EXPECT_NE(game.engine().prefs().GetInt("moneys", -1), 321);
  game.RunSeconds(0.15);
  EXPECT_EQ(game.engine().prefs().GetInt("moneys", -1), 321);  // the restart saved
  // The restart also undoes the frozen time scale set above.
  EXPECT_EQ(game.engine().time().timeScale(), 1);
}

TEST_F(UIManagerTest, ContinuousTapticPulsesOnceTheFixedStepsAddUpPastTheDelay) {
  MakeManager();
  int ticks = 0;
  // The sum goes 0.02, 0.04, 0.06 and only the third passes 0.05, which pulses and clears it. Nine
  // calls therefore give three pulses.
  for (int call = 1; call <= 9; ++call) UIManager::ContinuousTaptic(0.05f, [&] { ++ticks; }, 0.02f);
  EXPECT_EQ(ticks, 3);  // every third call: 0.06 > 0.05
  EXPECT_EQ(game.runtime().haptics().Count(HapticImpact::Light), 3u);
  UIManager::ContinuousTaptic(0.05f, nullptr, 0.02f);  // an absent callback is skipped
  // The sum is static and was cleared by the ninth call, so this tenth one leaves a single step in
  // it.
  EXPECT_FLOAT_EQ(UIManager::currentTime, 0.02f);
}

}  // namespace
}  // namespace kp::test

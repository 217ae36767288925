/*
 * Sets up a leagues strip in the test scene and checks what InitializeUI, ProgressTo and
 * ShowLabelAt leave on its points, keys, captions and fields. Stage indices count from 0 across
 * the leagues, positions inside a league count from 1, and position n is levelsPointsFill[n - 1].
 * InitializeUI lays out the league first, and ProgressTo or ShowLabelAt then work on that state.
 * Animated values are read between RunSeconds calls, so the order of steps and checks matters.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "UILeaguesProgressTestStrip.h"
#include "UIScreenTestScene.h"
#include "platform/tween/TweenManager.h"

namespace kp::test {
namespace {

class UILeaguesProgressTest : public ScreensTest {
 protected:
  // The base class is built first, so its game scene already exists here. The scene owns the strip
  // and the pointer only borrows it.
  UILeaguesProgressTest() : strip(MakeStrip(game.scene())) {}

  // Counts the slots, the parents of the points, because a league shorter than the row switches
  // off whole slots.
  int ActiveSlots() const {
    int active = 0;
    for (const Handle<Image>& point : strip->levelsPointsFill)
      if (point->transform()->parent()->gameObject()->activeSelf()) ++active;
    return active;
  }
  // A key counts as shown only at exactly full scale, so a pop still under way reads as hidden.
  bool KeyShown(int k) const { return strip->keysDone[k]->transform()->localScale() == Vec3::one; }
  static std::vector<int> Range(int first, int count) {
    std::vector<int> v(count);
    std::iota(v.begin(), v.end(), first);
    return v;
  }

  UILeaguesProgress* strip;
};

TEST_F(UILeaguesProgressTest, LeagueAndPositionOfAStageWithTheLastSizeRepeatingAndPicturesWrapping) {
  struct Case {
    int currentLevel;
    int league;
    int level;
    int first;  // the league's first stage index
    int size;
    int loops;
    const char* picture;  // of this league
    const char* next;
  };
  // Stage 44 comes after leagues of 10 and 15, so its league starts at 25 and its position is 44 -
  // 25 + 1 = 20. Stage 60 is past all 45 listed stages; the last size, 20, repeats from 45, giving
  // position 16.
  const Case cases[] = {
      {0, 0, 1, 0, 10, 0, "league0", "league1"},
      {9, 0, 10, 0, 10, 0, "league0", "league1"},
      {10, 1, 1, 10, 15, 0, "league1", "league2"},
      {44, 2, 20, 25, 20, 0, "league2", "league0"},
      {60, 0, 16, 45, 20, 1, "league0", "league1"},  // league 3 wraps round 3 pictures
  };
  // One strip serves all cases, so slots switched off for the league of ten must come back for the
  // longer ones.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.currentLevel);
    strip->InitializeUI(c.currentLevel);
    EXPECT_EQ(strip->league, c.league);
    EXPECT_EQ(strip->level, c.level);
    EXPECT_EQ(strip->loops, c.loops);
    EXPECT_EQ(strip->LevelNumbersInCurrentLeague, Range(c.first, c.size));
    EXPECT_EQ(ActiveSlots(), c.size);
    EXPECT_EQ(strip->GetLevelInLeague(c.currentLevel), c.level);
    EXPECT_EQ(strip->currentSkin->sprite->name, c.picture);
    EXPECT_EQ(strip->nextSkin->sprite->name, c.next);
  }
}

TEST_F(UILeaguesProgressTest, GetLevelInLeagueChangesNothing) {
  strip->InitializeUI(3);
  EXPECT_EQ(strip->GetLevelInLeague(60), 16);
  EXPECT_EQ(strip->league, 0);
  // Stage 60 wraps to league 0 as well, so the level, 4 and not 16, is what proves the lookup
  // stored nothing.
  EXPECT_EQ(strip->level, 4);
}

TEST_F(UILeaguesProgressTest, DonePointsAreWhiteTheCurrentOnePulsesAndTheRestAreClear) {
  strip->InitializeUI(12);  // league 1, level 3
  for (int p = 0; p < 2; ++p) EXPECT_EQ(strip->levelsPointsFill[p]->color, Color::white) << p;
  // The league has 15 stages, so this also covers the unused points from index 15 on.
  for (int p = 3; p < 20; ++p) EXPECT_EQ(strip->levelsPointsFill[p]->color.a, 0) << p;
  Image* current = strip->levelsPointsFill[2].get();
  EXPECT_EQ(strip->currentLevelImage.get(), current);
  EXPECT_EQ(current->sprite, strip->currentSprite);
  // Read before any frame has run: the pulse starts from exactly half alpha.
  EXPECT_EQ(current->color.a, 0.5f);
  game.RunSeconds(0.15);
  EXPECT_GT(current->color.a, 0.5f);
  EXPECT_GT(current->transform()->parent()->localScale().x, 1);
  // The caption counts stages over all leagues, 12 + 1, and not the position 3 in this one.
  EXPECT_EQ(strip->levelText->text, "LEVEL 13");
  EXPECT_TRUE(strip->levelText->gameObject()->activeSelf());
  EXPECT_FALSE(strip->bossLevelText->gameObject()->activeSelf());

  // A second initialisation settles the old current point and reads the prefix once.
  strip->InitializeUI(13);
  EXPECT_EQ(current->sprite, strip->completeSprite);
  EXPECT_EQ(current->transform()->parent()->localScale(), Vec3::one);
  // A pulse left running would go on writing the colour and scale of a point that is already done.
  EXPECT_FALSE(game.engine().tweens().IsTweening(current));
  EXPECT_EQ(strip->levelText->text, "LEVEL 14");
}

TEST_F(UILeaguesProgressTest, TheTenthPositionShowsTheBossCaption) {
  strip->InitializeUI(9);
  EXPECT_FALSE(strip->levelText->gameObject()->activeSelf());
  EXPECT_TRUE(strip->bossLevelText->gameObject()->activeSelf());
  // Position 15 is the last of its league, yet it gets the plain caption: the tenth position
  // decides, not the end of the league.
  strip->InitializeUI(24);  // league 1, level 15
  EXPECT_TRUE(strip->levelText->gameObject()->activeSelf());
  EXPECT_FALSE(strip->bossLevelText->gameObject()->activeSelf());
}

TEST_F(UILeaguesProgressTest, KeyMarksShowOnceFiveTenAndFourteenStagesOfTheLeagueAreDone) {
  struct Case {
    int currentLevel;
    int level;
    bool keys[3];
  };
  // The stages done are one fewer than the level, so level 6 means five done and the first key.
  // The cases stand on both sides of each threshold: 5 and 6, 10 and 11, 14 and 15.
  const Case cases[] = {
      {14, 5, {false, false, false}}, {15, 6, {true, false, false}}, {19, 10, {true, false, false}},
      {20, 11, {true, true, false}},  {23, 14, {true, true, false}}, {24, 15, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.currentLevel);
    strip->InitializeUI(c.currentLevel);
    ASSERT_EQ(strip->level, c.level);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(KeyShown(k), c.keys[k]) << k;
  }
}

TEST_F(UILeaguesProgressTest, ProgressToCompletesThePointPopsItsKeyAndMovesThePulseAfterARealSecond) {
  strip->InitializeUI(4);  // level 5: completing it earns the first key
  Image* done = strip->levelsPointsFill[4].get();
  Image* next = strip->levelsPointsFill[5].get();
  game.RunSeconds(0.1);
  SetTimeScale(0);
  strip->ProgressTo();
  // No frame has run since ProgressTo, so these are its immediate effects: the sprite is swapped,
  // the point is clear again and its slot is back at rest scale.
  EXPECT_EQ(done->sprite, strip->completeSprite);
  EXPECT_EQ(done->color.a, 0);
  EXPECT_EQ(done->transform()->parent()->localScale(), Vec3::one);
  SetTimeScale(1);
  // Stops short of the one second wait; the 0.3 s further down crosses it.
  game.RunSeconds(0.9);
  EXPECT_EQ(done->color.a, 1);
  EXPECT_TRUE(KeyShown(0));
  EXPECT_EQ(strip->currentLevelImage.get(), done);  // the pulse moves after one second
  game.RunSeconds(0.3);
  EXPECT_EQ(strip->currentLevelImage.get(), next);
  EXPECT_EQ(next->sprite, strip->currentSprite);
  EXPECT_TRUE(game.engine().tweens().IsTweening(next));
}

TEST_F(UILeaguesProgressTest, ProgressToOnTheLastPointOfTheLeagueMovesNothing) {
  strip->InitializeUI(9);
  strip->ProgressTo();
  game.RunSeconds(1.5);
  EXPECT_EQ(strip->currentLevelImage.get(), strip->levelsPointsFill[9].get());
  // Index 10 exists in the row of twenty but lies outside this league of ten, so the pulse must
  // not reach it.
  EXPECT_FALSE(game.engine().tweens().IsTweening(strip->levelsPointsFill[10].get()));
}

TEST_F(UILeaguesProgressTest, ShowLabelAtPutsACopyAboveThePointAndRefusesMissingOnes) {
  strip->InitializeUI(0);
  // The first argument picks the label template, the second is a position from 1, so 3 means
  // levelsPointsFill[2].
  RectTransform* label = strip->ShowLabelAt(0, 3);
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->gameObject()->activeSelf());
  EXPECT_FALSE(strip->labels[0]->gameObject()->activeSelf());  // the template stays
  const auto* slot = RectTransform::Of(strip->levelsPointsFill[2]->transform()->parent()->gameObject());
  EXPECT_EQ(label->transform()->parent(), slot->transform()->parent());
  game.Step();  // the row's layout leaves the label where it was put
  EXPECT_EQ(label->anchoredPosition(), slot->anchoredPosition() + Vec2(0, 25));
  EXPECT_GT(slot->anchoredPosition().x, 40);  // the row did place the slots

  // There is one template, so index 1 is missing; positions 0 and 21 fall outside the twenty
  // points. Each refusal logs one warning, hence the count of three.
  EXPECT_EQ(strip->ShowLabelAt(1, 3), nullptr);
  EXPECT_EQ(strip->ShowLabelAt(0, 0), nullptr);
  EXPECT_EQ(strip->ShowLabelAt(0, 21), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"label"}), 3u);
}

TEST(UILeaguesProgressLocate, BadSizeTablesStillGiveAPlace) {
  EXPECT_EQ(UILeaguesProgress::Locate({}, 25).level, 6);  // leagues of ten
  EXPECT_EQ(UILeaguesProgress::Locate({}, 25).league, 2);
  // League 0 takes stages 0 to 2, then leagues of one stage follow: 3 is league 1, 4 is league 2
  // and 5 is league 3 at position 1.
  EXPECT_EQ(UILeaguesProgress::Locate({3, 0}, 5).league, 3);  // a size 0 counts as 1
  EXPECT_EQ(UILeaguesProgress::Locate({3, 0}, 5).level, 1);
  EXPECT_EQ(UILeaguesProgress::Locate({10}, -4).level, 1);
}

TEST_F(UILeaguesProgressTest, WithoutPicturesTheLeagueDoesNotWrap) {
  // Must come before InitializeUI, which wraps by the number of pictures. With none, stage 60
  // keeps its plain league 3.
  strip->stageSkins.clear();
  strip->InitializeUI(60);
  EXPECT_EQ(strip->league, 3);
  EXPECT_EQ(strip->loops, 0);
}

}  // namespace
}  // namespace kp::test

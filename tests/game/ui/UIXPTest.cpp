/*
 * Drives the experience bar of UIXP: Initialize sets rank and points, SetXP adds points over many
 * frames after a delay, and onLevelUP reports the rank and the bar's points. The fixture builds
 * the slider and its texts by hand and keeps each report in ups, so a test can count them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UIScreenTestScene.h"
#include "platform/services/DesktopHaptics.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/UIXP.h"

namespace kp::test {
namespace {

class UIXPTest : public ScreensTest {
 protected:
  UIXPTest() {
    SceneObject* bar = Create("XP");
    xp = bar->AddComponent<UIXP>();
    xp->slider = Create("Slider", bar->transform())->AddComponent<Slider>();
    xp->currentLevelText = Create("Rank", bar->transform())->AddComponent<Text>();
    xp->nextLevelText = Create("Next", bar->transform())->AddComponent<Text>();
    xp->rankXPText = Create("Points", bar->transform())->AddComponent<Text>();
    xp->onLevelUP.Add([this](int rank, float rest) { ups.push_back({rank, rest}); });
  }
  struct Up {
    int rank;
    float rest;
  };
  UIXP* xp = nullptr;
  std::vector<Up> ups;
};

TEST_F(UIXPTest, InitializeShowsTheRankAndItsRequirement) {
  xp->Initialize(250.7f, 2);
  EXPECT_EQ(xp->currentLevelText->text, "2");
  EXPECT_EQ(xp->nextLevelText->text, "3");
  EXPECT_EQ(xp->slider->maxValue, 1100);
  EXPECT_FLOAT_EQ(xp->slider->value(), 250.7f);
  EXPECT_EQ(xp->rankXPText->text, "251/1100");
  // The requirements seen in these tests, 500 at rank 0, 1100 at 2 and 1400 at 3, rise by 300 a
  // rank. At that rate rank 20 would need 6500, so the cap applies.
  EXPECT_EQ(UIXP::Requirement(20), 5000);  // capped
}

TEST_F(UIXPTest, PointsPastTheRequirementGainARankAndTheOvershootOfThatFrameIsLost) {
  xp->Initialize(0, 2);
  xp->SetXP(1200, 0.5f);
  game.RunSeconds(0.5);
  EXPECT_EQ(xp->slider->value(), 0);  // still waiting
  game.RunSeconds(1.3);
  EXPECT_EQ(xp->currentRank, 3);
  EXPECT_EQ(xp->currentLevelText->text, "3");
  EXPECT_EQ(xp->slider->maxValue, 1400);
  // 1200 points less the 1100 that rank 2 needs leave 100, minus whatever the crossing frame added
  // past 1100; the margin of 20 allows for that loss.
  EXPECT_NEAR(xp->slider->value(), 100, 20);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].rank, 3);
  EXPECT_FLOAT_EQ(ups[0].rest, xp->slider->value());
  EXPECT_EQ(game.runtime().haptics().Count(HapticImpact::Medium), 1u);
  EXPECT_GE(game.runtime().haptics().Count(HapticImpact::Light), 8u);
}

TEST_F(UIXPTest, AFillWithinTheRankAddsEveryPoint) {
  xp->Initialize(100, 0);
  xp->SetXP(300, 0);
  game.RunSeconds(1.3);
  EXPECT_EQ(xp->currentRank, 0);
  EXPECT_NEAR(xp->slider->value(), 400, 0.01f);
  EXPECT_EQ(xp->rankXPText->text, "400/500");
  // One report comes even though 400 is below 500 and no rank is gained.
  ASSERT_EQ(ups.size(), 1u);
}

}  // namespace
}  // namespace kp::test

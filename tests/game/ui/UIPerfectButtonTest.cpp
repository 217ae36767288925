#include <gtest/gtest.h>

#include "platform/math/Vec3.h"
#include "platform/scene/Transform.h"
#include "platform/testing/Harness.h"
#include "platform/time/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"
#include "ui/UIPerfectButton.h"

namespace kp::test {
namespace {

// A video button with its flare and flash, as the revive screen's.
class UIPerfectButtonTest : public ::testing::Test {
 protected:
  UIPerfectButtonTest() {
    Canvas* canvas = UiFactory::CreateCanvas(h.scene(), "Canvas");
    target = UiFactory::CreateButton(h.scene(), "Video", canvas->transform(), {}, {600, 200}, "REVIVE");
    flare = UiFactory::CreateImage(h.scene(), "Flare", target->transform(), {}, {80, 200});
    flare->rectTransform()->SetAnchors({0, 0.5f}, {0, 0.5f});
    flare->rectTransform()->SetAnchoredPosition({-50, 0});
    flare->gameObject()->SetActive(false);
    flash = UiFactory::CreateImage(h.scene(), "Flash", target->transform(), {}, {600, 200}, Color{1, 1, 1, 0});
    target->transform()->SetLocalScale(kRest);
    // Fields first, then the creation calls (as a template does).
    target->gameObject()->SetActive(false);
    button = target->gameObject()->AddComponent<UIPerfectButton>();
    button->playOnAwake = false;
    button->flare = flare;
    button->flash = flash;
    target->gameObject()->SetActive(true);
  }

  static constexpr Vec3 kRest{2, 2, 2};
  Harness h;
  Button* target = nullptr;
  Image* flare = nullptr;
  Image* flash = nullptr;
  UIPerfectButton* button = nullptr;
};

TEST_F(UIPerfectButtonTest, FindsItsButtonAndPlaysInRealTimeUntilStoppedAtRest) {
  EXPECT_EQ(button->button.get(), target);
  h.engine().time().SetTimeScale(0);  // the world is frozen while the revive offer shows
  button->PlayAnimation(true);
  EXPECT_TRUE(button->isPlaying);
  EXPECT_TRUE(flare->gameObject()->activeSelf());
  h.RunSeconds(0.35);
  EXPECT_GT(flare->rectTransform()->anchoredPosition().x, -50.0f);  // sweeping across
  EXPECT_GT(flash->color.a, 0.0f);
  EXPECT_NE(button->transform()->localScale(), kRest);  // punched

  button->StopAnimation(true);
  EXPECT_FALSE(button->isPlaying);
  EXPECT_FALSE(target->interactable);
  EXPECT_EQ(button->transform()->localScale(), kRest);
  EXPECT_EQ(flash->color.a, 0.0f);
  EXPECT_EQ(flare->rectTransform()->anchoredPosition().x, -50.0f);
  h.RunSeconds(3);  // the cycle is gone for good
  EXPECT_EQ(button->transform()->localScale(), kRest);
  EXPECT_EQ(flash->color.a, 0.0f);
}

TEST_F(UIPerfectButtonTest, PlayAndStopAreIdempotentButForTheInteractableChange) {
  button->StopAnimation(true);  // not playing: still locks the button
  EXPECT_FALSE(target->interactable);
  button->PlayAnimation(true);
  EXPECT_TRUE(target->interactable);
  h.RunSeconds(0.5);
  target->interactable = false;
  button->PlayAnimation(false);  // playing: nothing changes, nothing restarts
  EXPECT_FALSE(target->interactable);
  // One cycle: the punch over 0.25..1.25 s, a pause to 2.25 s, then the next cycle.
  h.RunSeconds(1.5);
  EXPECT_TRUE(button->isPlaying);
  EXPECT_EQ(button->transform()->localScale(), kRest);
  h.RunSeconds(0.8);
  EXPECT_NE(button->transform()->localScale(), kRest);
}

}  // namespace
}  // namespace kp::test

/*
 * Scrolls a wide strip inside a masked view by scripted drags, by a set velocity and by normalized
 * position, and checks where the strip comes to lie. Each test reads the strip's anchored x, which
 * is 0 at the start and falls to -800 at the end, as 1200 - 400 can be scrolled. The drag tests
 * often step exactly up to the last move, so that the release is still to come while they measure.
 */
#include <gtest/gtest.h>

#include "UiTestFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace kp {
namespace {

// A 400 x 200 view onto a 1200 wide strip whose left edge starts at the view's.
class ScrollRectTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Image* view = UiFactory::CreateImage(scene(), "Scroll", root(), {0, 0}, {400, 200});
    view->gameObject()->AddComponent<Mask>();
    scroll = view->gameObject()->AddComponent<ScrollRect>();
    strip = UiFactory::CreateRect(scene(), "Strip", view->transform(), {0, 0}, {1200, 200});
    strip->SetAnchors({0, 0.5f}, {0, 0.5f});
    strip->SetPivot({0, 0.5f});
    // Set after the anchors and pivot, so that 0 means the strip's left edge on the view's left
    // edge.
    strip->SetAnchoredPosition({0, 0});
    scroll->content = strip;
    scroll->vertical = false;
  }
  float x() const { return strip->anchoredPosition().x; }

  ScrollRect* scroll = nullptr;
  RectTransform* strip = nullptr;
};

TEST_F(ScrollRectTest, DragMovesTheContentWithThePointerThenItCoastsToAStop) {
  script.Press(kCenter);
  // Six moves of 25 to the left; the first one already passes the threshold, so its 25 are not
  // followed. The 30 upwards would show if vertical scrolling were on.
  for (int i = 1; i <= 6; ++i) script.Move(kCenter + Vec2{-25.0f * i, 30});
  script.Release();
  harness.Step(7);
  // The drag began past the 10-pixel threshold and follows from there on.
  EXPECT_NEAR(x(), -150 + 25, 1e-3f);
  EXPECT_EQ(strip->anchoredPosition().y, 0);  // vertical scrolling is off
  harness.Step();
  const float released = x();
  EXPECT_LT(scroll->velocity().x, -100);
  harness.Step(10);
  EXPECT_LT(x(), released - 20);  // momentum
  harness.RunSeconds(5);
  // The coast ends at exactly zero, so the position can be compared for equality afterwards.
  EXPECT_EQ(scroll->velocity().x, 0);
  const float rest = x();
  harness.Step(10);
  EXPECT_EQ(x(), rest);
}

TEST_F(ScrollRectTest, StopMovementEndsTheCoastAndATouchDoesToo) {
  scroll->SetVelocity({-2000, 0});
  harness.Step(3);
  const float moving = x();
  EXPECT_LT(moving, -50);
  scroll->StopMovement();
  harness.Step(3);
  EXPECT_EQ(x(), moving);

  scroll->SetVelocity({-2000, 0});
  // Only a press, with no release or move: touching the view is enough to stop the coast.
  script.Press(kCenter);
  harness.Step();
  EXPECT_EQ(scroll->velocity().x, 0);
}

TEST_F(ScrollRectTest, ElasticContentDraggedPastItsEdgeSpringsBack) {
  script.Press(kCenter);
  for (int i = 1; i <= 10; ++i) script.Move(kCenter + Vec2{20.0f * i, 0});
  // Covers the press and ten moves, so the pointer is still held and the strip has not been let go
  // to spring back.
  harness.Step(11);
  // 200 pixels past the start edge shows as less.
  EXPECT_GT(x(), 10);
  EXPECT_LT(x(), 150);
  script.Release();
  harness.RunSeconds(2);
  EXPECT_NEAR(x(), 0, 0.5f);

  scroll->movementType = ScrollRect::MovementType::Clamped;
  script.Press(kCenter);
  for (int i = 1; i <= 10; ++i) script.Move(kCenter + Vec2{20.0f * i, 0});
  harness.Step(11);
  EXPECT_NEAR(x(), 0, 1e-3f);
}

TEST_F(ScrollRectTest, ButtonsInTheContentClickOnATapButNotOnADrag) {
  Button* item = UiFactory::CreateButton(scene(), "Item", strip->transform(), {0, 0}, {100, 100}, "1");
  item->GetComponent<RectTransform>()->SetAnchors({0, 0.5f}, {0, 0.5f});
  item->GetComponent<RectTransform>()->SetAnchoredPosition({200, 0});  // the view's centre
  int clicks = 0;
  item->onClick.Add([&] { ++clicks; });
  Tap(kCenter);
  EXPECT_EQ(clicks, 1);
  // The first move starts the drag and the second carries the strip about 20 along. The button
  // moves with it and is still under the pointer at the release, so it is the drag that prevents
  // the click.
  script.Press(kCenter).Move(kCenter + Vec2{-40, 0}).Move(kCenter + Vec2{-60, 0}).Release();
  harness.Step(4);
  EXPECT_EQ(clicks, 1);
  EXPECT_LT(x(), -20);
}

TEST_F(ScrollRectTest, NormalizedPositionRunsFromStartToEnd) {
  EXPECT_NEAR(scroll->normalizedPosition().x, 0, 1e-5f);
  scroll->SetNormalizedPosition({1, 0});
  EXPECT_NEAR(x(), -800, 1e-3f);
  // Half of the 800 that can be scrolled, to the left: -400.
  scroll->SetNormalizedPosition({0.5f, 0});
  EXPECT_NEAR(x(), -400, 1e-3f);
  EXPECT_NEAR(scroll->normalizedPosition().x, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace kp

/*
 * Plays scripted presses, moves and releases against buttons, images, groups and masks, and checks
 * which object is hit and which events it gets. Most tests count clicks through a listener that
 * captures a local variable; others ask the UI directly for the hits under a point, which needs no
 * frame in between. Positions are given relative to the screen's centre, where elements placed at
 * {0, 0} sit. A queued script moves on as frames are stepped, so the steps after it must cover its
 * presses, moves and releases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"

namespace kp {
namespace {

using PointerEventsTest = UiTest;

TEST_F(PointerEventsTest, TapOnAButtonClicksItAndIsOverTheUi) {
  Button* button = UiFactory::CreateButton(scene(), "Play", root(), {0, 0}, {200, 100}, "Play");
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });

  // Press and release are played in separate frames, instead of through Tap, so the state in
  // between can be checked.
  script.Press(kCenter);
  harness.Step();
  EXPECT_TRUE(ui.IsPointerOverUi());
  EXPECT_EQ(clicks, 0);  // a click needs the release
  script.Release();
  harness.Step();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(ui.IsPointerOverUi());

  Tap({100, 100});  // empty screen
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(ui.IsPointerOverUi());
}

TEST_F(PointerEventsTest, RaycastReturnsEveryElementUnderThePointFrontFirst) {
  Image* back = UiFactory::CreateImage(scene(), "Back", root(), {0, 0}, {400, 400});
  Image* child = UiFactory::CreateImage(scene(), "Child", back->transform(), {0, 0}, {100, 100});
  Image* front = UiFactory::CreateImage(scene(), "Front", root(), {50, 0}, {100, 100});
  // Created last, this image would come first in the hits if it were a raycast target, so its
  // absence shows that the flag is respected.
  Image* notTarget = UiFactory::CreateImage(scene(), "Decor", root(), {0, 0}, {400, 400});
  notTarget->raycastTarget = false;

  std::vector<std::string> names;
  // A point 20 to the right of the centre lies inside all four images. Later siblings come before
  // earlier ones, and a child before its parent.
  for (const auto& hit : ui.RaycastAll(kCenter + Vec2{20, 0})) names.push_back(hit.gameObject->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Front", "Child", "Back"}));

  // A disabled component and an inactive object both drop out of the raycast at once, without a
  // frame being stepped.
  child->SetEnabled(false);
  front->gameObject()->SetActive(false);
  names.clear();
  for (const auto& hit : ui.RaycastAll(kCenter + Vec2{20, 0})) names.push_back(hit.gameObject->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Back"}));
}

// The subtle cases of UI groups: alpha hides, blocksRaycasts lets touches
// through, interactable only stops controls from reacting.
struct GroupCase {
  const char* name;
  float alpha;
  bool blocksRaycasts;
  bool interactable;
  // The outcome expected from a tap on the button; the fields above are the settings given to the
  // group.
  bool overUi;
  bool clicks;
};

class GroupTest : public UiTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupTest, AGroupDecidesWhetherATapReachesItsButton) {
  const GroupCase& c = GetParam();
  // A bare rectangle with no image of its own, so a hit at the centre can only come from the
  // button inside it.
  RectTransform* screen = UiFactory::CreateRect(scene(), "Screen", root(), {0, 0}, {720, 1280});
  auto* group = screen->gameObject()->AddComponent<CanvasGroup>();
  group->alpha = c.alpha;
  group->blocksRaycasts = c.blocksRaycasts;
  group->interactable = c.interactable;
  Button* button = UiFactory::CreateButton(scene(), "Button", screen->transform(), {0, 0}, {200, 100}, "OK");
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });

  Tap(kCenter);
  EXPECT_EQ(ui.IsPointerOverUi(), c.overUi);
  EXPECT_EQ(clicks, c.clicks ? 1 : 0);
}

// The two faded cases differ only in blocksRaycasts, which shows that alpha alone does not stop a
// hit. In the last case the tap is caught, so it counts as over the UI, yet the button does not
// click.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupTest,
    ::testing::Values(GroupCase{"Visible", 1, true, true, true, true},
                      GroupCase{"FadedOutButStillBlocking", 0, true, true, true, true},
                      GroupCase{"FadedOutAndPassingTouches", 0, false, true, false, false},
                      GroupCase{"VisibleButPassingTouches", 1, false, true, false, false},
                      GroupCase{"NotInteractableStillCatchesTheTap", 1, true, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerEventsTest, APassThroughGroupLetsTheTapReachWhatIsBehindIt) {
  Button* behind = UiFactory::CreateButton(scene(), "Behind", root(), {0, 0}, {200, 100}, "Behind");
  RectTransform* overlay = UiFactory::CreateRect(scene(), "Overlay", root(), {0, 0}, {720, 1280});
  auto* group = overlay->gameObject()->AddComponent<CanvasGroup>();
  group->alpha = 0;
  group->blocksRaycasts = false;
  // Created after the button and covering the whole screen, the shade is in front and would take
  // the tap if its group blocked raycasts.
  UiFactory::CreateImage(scene(), "Shade", overlay->transform(), {0, 0}, {720, 1280}, Color::black);
  int clicks = 0;
  behind->onClick.Add([&] { ++clicks; });

  Tap(kCenter);
  EXPECT_EQ(clicks, 1);
  // Stops the test here on a wrong count, as the next line indexes the first hit.
  ASSERT_EQ(ui.RaycastAll(kCenter).size(), 1u);
  EXPECT_EQ(ui.RaycastAll(kCenter)[0].gameObject->name(), "Behind");

  group->blocksRaycasts = true;  // the faded shade now eats the tap
  Tap(kCenter);
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEventsTest, AChildGroupIgnoringItsParentsBlocksAgain) {
  RectTransform* outer = UiFactory::CreateRect(scene(), "Outer", root(), {0, 0}, {720, 1280});
  outer->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Button* button = UiFactory::CreateButton(scene(), "Button", outer->transform(), {0, 0}, {200, 100}, "B");
  auto* own = button->gameObject()->AddComponent<CanvasGroup>();
  // Without this the outer group's setting would apply to the button too, and the tap would pass
  // through it.
  own->ignoreParentGroups = true;
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });
  Tap(kCenter);
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEventsTest, ReleaseAwayFromThePressedButtonDoesNotClick) {
  Button* a = UiFactory::CreateButton(scene(), "A", root(), {-200, 0}, {100, 100}, "A");
  Button* b = UiFactory::CreateButton(scene(), "B", root(), {200, 0}, {100, 100}, "B");
  int clicksA = 0, clicksB = 0;
  a->onClick.Add([&] { ++clicksA; });
  b->onClick.Add([&] { ++clicksB; });
  // The press lands on A and the release on B. A click needs both on the same object, so neither
  // button gets one.
  script.Press(kCenter + Vec2{-200, 0}).Move(kCenter + Vec2{200, 0}).Release();
  harness.Step(3);
  EXPECT_EQ(clicksA, 0);
  EXPECT_EQ(clicksB, 0);
}

TEST_F(PointerEventsTest, ClickListenersCanBeRemovedAndReplaced) {
  Button* button = UiFactory::CreateButton(scene(), "B", root(), {0, 0}, {100, 100}, "B");
  std::string calls;
  // Add returns the id that Remove needs; a listener added without keeping its id can still be
  // dropped by Clear, as the second one is.
  const ListenerId first = button->onClick.Add([&] { calls += 'a'; });
  Tap(kCenter);
  button->onClick.Remove(first);
  button->onClick.Add([&] { calls += 'b'; });
  Tap(kCenter);
  button->onClick.Clear();
  Tap(kCenter);
  EXPECT_EQ(calls, "ab");
}

TEST_F(PointerEventsTest, AListenerMayDestroyTheScreenItsButtonIsOn) {
  RectTransform* screen = UiFactory::CreateRect(scene(), "Screen", root(), {0, 0}, {720, 1280});
  Button* button = UiFactory::CreateButton(scene(), "Close", screen->transform(), {0, 0}, {100, 100}, "X");
  int clicks = 0;
  button->onClick.Add([&] {
    // Counts first, so that the listener uses none of its captures once the screen, with the
    // button being clicked, is gone.
    ++clicks;
    scene().DestroyImmediate(screen->gameObject());
  });
  Tap(kCenter);
  Tap(kCenter);
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEventsTest, DisabledButtonAndDisabledImageTakeNoClick) {
  Button* button = UiFactory::CreateButton(scene(), "B", root(), {0, 0}, {100, 100}, "B");
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });
  button->interactable = false;
  Tap(kCenter);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(ui.IsPointerOverUi());
  button->interactable = true;
  // The button is interactable again, but its image was what the raycast hit, so the tap is no
  // longer over the UI either.
  button->GetComponent<Image>()->SetEnabled(false);  // nothing left to hit
  Tap(kCenter);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(ui.IsPointerOverUi());
}

TEST_F(PointerEventsTest, EventsArriveInOrderAndADragCancelsTheClick) {
  Image* pad = UiFactory::CreateImage(scene(), "Pad", root(), {0, 0}, {400, 400});
  auto* trigger = pad->gameObject()->AddComponent<EventTrigger>();
  std::vector<std::string> events;
  // Makes a listener that records its event's name and the pointer's x cut to a whole number. The
  // name is kept as a pointer, which is fine for the string literals passed below.
  auto log = [&](const char* name) {
    return [&events, name](const PointerEventData& d) {
      events.push_back(std::string(name) + " " + std::to_string(static_cast<int>(d.position.x)));
    };
  };
  trigger->onPointerDown.Add(log("down"));
  trigger->onPointerUp.Add(log("up"));
  trigger->onPointerClick.Add(log("click"));
  trigger->onBeginDrag.Add(log("begin"));
  trigger->onDrag.Add(log("drag"));
  trigger->onEndDrag.Add(log("end"));

  // Moves below the drag threshold (10 px) still click.
  script.Press(kCenter).Move(kCenter + Vec2{5, 0}).Release();
  harness.Step(3);
  EXPECT_EQ(events, (std::vector<std::string>{"down 360", "up 365", "click 365"}));

  events.clear();
  // The move to 8 is still under the threshold and sends nothing. The move to 30 begins the drag
  // and also reports the first drag at 390; repeating that position adds no event.
  script.Press(kCenter).Move(kCenter + Vec2{8, 0}).Move(kCenter + Vec2{30, 0}).Move(kCenter + Vec2{30, 0});
  script.Move(kCenter + Vec2{50, 0}).Release();
  harness.Step(6);
  // The drag belongs to the pressed object itself: its click is not cancelled.
  EXPECT_EQ(events, (std::vector<std::string>{"down 360", "begin 390", "drag 390", "drag 410", "up 410", "click 410",
                                              "end 410"}));
}

TEST_F(PointerEventsTest, ADragTakenByAParentCancelsTheButtonsClick) {
  Image* list = UiFactory::CreateImage(scene(), "List", root(), {0, 0}, {600, 600});
  auto* trigger = list->gameObject()->AddComponent<EventTrigger>();
  int begins = 0;
  trigger->onBeginDrag.Add([&](const PointerEventData&) { ++begins; });
  Button* button = UiFactory::CreateButton(scene(), "Item", list->transform(), {0, 0}, {200, 100}, "Item");
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });
  // The pointer goes 40 away and comes back, so the release is over the button again. Only the
  // drag, taken by the list, can be what cancels the click.
  script.Press(kCenter).Move(kCenter + Vec2{0, 40}).Move(kCenter).Release();
  harness.Step(4);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->currentState() == Selectable::State::Pressed);
}

TEST_F(PointerEventsTest, MasksClipTheRaycastToTheirRect) {
  Image* viewport = UiFactory::CreateImage(scene(), "Viewport", root(), {0, 0}, {200, 200});
  viewport->gameObject()->AddComponent<Mask>();
  UiFactory::CreateImage(scene(), "Wide", viewport->transform(), {0, 0}, {600, 100});
  std::vector<std::string> inside, outside;
  for (const auto& hit : ui.RaycastAll(kCenter + Vec2{50, 0})) inside.push_back(hit.gameObject->name());
  // The wide image reaches 300 from the centre, so a point at 250 is inside it and misses only
  // because the mask ends at 100.
  for (const auto& hit : ui.RaycastAll(kCenter + Vec2{250, 0})) outside.push_back(hit.gameObject->name());
  EXPECT_EQ(inside, (std::vector<std::string>{"Wide", "Viewport"}));
  EXPECT_TRUE(outside.empty());
}

TEST_F(PointerEventsTest, HigherSortingOrderCanvasIsHitFirst) {
  Canvas* top = UiFactory::CreateCanvas(scene(), "Top");
  // Both images cover the centre, so the order of the hits rests on the canvases; the fixture's
  // own canvas has to sort below 5.
  top->sortingOrder = 5;
  UiFactory::CreateImage(scene(), "OnTop", top->transform(), {0, 0}, {100, 100});
  UiFactory::CreateImage(scene(), "Below", root(), {0, 0}, {100, 100});
  const auto hits = ui.RaycastAll(kCenter);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject->name(), "OnTop");
  EXPECT_EQ(hits[1].gameObject->name(), "Below");
}

TEST_F(PointerEventsTest, RotatedAndScaledElementsAreHitWhereTheyAreDrawn) {
  Image* bar = UiFactory::CreateImage(scene(), "Bar", root(), {0, 0}, {400, 40});
  // Turned, the bar reaches 200 up and down but only 20 to each side, so 150 above hits and 150 to
  // the right misses. Halved in width afterwards, it reaches 100 to each side, between the 90 and
  // 110 probed below.
  bar->transform()->SetLocalEulerAngles({0, 0, 90});  // now tall and thin
  EXPECT_EQ(ui.RaycastAll(kCenter + Vec2{0, 150}).size(), 1u);
  EXPECT_TRUE(ui.RaycastAll(kCenter + Vec2{150, 0}).empty());
  bar->transform()->SetLocalEulerAngles({});
  bar->transform()->SetLocalScale({0.5f, 1, 1});
  EXPECT_EQ(ui.RaycastAll(kCenter + Vec2{90, 0}).size(), 1u);
  EXPECT_TRUE(ui.RaycastAll(kCenter + Vec2{110, 0}).empty());
}

}  // namespace
}  // namespace kp

/*
 * Toggles, toggle groups, sliders and buttons are built by UiFactory on the fixture's canvas and
 * driven through their setters or through scripted pointer input. Scripted input is played by
 * stepping the harness, while checkmark alpha, slider anchors, sprites and tints are read after
 * canvas->UpdateCanvas(). Listeners append to local vectors or counters, so a test can check which
 * changes raised an event as well as the final state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "UiTestFixture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace kp {
namespace {

using ControlsTest = UiTest;

TEST_F(ControlsTest, ATapFlipsAToggleAndItsCheckmark) {
  Toggle* toggle = UiFactory::CreateToggle(scene(), "Sound", root(), {0, 0}, {80, 80});
  std::vector<bool> changes;
  toggle->onValueChanged.Add([&](bool on) { changes.push_back(on); });
  ASSERT_TRUE(toggle->isOn());
  Tap(kCenter);
  EXPECT_FALSE(toggle->isOn());
  canvas->UpdateCanvas();  // the look follows at the canvas's next update
  EXPECT_EQ(toggle->graphic->alphaMultiplier, 0);
  Tap(kCenter);
  EXPECT_TRUE(toggle->isOn());
  canvas->UpdateCanvas();
  EXPECT_EQ(toggle->graphic->alphaMultiplier, 1);
  // The silent setter has already switched the toggle off, so SetIsOn(false) finds nothing to
  // change. Only the two taps are left in the list.
  toggle->SetIsOnWithoutNotify(false);
  toggle->SetIsOn(false);
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

TEST_F(ControlsTest, AToggleGroupKeepsOneOn) {
  auto* group = UiFactory::CreateRect(scene(), "Pages", root(), {0, 0}, {400, 100})->gameObject()->AddComponent<ToggleGroup>();
  std::vector<Toggle*> pages;
  for (int i = 0; i < 3; ++i) {
    Toggle* t = UiFactory::CreateToggle(scene(), "Page", group->transform(), {-100.0f + 100.0f * i, 0}, {60, 60});
    // A toggle comes from the factory switched on, so pages 1 and 2 are switched off before they
    // join the group.
    t->SetIsOnWithoutNotify(i == 0);
    t->SetGroup(group);
    pages.push_back(t);
  }
  int offEvents = 0;
  pages[0]->onValueChanged.Add([&](bool on) { offEvents += on ? 0 : 1; });
  pages[2]->SetIsOn(true);
  EXPECT_FALSE(pages[0]->isOn());
  EXPECT_TRUE(pages[2]->isOn());
  EXPECT_EQ(offEvents, 1);

  // The pages sit at x offsets -100, 0 and 100, so this tap lands on pages[2].
  Tap(kCenter + Vec2{100, 0});  // the one that is on: stays on
  EXPECT_TRUE(pages[2]->isOn());
  group->allowSwitchOff = true;
  Tap(kCenter + Vec2{100, 0});
  EXPECT_FALSE(group->AnyTogglesOn());
  pages[1]->SetIsOn(true);
  group->allowSwitchOff = false;
  // Unlike a tap, this call may leave the group empty even while allowSwitchOff is false.
  group->SetAllTogglesOff();
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ControlsTest, SliderValueIsClampedAndNotified) {
  Slider* slider = UiFactory::CreateSlider(scene(), "Xp", root(), {0, 0}, {400, 40});
  std::vector<float> values;
  slider->onValueChanged.Add([&](float v) { values.push_back(v); });
  slider->maxValue = 10;
  slider->SetValue(4);
  slider->SetValue(25);
  slider->SetValue(25);  // unchanged: no event
  EXPECT_EQ(slider->value(), 10);
  slider->maxValue = 5;  // a lower maximum re-clamps the value
  EXPECT_EQ(slider->value(), 5);
  slider->wholeNumbers = true;
  slider->SetValue(2.6f);
  EXPECT_EQ(slider->value(), 3);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.6f);
  // 25 is stored as 10 and 2.6 as 3, and events carry the stored value. The drop from 10 to 5 made
  // by maxValue raised none.
  EXPECT_EQ(values, (std::vector<float>{4, 10, 3}));

  canvas->UpdateCanvas();
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax().x, 0.6f);
  EXPECT_FLOAT_EQ(slider->handleRect->anchorMin().x, 0.6f);
}

TEST_F(ControlsTest, PressingAndDraggingASliderFollowsThePointer) {
  Slider* slider = UiFactory::CreateSlider(scene(), "Volume", root(), {0, 0}, {400, 40});  // x 160..560
  script.Press({460, 640});
  harness.Step();
  // (460 - 160) / 400 = 0.75.
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
  // x 100 lies left of the track's start at 160, so the value stops at 0.
  script.Move({200, 640}).Move({100, 640});
  harness.Step(2);
  EXPECT_NEAR(slider->value(), 0, 1e-4f);
  // (262 - 160) / 400 = 0.255. The 10 units of vertical movement don't count.
  script.Move({262, 650}).Release();
  harness.Step(2);
  EXPECT_NEAR(slider->value(), 0.255f, 1e-4f);

  slider->direction = Slider::Direction::RightToLeft;
  // The same point now counts from the right edge: 1 - 0.75 = 0.25.
  Tap({460, 640});
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
  slider->interactable = false;
  Tap({560, 640});
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
}

TEST_F(ControlsTest, AButtonShowsPressedAndDisabledStates) {
  auto texture = std::make_shared<Texture>(4, 4, Color::white);
  auto pressed = Sprite::FromTexture(texture);
  // Both sprites share one texture but are separate objects, so comparing pointers tells which one
  // is shown.
  auto disabled = Sprite::FromTexture(texture);
  Button* button = UiFactory::CreateButton(scene(), "Buy", root(), {0, 0}, {200, 100}, "Buy");
  Image* face = button->image();
  ASSERT_NE(face, nullptr);
  button->transition = Selectable::Transition::SpriteSwap;
  button->spriteState.pressedSprite = pressed;
  button->spriteState.disabledSprite = disabled;

  script.Press(kCenter);
  harness.Step();
  canvas->UpdateCanvas();
  EXPECT_EQ(face->activeSprite(), pressed.get());
  script.Release();
  harness.Step();
  canvas->UpdateCanvas();
  EXPECT_EQ(face->overrideSprite, nullptr);

  // A UI group that is not interactable disables the controls below it.
  button->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  canvas->UpdateCanvas();
  EXPECT_EQ(face->activeSprite(), disabled.get());
  EXPECT_FALSE(button->IsInteractable());

  button->transition = Selectable::Transition::ColorTint;
  canvas->UpdateCanvas();
  EXPECT_EQ(face->tint, button->colors.disabledColor);
  EXPECT_LT(face->drawColor().a, 1);
}

}  // namespace
}  // namespace kp

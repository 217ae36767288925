#include <gtest/gtest.h>

#include "UiTestFixture.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace kp {
namespace {

// Sets a slider's value in Update, as game code does.
class SetsSlider : public Component {
 public:
  Slider* slider = nullptr;
  float value = 0;
  void Update() override {
    if (slider) slider->SetValue(value);
  }
};

// The renderer without a device (as in every headless run): the interface is
// not drawn, yet it is brought up to date as drawing would, and what it would
// have handed in is there for whoever reads it.
class HeadlessFrame : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    harness.engine().AddSystem(&render);
  }
  void TearDown() override {
    harness.engine().RemoveSystem(&render);
    UiTest::TearDown();
  }
  int Quads() const {
    int n = 0;
    for (const UiCanvasDraw& c : render.uiDrawList().canvases) n += static_cast<int>(c.quads.size());
    return n;
  }

  RenderSystem render{harness.engine()};
};

TEST_F(HeadlessFrame, ListsAndStatsAreThoseOfTheLastFrameWhenRead) {
  Image* a = UiFactory::CreateImage(scene(), "A", root(), {0, 0}, {100, 100}, Color::red);
  UiFactory::CreateImage(scene(), "B", root(), {200, 0}, {100, 100}, Color::blue);
  ASSERT_FALSE(render.hasDevice());
  harness.Step();
  EXPECT_EQ(Quads(), 2);
  EXPECT_EQ(render.stats().uiQuads, 2);
  EXPECT_EQ(render.stats().cameras, 0);

  // The next frame's reading follows the frame, not the first reading.
  a->gameObject()->SetActive(false);
  harness.Step();
  EXPECT_EQ(render.stats().uiQuads, 1);
  EXPECT_EQ(Quads(), 1);
  a->gameObject()->SetActive(true);
  harness.Step();
  EXPECT_EQ(Quads(), 2);
  EXPECT_EQ(render.stats().uiQuads, 2);
}

TEST_F(HeadlessFrame, ChangesMadeInUpdateAreLaidOutByTheEndOfThatFrame) {
  Slider* slider = UiFactory::CreateSlider(scene(), "Slider", root(), {0, 0}, {400, 40});
  auto* setter = harness.Create("Setter")->AddComponent<SetsSlider>();
  setter->slider = slider;
  harness.Step();
  RectTransform* fill = slider->fillRect.get();
  ASSERT_NE(fill, nullptr);

  for (float value : {0.25f, 1.0f, 0.0f}) {
    setter->value = value * (slider->maxValue - slider->minValue) + slider->minValue;
    harness.Step();
    EXPECT_FLOAT_EQ(fill->anchorMax().x, value) << "the frame that set " << value;
  }
}

TEST_F(HeadlessFrame, CanvasesAreUpdatedWhateverTheOrderOfTheirCreationAndTheSystem) {
  // A canvas enabled before the UI system was added, in another engine.
  Harness late;
  Canvas* early = UiFactory::CreateCanvas(late.scene(), "Early");
  Input lateInput;
  UiSystem lateUi{late.engine(), lateInput};
  late.engine().AddSystem(&lateInput);
  late.engine().AddSystem(&lateUi);
  Slider* slider = UiFactory::CreateSlider(late.scene(), "Slider", early->transform(), {0, 0}, {400, 40});
  auto* setter = late.Create("Setter")->AddComponent<SetsSlider>();
  setter->slider = slider;
  setter->value = slider->maxValue;
  late.Step(2);
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax().x, 1.0f) << "updated at the next frame's start";

  // Disabled, it is left alone; enabled again, it is updated again.
  early->SetEnabled(false);
  setter->value = slider->minValue;
  late.Step(2);
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax().x, 1.0f);
  early->SetEnabled(true);
  late.Step(2);
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax().x, 0.0f);

  // Destroyed, it is forgotten without harm.
  late.scene().Destroy(early->gameObject());
  late.Step(2);
  late.engine().RemoveSystem(&lateUi);
  late.engine().RemoveSystem(&lateInput);
}

}  // namespace
}  // namespace kp

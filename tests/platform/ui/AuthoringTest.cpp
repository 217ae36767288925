/*
 * Builds UI screens from JSON templates written to a temporary directory and checks the live
 * components that come out, from single field values to pixel corners and a click. The fixture
 * joins a Harness engine, an Assets loader, a UiSystem and scripted input; a test calls Write to
 * put a template under root, then Make to instantiate it into the harness scene. SetUp has to
 * register the component types and set the sprite root before Make runs, and TearDown detaches the
 * three systems before the members are destroyed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/assets/Assets.h"
#include "platform/assets/LayerTableFile.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/log/LogCapture.h"
#include "platform/render/Texture.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/testing/Harness.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiAssets.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiSystem.h"

namespace kp {
namespace {

// A screen written as a template file, read through the component registry.
class AuthoringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    // A leftover directory with the same id is wiped before use.
    root = std::filesystem::temp_directory_path() / ("knifepath_ui_" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "sprites");
    // A plain green image gives the tests a pixel value to recognise. Templates name it
    // "sprites/face", without the extension.
    Texture(2, 2, Color::green).SavePng(root / "sprites" / "face.png");
    UiAssets::SetRoot(root);
    ASSERT_TRUE(LoadLayerTable(std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets/settings/layers.json",
                               harness.engine().layers())
                    .ok());
    RegisterUiComponents(registry);
    assets = std::make_unique<Assets>(registry, harness.engine().layers(), root);
    harness.engine().AddSystem(&input);
    harness.engine().AddSystem(&ui);
    harness.engine().AddSystem(assets.get());
    input.SetSource(&script);
  }
  void TearDown() override {
    // The engine was handed plain pointers to these members. They are declared after harness and
    // so destroyed before it, which is why they are detached here while both sides are alive.
    harness.engine().RemoveSystem(assets.get());
    harness.engine().RemoveSystem(&ui);
    harness.engine().RemoveSystem(&input);
    UiAssets::SetRoot({});
    std::filesystem::remove_all(root);
  }
  void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories((root / path).parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be loaded as soon as Write returns.
    std::ofstream(root / path) << text;
  }
  // Instantiates a template given by its path under root, without ".json". A failure is recorded
  // with its error text and returned as nullptr, so callers check the result with ASSERT_NE before
  // using it. ASSERT macros cannot be used in here because the function returns a value.
  SceneObject* Make(const std::string& path) {
    auto made = assets->Instantiate(harness.scene(), path);
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    return made.ok() ? made.value() : nullptr;
  }

  std::filesystem::path root;
  Harness harness;
  TypeRegistry registry;
  std::unique_ptr<Assets> assets;
  Input input;
  // Takes the engine and the input at construction. Members are built in declaration order, so
  // harness and input have to stay above this one.
  UiSystem ui{harness.engine(), input};
  ScriptedInput script;
};

// The ids let fields point at components: the button's targetGraphic is the Image on its own
// object, and both toggles join the ToggleGroup on their parent. The root group combines alpha 0
// with blocksRaycasts true, which the tap at the end of the test relies on. A constant scale
// factor of 1 keeps one canvas unit equal to one pixel, so sizes here compare directly with corner
// positions.
constexpr const char* kScreen = R"({
  "objects": [{
    "name": "Screen", "layer": "UI",
    "components": [
      {"type": "RectTransform"},
      {"type": "Canvas", "fields": {"sortingOrder": 3}},
      {"type": "CanvasScaler", "fields": {"uiScaleMode": "ConstantPixelSize", "scaleFactor": 1}},
      {"type": "CanvasGroup", "fields": {"alpha": 0, "blocksRaycasts": true}}
    ],
    "children": [
      {"name": "Buy", "id": "buy",
       "components": [
         {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                             "anchoredPosition": [0, 40], "sizeDelta": [300, 120]}},
         {"type": "Image", "id": "face", "fields": {"sprite": "sprites/face", "color": "#ff8000", "type": "Sliced"}},
         {"type": "Button", "fields": {"targetGraphic": {"ref": "buy", "component": "Image"},
                                       "transition": "SpriteSwap", "spriteState": {"pressedSprite": "sprites/face"}}}
       ],
       "children": [{"name": "Label", "components": [
         {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
         {"type": "Text", "fields": {"text": "Buy <color=#ffff00>100</color>", "fontSize": 48,
                                     "alignment": "MiddleCenter", "raycastTarget": false}}]}]},
      {"name": "Tabs", "id": "tabs", "components": [
         {"type": "RectTransform", "fields": {"sizeDelta": [400, 100]}},
         {"type": "HorizontalLayoutGroup", "fields": {"spacing": 10, "padding": {"left": 5}, "childAlignment": "MiddleLeft"}},
         {"type": "ToggleGroup"}],
       "children": [
         {"name": "A", "id": "a", "components": [{"type": "RectTransform"}, {"type": "Image"},
            {"type": "Toggle", "fields": {"isOn": true, "group": {"ref": "tabs", "component": "ToggleGroup"}}}]},
         {"name": "B", "components": [{"type": "RectTransform"}, {"type": "Image"},
            {"type": "Toggle", "fields": {"isOn": false, "group": {"ref": "tabs", "component": "ToggleGroup"}}}]}]},
      {"name": "Xp", "components": [
         {"type": "RectTransform", "fields": {"anchoredPosition": [0, 300], "sizeDelta": [400, 40]}},
         {"type": "Slider", "fields": {"maxValue": 200, "value": 50, "wholeNumbers": true, "direction": "RightToLeft"}}]},
      {"name": "Name", "components": [
         {"type": "RectTransform", "fields": {"anchoredPosition": [0, -300], "sizeDelta": [400, 80]}},
         {"type": "Image"},
         {"type": "InputField", "fields": {"text": "Ann", "characterLimit": 12}}]}
    ]
  }]
})";

TEST_F(AuthoringTest, AScreenFileSetsEveryKindOfUiField) {
  Write("templates/screen.json", kScreen);
  SceneObject* screen = Make("templates/screen");
  ASSERT_NE(screen, nullptr);

  auto* canvas = screen->GetComponent<Canvas>();
  EXPECT_EQ(canvas->sortingOrder, 3);
  EXPECT_EQ(screen->GetComponent<CanvasScaler>()->uiScaleMode, CanvasScaler::ScaleMode::ConstantPixelSize);
  EXPECT_EQ(screen->GetComponent<CanvasGroup>()->alpha, 0);

  SceneObject* buy = screen->transform()->Find("Buy")->gameObject();
  auto* face = buy->GetComponent<Image>();
  ASSERT_NE(face->sprite, nullptr);
  EXPECT_EQ(face->sprite->texture->GetPixel(0, 0), Color::green);
  // The hex pairs ff, 80 and 00 are 255, 128 and 0, each divided by 255. With no alpha digits
  // given, alpha is 1.
  EXPECT_EQ(face->color, (Color{1, 128.0f / 255, 0, 1}));
  EXPECT_EQ(face->type, Image::Type::Sliced);
  auto* button = buy->GetComponent<Button>();
  EXPECT_EQ(button->target(), face);
  EXPECT_EQ(button->transition, Selectable::Transition::SpriteSwap);
  EXPECT_EQ(button->spriteState.pressedSprite, face->sprite);  // one file, one shared sprite
  auto* label = buy->transform()->Find("Label")->gameObject()->GetComponent<Text>();
  EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(label->fontSize, 48);

  // Brings the canvas up to date before corners are read. Corner 0 is the bottom left and corner 2
  // the top right, so the button's top is 40 + 120 = 160.
  canvas->UpdateCanvas();
  Vec3 corners[4];
  buy->GetComponent<RectTransform>()->GetWorldCorners(corners);
  EXPECT_NEAR(corners[0].x, 210, 1e-3f);  // centred on the 720-wide screen, 40 up from its bottom
  EXPECT_NEAR(corners[0].y, 40, 1e-3f);
  EXPECT_NEAR(corners[2].y, 160, 1e-3f);

  Transform* tabs = screen->transform()->Find("Tabs");
  auto* a = tabs->Find("A")->gameObject()->GetComponent<Toggle>();
  auto* b = tabs->Find("B")->gameObject()->GetComponent<Toggle>();
  EXPECT_EQ(a->group(), tabs->gameObject()->GetComponent<ToggleGroup>());
  EXPECT_TRUE(a->isOn());
  // Only b is set directly; a goes off because the two share a group.
  b->SetIsOn(true);
  EXPECT_FALSE(a->isOn());
  // The group sizes its two children: (400 - 5 of padding - 10 of spacing) / 2 wide each.
  EXPECT_NEAR(a->GetComponent<RectTransform>()->rect().width, 192.5f, 1e-3f);
  // Measured from the left edge of the group to the child's centre pivot: 5 + 96.25 = 101.25.
  EXPECT_NEAR(a->GetComponent<RectTransform>()->anchoredPosition().x, 5 + 192.5f / 2, 1e-3f);

  auto* slider = screen->transform()->Find("Xp")->gameObject()->GetComponent<Slider>();
  EXPECT_EQ(slider->value(), 50);
  EXPECT_EQ(slider->direction, Slider::Direction::RightToLeft);
  auto* field = screen->transform()->Find("Name")->gameObject()->GetComponent<InputField>();
  EXPECT_EQ(field->text(), "Ann");
  EXPECT_EQ(field->characterLimit, 12);

  // The faded group still blocks: a tap over the button counts as over the UI and clicks.
  int clicks = 0;
  // The counter is captured by reference, so the listener must not fire after this test body
  // returns.
  button->onClick.Add([&] { ++clicks; });
  // Inside the button, which spans x 210 to 510 and y 40 to 160.
  script.Tap({360, 100});
  harness.Step(2);
  EXPECT_EQ(clicks, 1);
}

TEST_F(AuthoringTest, ACopyOfAnElementKeepsItsSpriteAndText) {
  Write("templates/coin.json", R"({"objects": [{"name": "Coin", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [50, 50]}},
      {"type": "Image", "fields": {"sprite": "sprites/face", "preserveAspect": true}},
      {"type": "InputField", "fields": {"text": "x"}}]}]})");
  SceneObject* coin = Make("templates/coin");
  ASSERT_NE(coin, nullptr);
  // Makes the live text differ from the template's "x", so the check on the copy shows that it was
  // taken from the object and not from the file.
  coin->GetComponent<InputField>()->SetText("changed");
  SceneObject* copy = assets->Instantiate(harness.scene(), *coin);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<Image>()->sprite, coin->GetComponent<Image>()->sprite);
  EXPECT_TRUE(copy->GetComponent<Image>()->preserveAspect);
  EXPECT_EQ(copy->GetComponent<RectTransform>()->sizeDelta(), (Vec2{50, 50}));
  EXPECT_EQ(copy->GetComponent<InputField>()->text(), "changed");
}

TEST_F(AuthoringTest, AMissingSpriteShowsMagentaWithOneWarningNamingIt) {
  // Has to exist before Make so that a warning logged during loading is counted.
  LogCapture log(LogCapture::Console::Silence);
  Write("templates/broken.json", R"({"objects": [{"name": "Broken", "components": [
      {"type": "RectTransform"}, {"type": "Image", "fields": {"sprite": "sprites/nowhere"}}]}]})");
  SceneObject* broken = Make("templates/broken");
  ASSERT_NE(broken, nullptr);
  const auto& sprite = broken->GetComponent<Image>()->sprite;
  // A missing file still yields a sprite object; it is recognised by its texture's fallback flag,
  // not by a null pointer.
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->texture->isFallback());
  EXPECT_EQ(log.Count(LogLevel::Warning, {"nowhere"}), 1u);
}

}  // namespace
}  // namespace kp

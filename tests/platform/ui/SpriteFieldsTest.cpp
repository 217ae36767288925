/*
 * Writes small sprite and template JSON files into a temporary folder, instantiates them through
 * Assets into the harness's scene, and checks the images that come out. The fixture prepares the
 * folder, a sheet, the layers and the component types before each test, and removes the folder
 * afterwards. A test writes its files first, then instantiates, then reads either the quads from
 * Populate or the error's file, pointer and message.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Assets.h"
#include "platform/assets/LayerTableFile.h"
#include "platform/log/LogCapture.h"
#include "platform/render/Texture.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/testing/Harness.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiAssets.h"
#include "platform/ui/UiComponents.h"

namespace kp {
namespace {

// Images of a screen template cut from one 64x32 interface sheet.
class SpriteFields : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs and tests out of each other's folders.
    root_ = std::filesystem::temp_directory_path() /
            ("knifepath_ui_sprites_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "sprites");
    Texture(64, 32, Color::white).SavePng(root_ / "sprites" / "ui_sheet.png");
    UiAssets::SetRoot(root_);
    // A failure here ends SetUp at once, and GoogleTest then skips the test body, so no test runs
    // with a null assets_.
    ASSERT_TRUE(LoadLayerTable(std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets/settings/layers.json",
                               h_.engine().layers())
                    .ok());
    RegisterUiComponents(registry_);
    assets_ = std::make_unique<Assets>(registry_, h_.engine().layers(), root_);
  }
  void TearDown() override {
    // The root is static and outlives the fixture, so it is cleared before the folder it names is
    // deleted.
    UiAssets::SetRoot({});
    std::filesystem::remove_all(root_);
  }
  void Write(const std::string& path, const std::string& text) {
    // An ofstream does not create missing folders, so the parent has to exist first.
    std::filesystem::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  std::vector<UiQuad> Quads(Image& image) {
    std::vector<UiQuad> out;
    image.Populate(out, {});
    return out;
  }

  std::filesystem::path root_;
  Harness h_;
  TypeRegistry registry_;
  // Declared last and so destroyed first, while the registry and the harness it was built from are
  // still alive.
  std::unique_ptr<Assets> assets_;
};

TEST_F(SpriteFields, AnImageSlicesAnAuthoredSubRectByItsBorder) {
  Write("sprites/panel.sprite.json", R"({"// the left half": 0, "texture": "sprites/ui_sheet",
      "rect": [0, 0, 32, 32], "border": [8, 4, 8, 4]})");
  Write("templates/panel.json", R"({"objects": [{"name": "Panel", "children": [
    {"name": "Back", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
        {"type": "Image", "fields": {"sprite": "sprites/panel", "type": "Sliced"}}]},
    {"name": "Icon", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [10, 10]}},
        {"type": "Image", "fields": {"sprite": {"texture": "sprites/ui_sheet", "rect": [48, 16, 16, 16]}}},
        {"type": "Button", "fields": {"transition": "SpriteSwap", "spriteState": {"pressedSprite": "sprites/panel"}}}]}
  ]}]})");
  LogCapture log(LogCapture::Console::Silence);
  auto made = assets_->Instantiate(h_.scene(), "templates/panel");
  ASSERT_TRUE(made.ok()) << made.error().ToString();
  // The "// the left half" key in the sprite file must pass without a warning too.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

  auto* back = h_.scene().Find("Back")->GetComponent<Image>();
  const auto quads = Quads(*back);
  ASSERT_EQ(quads.size(), 9u);
  // Bottom-left corner: 8x4 canvas units of the sheet's first 8x4 pixels.
  EXPECT_EQ(quads[0].corners[0], (Vec3{-100, -50, 0}));
  EXPECT_EQ(quads[0].corners[2], (Vec3{-92, -46, 0}));
  EXPECT_EQ(quads[0].uv[0], (Vec2{0, 0}));
  EXPECT_EQ(quads[0].uv[2], (Vec2{8.0f / 64, 4.0f / 32}));
  // Top-right corner ends at the rect's edge, the middle of the sheet.
  EXPECT_EQ(quads[8].corners[0], (Vec3{92, 46, 0}));
  // The rect ends at pixel (32, 32), so the top-right corner starts at 32 - 8 = 24 across and 32 -
  // 4 = 28 up, each divided by the sheet's size.
  EXPECT_EQ(quads[8].uv[0], (Vec2{24.0f / 64, 28.0f / 32}));
  EXPECT_EQ(quads[8].uv[2], (Vec2{0.5f, 1}));

  auto* icon = h_.scene().Find("Icon")->GetComponent<Image>();
  // The preferred width comes from the sprite's 16-pixel rect, not from the 10-unit sizeDelta or
  // the 64-pixel sheet.
  EXPECT_FLOAT_EQ(icon->preferredWidth(), 16);
  const auto iconQuads = Quads(*icon);
  ASSERT_EQ(iconQuads.size(), 1u);
  // The rect starts at pixel (48, 16): 48/64 = 0.75 and 16/32 = 0.5.
  EXPECT_EQ(iconQuads[0].uv[0], (Vec2{0.75f, 0.5f}));
  EXPECT_EQ(iconQuads[0].uv[2], (Vec2{1, 1}));
  EXPECT_EQ(icon->GetComponent<Button>()->spriteState.pressedSprite, back->sprite) << "one path, one sprite";
}

// The two borders of 10 need 20 pixels where the rect has 16, so instantiation has to fail. The
// pointer runs through the template into the inline sprite, down to the border itself; the image
// is component 1 because the RectTransform comes first.
TEST_F(SpriteFields, ABorderWiderThanTheRectNamesTheImagesField) {
  Write("templates/bad.json", R"({"objects": [{"name": "Bad", "components": [{"type": "RectTransform"},
      {"type": "Image", "fields": {"type": "Sliced",
          "sprite": {"texture": "sprites/ui_sheet", "rect": [0, 0, 16, 16], "border": [10, 0, 10, 0]}}}]}]})");
  auto made = assets_->Instantiate(h_.scene(), "templates/bad");
  ASSERT_FALSE(made.ok());
  EXPECT_NE(made.error().file.find("bad.json"), std::string::npos);
  EXPECT_EQ(made.error().pointer, "/objects/0/components/1/fields/sprite/border");
  EXPECT_NE(made.error().message.find("expected borders that fit the 16x16 rect"), std::string::npos)
      << made.error().ToString();
}

}  // namespace
}  // namespace kp

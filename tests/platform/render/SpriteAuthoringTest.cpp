/*
 * Loads sprites written as JSON, in templates and in files of their own, and checks both the
 * sprites that result and the errors for malformed ones. The fixture writes images into a
 * temporary folder and points SpriteAssets and an Assets loader at it; tests add JSON with Write()
 * and instantiate templates into the harness scene. A bad sprite met through a template fails the
 * load with a file, a pointer and a message, while one loaded directly by code gives a fallback
 * texture and a warning. The sprite root is shared state, so it has to be set before a load and
 * reset afterwards.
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
#include "platform/render/RenderComponents.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAssets.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

// Sprite renderers written in template files, with a 4x2 sheet
// (sprites/sheet), a 2x2 image (sprites/plain) and sprite files beside them.
// Each test has a folder of its own: sprites are read once per path and run.
class SpriteAuthoring : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folders, and
    // the test name separates the tests within a run.
    root_ = std::filesystem::temp_directory_path() /
            ("knifepath_sprites_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left behind.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "sprites");
    Texture sheet(4, 2, Color::red);
    // A single green pixel, so a test can tell the sheet's contents from a flat red texture.
    sheet.SetPixel(2, 0, Color::green);
    sheet.SavePng(root_ / "sprites" / "sheet.png");
    Texture(2, 2, Color::blue).SavePng(root_ / "sprites" / "plain.png");
    SpriteAssets::SetRoot(root_);
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs without its
    // layers.
    ASSERT_TRUE(LoadLayerTable(std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets/settings/layers.json",
                               h_.engine().layers())
                    .ok());
    // Templates name components by type, so the registry needs the render types before anything is
    // instantiated.
    RegisterRenderComponents(registry_);
    assets_ = std::make_unique<Assets>(registry_, h_.engine().layers(), root_);
  }
  void TearDown() override {
    // Reset before the folder is deleted, so the shared root does not go on pointing at a missing
    // place.
    SpriteAssets::SetRoot({});
    std::filesystem::remove_all(root_);
  }
  // Creates the parent folders and replaces an existing file. The stream is a temporary that
  // closes at the end of its statement, so the text is on disk before a load follows.
  void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  // A template of one object with a SpriteRenderer whose sprite is `value`.
  std::string TemplateWithSprite(const std::string& value) {
    Write("templates/coin.json", R"({"objects": [{"name": "Coin", "components": [
        {"type": "SpriteRenderer", "fields": {"sprite": )" + value + "}}]}]}");
    return "templates/coin";
  }

  std::filesystem::path root_;
  Harness h_;
  TypeRegistry registry_;
  // Declared last, so it is destroyed before the registry and harness it was built with.
  std::unique_ptr<Assets> assets_;
};

TEST_F(SpriteAuthoring, ATemplateSetsASpriteRenderersSpriteInEveryForm) {
  // The borders take 1 pixel left and right of the 4-pixel width. The pivot is left out on
  // purpose, to test its default.
  Write("sprites/button.sprite.json",
        R"({"texture": "sprites/sheet", "rect": [0, 0, 4, 2], "border": [1, 0, 1, 0], "pixelsPerUnit": 2})");
  // Five children cover an inline object, a sprite file, the same file again, a bare image path
  // and null.
  Write("templates/coins.json", R"({"objects": [{"name": "Coins", "children": [
    {"name": "Cut", "components": [{"type": "SpriteRenderer", "fields": {
        "sprite": {"texture": "sprites/sheet", "rect": [2, 0, 2, 2], "pivot": [0, 1], "pixelsPerUnit": 1},
        "color": [1, 1, 1, 0.5], "flipX": true}}]},
    {"name": "File", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "sprites/button"}}]},
    {"name": "File again", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "sprites/button"}}]},
    {"name": "Plain", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "sprites/plain"}}]},
    {"name": "None", "components": [{"type": "SpriteRenderer", "fields": {"sprite": null}}]}
  ]}]})");
  // Set up before the load, so that warnings raised during it are counted.
  LogCapture log(LogCapture::Console::Silence);
  auto made = assets_->Instantiate(h_.scene(), "templates/coins");
  ASSERT_TRUE(made.ok()) << made.error().ToString();
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  auto sprite = [&](const char* name) { return h_.scene().Find(name)->GetComponent<SpriteRenderer>()->sprite; };

  const auto cut = sprite("Cut");
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->rect, (Rect{2, 0, 2, 2}));
  EXPECT_EQ(cut->pivot, (Vec2{0, 1}));
  EXPECT_EQ(cut->pixelsPerUnit, 1);
  // The rect starts at column 2 of 4, hence u = 0.5, and at row 0, hence v = 0.
  EXPECT_EQ(cut->uvMin(), (Vec2{0.5f, 0}));
  // Pixels are addressed in the whole sheet, not within the sprite's rect.
  EXPECT_EQ(cut->texture->GetPixel(2, 0), Color::green);
  EXPECT_TRUE(h_.scene().Find("Cut")->GetComponent<SpriteRenderer>()->flipX);

  const auto file = sprite("File");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->name, "sprites/button");
  EXPECT_EQ(file->rect, (Rect{0, 0, 4, 2}));
  EXPECT_EQ(file->border.left, 1);
  EXPECT_EQ(file->border.right, 1);
  EXPECT_EQ(file->pivot, (Vec2{0.5f, 0.5f})) << "left out: the default";
  // 4x2 pixels at 2 pixels per unit.
  EXPECT_EQ(file->worldSize(), (Vec2{2, 1}));
  // Compares pointers: an inline sprite and a sprite file that name the same image must share one
  // texture.
  EXPECT_EQ(file->texture, cut->texture) << "one sheet, one texture";
  EXPECT_EQ(sprite("File again"), file) << "one path, one shared sprite";

  const auto plain = sprite("Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->rect, (Rect{0, 0, 2, 2})) << "a plain image is the whole texture";
  EXPECT_EQ(plain->texture->GetPixel(1, 1), Color::blue);
  EXPECT_EQ(sprite("None"), nullptr);
}

TEST_F(SpriteAuthoring, MalformedSpritesStopTheLoadNamingFilePointerAndExpectation) {
  Write("sprites/wide.sprite.json", R"({"texture": "sprites/sheet", "rect": [0, 0, 8, 2]})");
  Write("sprites/broken.sprite.json", R"({"texture": "sprites/sheet", "rect": )");
  struct Case {
    const char* name;
    std::string value;
    std::string pointer;  // of the bad value in the template
    // Each entry must occur somewhere in the message; the rest of the wording is free to change.
    std::vector<std::string> mentions;
  };
  // JSON pointer to the sprite value. A fault inside an inline sprite adds its key, such as
  // "/rect"; a fault inside a sprite file keeps this pointer and names that file in the message.
  const std::string field = "/objects/0/components/0/fields/sprite";
  // The values fail by small margins: rect [2, 0, 3, 2] ends at column 5 of 4, and border [1, 0,
  // 2, 0] needs 3 columns of a 2-wide rect. The border [0, 2, 0, 1] comes without a rect, so its 3
  // rows are measured against the whole sheet's 2.
  for (const Case& c : std::vector<Case>{
           {"rect outside the texture", R"({"texture": "sprites/sheet", "rect": [2, 0, 3, 2]})", field + "/rect",
            {"expected a rect inside the 4x2 texture 'sprites/sheet'", "found [2, 0, 3, 2]"}},
           {"rect below the texture", R"({"texture": "sprites/sheet", "rect": [0, -1, 2, 2]})", field + "/rect",
            {"inside the 4x2 texture"}},
           {"negative size", R"({"texture": "sprites/sheet", "rect": [2, 0, -2, 2]})", field + "/rect",
            {"a width and a height above 0"}},
           {"border wider than the rect", R"({"texture": "sprites/sheet", "rect": [2, 0, 2, 2], "border": [1, 0, 2, 0]})",
            field + "/border", {"borders that fit the 2x2 rect", "found [1, 0, 2, 0]"}},
           {"border taller than the whole texture", R"({"texture": "sprites/sheet", "border": [0, 2, 0, 1]})",
            field + "/border", {"fit the 4x2 rect"}},
           {"negative border", R"({"texture": "sprites/sheet", "border": [0, -1, 0, 0]})", field + "/border",
            {"0 pixels or more"}},
           {"border of three numbers", R"({"texture": "sprites/sheet", "border": [1, 1, 1]})", field + "/border",
            {"expected [left, bottom, right, top]"}},
           {"rect as text", R"({"texture": "sprites/sheet", "rect": "all"})", field + "/rect",
            {"[x, y, width, height]"}},
           {"no pixels per unit", R"({"texture": "sprites/sheet", "pixelsPerUnit": 0})", field + "/pixelsPerUnit",
            {"a number above 0"}},
           {"no texture", R"({"rect": [0, 0, 1, 1]})", field, {"\"texture\""}},
           {"a number", "5", field, {"a sprite's resource path"}},
           {"sprite file with a rect outside", R"("sprites/wide")", field,
            {"wide.sprite.json: /rect: expected a rect inside the 4x2 texture"}},
           {"sprite file of bad syntax", R"("sprites/broken")", field, {"broken.sprite.json:1:"}},
       }) {
    SCOPED_TRACE(c.name);
    auto made = assets_->Instantiate(h_.scene(), TemplateWithSprite(c.value));
    // The next case writes the same template path, so nothing kept from this one may answer for
    // it.
    assets_->UnloadUnused();
    // Stops the whole loop, since without a failure there is no error to read.
    ASSERT_FALSE(made.ok());
    // Refers into `made`, which lives until the end of this pass.
    const LoadError& e = made.error();
    EXPECT_NE(e.file.find("coin.json"), std::string::npos) << e.ToString();
    EXPECT_EQ(e.pointer, c.pointer) << e.ToString();
    for (const std::string& m : c.mentions) EXPECT_NE(e.message.find(m), std::string::npos) << e.ToString();
  }
}

TEST_F(SpriteAuthoring, CodeLoadingABadSpriteFileGetsMagentaAndOneWarning) {
  // The bottom and top borders need 2 rows, but the rect is 1 high.
  Write("sprites/tall.sprite.json", R"({"texture": "sprites/sheet", "rect": [0, 0, 1, 1], "border": [0, 1, 0, 1]})");
  LogCapture log(LogCapture::Console::Silence);
  // The caller gets a usable sprite instead of an error, so the fallback texture and the warning
  // are the only signs of trouble.
  auto sprite = SpriteAssets::Load("sprites/tall");
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->texture->isFallback());
  EXPECT_EQ(log.Count(LogLevel::Warning, {"tall.sprite.json: /border: expected borders that fit the 1x1 rect"}), 1u);

  // A missing image is no error: magenta with a warning, as for any texture.
  log.Clear();
  // The 9x9 rect cannot be checked against an image that is not there, and it must not turn the
  // missing image into a load error.
  auto missing = assets_->Instantiate(h_.scene(), TemplateWithSprite(R"({"texture": "sprites/none", "rect": [0, 0, 9, 9]})"));
  ASSERT_TRUE(missing.ok()) << missing.error().ToString();
  EXPECT_TRUE(missing.value()->GetComponent<SpriteRenderer>()->sprite->texture->isFallback());
  // Only the second load counts here, because the log was cleared before it.
  EXPECT_EQ(log.Count(LogLevel::Warning, {"none.png"}), 1u);
}

}  // namespace
}  // namespace kp
